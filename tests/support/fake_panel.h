#pragma once

#include "value_panel.h"

#include <QString>

#include <functional>

// The window's setting controls as plain values, at their start-up defaults,
// for tests that exercise the settings model without a screen; a user's edits
// can be played on it.
class FakePanel : public korva::ValuePanel
{
public:
    // Runs like a user's edit: a selector's text typed by hand leaves no item
    // selected; onChange (if set) is called with the control's name.
    void type(const QString &name, const QString &text);
    void pick(const QString &name, int index);
    std::function<void(const QString &)> onChange;
};
