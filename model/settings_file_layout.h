#pragma once

#include "field_desc.h"
#include "field_id.h"
#include "network_fields.h"
#include "settings_fields.h"

#include <QString>

#include <array>

namespace korva {

// One line of a settings file: the setting whose value it holds, the window's
// control that shows it, and how the value is written: a text field's text, a
// selector's item index, a check box's state as 1 or 0.
struct SettingsFileLine {
    FieldId id;                     // the setting; its index in settingsFileLines()
    QString control;                // the window's control that shows it ("Edit_Dtyme_Ch2")
    ControlKind form;
    const FieldDesc *row = nullptr; // the setting's row in its record or block table
    int channel = 0;                // 1..4 for a channel setting, else 0
    QString caption;                // the setting as the window names it, with its channel ("CH2 Point Name")
    QString key;                    // the setting's field key: its section's and its own ("ch2.point_name")
};

// A settings file holds one line per setting control, in a fixed order with
// no keys: the four channel blocks (channel 1 first, fields in kind order),
// then the AUX, SYSTEM, IP and MAC settings in their tables' order.
template<std::size_t N>
constexpr std::size_t settingCount(const std::array<FieldDesc, N> &rows)
{
    std::size_t n = 0;
    for (const FieldDesc &r : rows)
        n += holdsSetting(r) ? 1u : 0u;
    return n;
}
inline constexpr std::size_t kSettingsFileChannelLines = kChannelCount * kChannelKindCount;
inline constexpr std::size_t kSettingsFileLineCount = kSettingsFileChannelLines + settingCount(kAuxRecordRows)
                                                      + settingCount(kSystemRecordRows) + kIpEditCount + kMacEditCount;
static_assert(kSettingsFileLineCount == 125);

// The lines in file order: element 0 is line 1.
const std::array<SettingsFileLine, kSettingsFileLineCount> &settingsFileLines();

// The line of a setting.
const SettingsFileLine &settingLine(FieldId field);

// The setting a row of a record or block table holds, in a channel 1..4 for a
// channel row (0 otherwise). The row must hold a setting; raises Error if not.
FieldId fieldOf(const FieldDesc &row, int channel = 0);

} // namespace korva
