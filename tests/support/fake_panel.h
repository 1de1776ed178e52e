#pragma once

#include "control_panel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The window's setting controls as plain values, at their start-up defaults,
// for tests that exercise the settings model without a screen.
class FakePanel : public korva::ControlPanel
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

    // Every setting control of the main window with its start-up value:
    // texts as given, selectors on item 0, check boxes clear, the serial
    // number edit disabled.
    FakePanel();

    QHash<QString, Control> controls;

    // Runs like a user's edit: a selector's text typed by hand leaves no item
    // selected; onChange (if set) is called with the control's name.
    void type(const QString &name, const QString &text);
    void pick(const QString &name, int index);
    std::function<void(const QString &)> onChange;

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
