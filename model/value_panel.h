#pragma once

#include "control_panel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace korva {

// The window's setting controls as plain values: every control a settings
// file holds a line for, with its kind and a selector's items, at its
// start-up value (texts as the window starts with them, selectors on their
// first item, check boxes clear, the serial number edit disabled). A
// settings image or a settings file applied here gives the texts the window
// would show, without a window.
//
// Like the window, setting an item index outside the list leaves no item
// selected and an empty text.
class ValuePanel : public ControlPanel
{
public:
    struct Control {
        enum Kind { Edit, Selector, Check } kind = Edit;
        QString text;
        QStringList items;
        int index = -1;
        bool checked = false;
        bool enabled = true;
        Background background = Background::Window;
    };

    ValuePanel();

    QList<Control> controls; // by FieldId: controls[field.index]

    QString text(FieldId field) const override;
    void setText(FieldId field, const QString &text) override;
    int itemIndex(FieldId field) const override;
    void setItemIndex(FieldId field, int index) override;
    bool isChecked(FieldId field) const override;
    void setChecked(FieldId field, bool checked) override;
    bool isEnabled(FieldId field) const override;
    void setEnabled(FieldId field, bool enabled) override;
    void setBackground(FieldId field, Background background) override;
    Background background(FieldId field) const { return at(field).background; }

    const Control &at(FieldId field) const;
    Control &at(FieldId field);
};

} // namespace korva
