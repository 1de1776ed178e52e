#pragma once

#include "control_panel.h"

#include <QHash>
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
// selected and an empty text. A name that is not a setting control raises
// Error.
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

    QHash<QString, Control> controls;

    QString text(const QString &name) const override;
    void setText(const QString &name, const QString &text) override;
    int itemIndex(const QString &name) const override;
    void setItemIndex(const QString &name, int index) override;
    bool isChecked(const QString &name) const override;
    void setChecked(const QString &name, bool checked) override;
    bool isEnabled(const QString &name) const override;
    void setEnabled(const QString &name, bool enabled) override;
    void setBackground(const QString &name, Background background) override;
    Background background(const QString &name) const { return at(name).background; }

    const Control &at(const QString &name) const;
    Control &at(const QString &name);
};

} // namespace korva
