#pragma once

#include "setting_key.h"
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
    // selected; onChange (if set) is called with the setting.
    void type(korva::FieldId field, const QString &text);
    void pick(korva::FieldId field, int index);
    std::function<void(korva::FieldId)> onChange;
};
