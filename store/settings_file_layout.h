#pragma once

#include "settings_fields.h"

#include <QString>

#include <array>

namespace korva {

// One line of a settings file: the control whose value it holds, and how the
// value is written: a text field's text, a selector's item index, a check
// box's state as 1 or 0.
struct SettingsFileLine {
    QString control;
    ControlKind form;
};

// A settings file holds one line per setting control, in a fixed order with
// no keys: the four channel blocks (24 lines each, channel 1 first, fields in
// kind order), then AUX, SYSTEM, the four IP edits and the six MAC edits.
inline constexpr std::size_t kSettingsFileLineCount = 125;
inline constexpr std::size_t kSettingsFileChannelLines = kChannelCount * kChannelKindCount;

// The lines in file order: element 0 is line 1.
const std::array<SettingsFileLine, kSettingsFileLineCount> &settingsFileLines();

} // namespace korva
