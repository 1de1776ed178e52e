/*
 * Builds the fixed table that ties each line of a settings file to a control and its written form.
 * The channel part is generated from the shared channel kinds, and the rest is copied from a
 * hand-ordered list. The file has no keys, so position alone decides which control a value goes
 * to: moving an entry changes the meaning of files already saved.
 */
#include "settings_file_layout.h"

namespace korva {

namespace {

// Holds a plain literal, so the trailing list can be constexpr; buildLines() turns the name into a
// QString.
struct NamedLine {
    const char *control;
    ControlKind form;
};

constexpr auto Text = ControlKind::TextField;
constexpr auto Index = ControlKind::Selector;
constexpr auto Check = ControlKind::CheckBox;

// Lines 97 to 125, after the four channel blocks.
constexpr std::array<NamedLine, kSettingsFileLineCount - kSettingsFileChannelLines> kTrailingLines = {{
    // AUX
    {"ComboBox_Used_Temp", Index},
    {"CheckBox_Temp_Type", Check},
    {"Edit_Temp_H", Text},
    {"ComboBox_Used_Rpm", Index},
    {"ComboBox_Cnt_Rpm", Index},
    {"CheckBox_Speed_Type", Check},
    {"Edit_Speed_H1", Text},
    {"Edit_Speed_L1", Text},
    {"Edit_Speed_H2", Text},
    {"Edit_Speed_L2", Text},
    {"Edit_Speed_H3", Text},
    {"Edit_Speed_L3", Text},
    {"ComboBox_EvCnt", Index},
    // SYSTEM
    {"Edit_Node1", Text},
    {"ComboBox_Com_Baud_S1", Index},
    {"ComboBox_Com_Data_S1", Index},
    {"ComboBox_Com_Stop_S1", Index},
    {"ComboBox_Com_Parity_S1", Index},
    {"Edit_Serial_Nu_Ch1", Text},
    // network
    {"Edit_Src_Ip1", Text},
    {"Edit_Src_Ip2", Text},
    {"Edit_Src_Ip3", Text},
    {"Edit_Src_Ip4", Text},
    // MAC
    {"Edit_Mac1", Text},
    {"Edit_Mac2", Text},
    {"Edit_Mac3", Text},
    {"Edit_Mac4", Text},
    {"Edit_Mac5", Text},
    {"Edit_Mac6", Text},
}};

std::array<SettingsFileLine, kSettingsFileLineCount> buildLines()
{
    std::array<SettingsFileLine, kSettingsFileLineCount> lines;
    std::size_t n = 0;
    for (int channel = 0; channel < int(kChannelCount); ++channel) {
        for (std::size_t kind = 0; kind < kChannelKindCount; ++kind)
            lines[n++] = {channelControlName(int(kind), channel), controlKindOf(kChannelKinds[kind].encoding)};
    }
    for (const NamedLine &line : kTrailingLines)
        lines[n++] = {QString::fromLatin1(line.control), line.form};
    return lines;
}

} // namespace

const std::array<SettingsFileLine, kSettingsFileLineCount> &settingsFileLines()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<SettingsFileLine, kSettingsFileLineCount> lines = buildLines();
    return lines;
}

} // namespace korva
