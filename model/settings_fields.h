#pragma once

#include "records.h"

#include <QString>

#include <array>

namespace korva {

// What kind of control shows an encoding.
enum class ControlKind : quint8 { TextField, Selector, CheckBox };

constexpr ControlKind controlKindOf(Encoding e)
{
    switch (e) {
    case Encoding::Selection:
    case Encoding::Count: return ControlKind::Selector;
    case Encoding::Flag: return ControlKind::CheckBox;
    default: return ControlKind::TextField;
    }
}

// A field of a record and the control that holds its value.
struct FieldDesc {
    const char *control; // control name, or for a channel field its prefix
    quint16 offset;
    Encoding encoding;
    const char *field;   // the record field's name
};

// The 24 field kinds of a channel column, in kind order f = 0..23. The control
// of kind f for channel index c (0..3) is prefix + (c + 1), and it sits in the
// window's control table at 40*f + c.
inline constexpr std::size_t kChannelKindCount = 24;
inline constexpr std::array<FieldDesc, kChannelKindCount> kChannelKinds = {{
    {"Edit_Name_Ch", 0, Encoding::Text, "PointName"},
    {"ComboBox_Used_Ch", 10, Encoding::Selection, "ChannelUsed"},
    {"ComboBox_Inp_Type", 11, Encoding::Selection, "InputType"},
    {"CheckBox_SS_Ch", 15, Encoding::Flag, "SpeedSync"},
    {"CheckBox_ST_Ch", 16, Encoding::Flag, "TempSync"},
    {"ComboBox_Unit_Ch", 13, Encoding::Selection, "EngUnit"},
    {"ComboBox_VChk_Ch", 14, Encoding::Selection, "VoltageCheck"},
    {"Edit_Damger_Ch", 20, Encoding::Float, "Danger1"},
    {"Edit_Alert_Ch", 32, Encoding::Float, "Alert1"},
    {"Edit_Damger1_Ch", 24, Encoding::Float, "Danger2"},
    {"Edit_Alert1_Ch", 36, Encoding::Float, "Alert2"},
    {"Edit_Damger2_Ch", 28, Encoding::Float, "Danger3"},
    {"Edit_Alert2_Ch", 40, Encoding::Float, "Alert3"},
    {"ComboBox_Relay_Ch", 44, Encoding::Selection, "RelayType"},
    {"ComboBox_Atype_Ch", 45, Encoding::Selection, "DangerOpType"},
    {"Edit_Dtyme_Ch", 48, Encoding::Float, "DangerDelay"},
    {"ComboBox_Ttype_Ch", 46, Encoding::Selection, "AlertOpType"},
    {"Edit_Ttyme_Ch", 52, Encoding::Float, "AlertDelay"},
    {"Edit_Max_Ch", 60, Encoding::Float, "FullScale"},
    {"Edit_Min_Ch", 56, Encoding::Float, "Sensitivity"},
    {"Edit_Scale_Ch", 68, Encoding::Float, "DisplayMax"},
    {"Edit_Offset_Ch", 72, Encoding::Float, "DisplayMin"},
    {"Edit_Curr_Max_Ch", 76, Encoding::Float, "CurrentMax"},
    {"Edit_Curr_Min_Ch", 80, Encoding::Float, "CurrentMin"},
}};

// Field kinds used by name elsewhere.
enum ChannelKindIndex : int {
    kKindName = 0,
    kKindInputType = 2,
    kKindUnit = 5,
    kKindMax = 18,
    kKindMin = 19,
    kKindScale = 20,
    kKindOffset = 21,
    kKindCurrMin = 23,
};

inline constexpr int kControlTableSize = 966;
inline constexpr int kControlTableSendButtons = 960;
constexpr int controlTableIndex(int kind, int channelIndex) { return 40 * kind + channelIndex; }

// "Edit_Name_Ch" with channel index 2 gives "Edit_Name_Ch3".
QString channelControlName(int kind, int channelIndex);

// Packing order of a channel. The zero word (bytes 64..67) goes between
// FullScale and DisplayMax; kZeroWordStep stands for it.
inline constexpr int kZeroWordStep = -1;
inline constexpr std::size_t kZeroWordOffset = 64;
inline constexpr std::size_t kChannelMarkerOffset = 92;
inline constexpr std::array<int, 25> kChannelPackOrder = {
    0, 1, 2, 3, 4, 5, 6,    // name, used, input type, syncs, unit, voltage check
    7, 8, 9, 10, 11, 12,    // D1, A1, D2, A2, D3, A3
    13, 14, 15, 16, 17,     // relay, danger type and delay, alert type and delay
    19, 18, kZeroWordStep,  // sensitivity, full scale, zero word
    20, 21, 22, 23,         // display max/min, current max/min
};

// AUX section, in packing order.
inline constexpr std::size_t kAuxMarkerOffset = 39;
inline constexpr std::array<FieldDesc, 13> kAuxFields = {{
    {"ComboBox_Used_Temp", 37, Encoding::Selection, "TempUsed"},
    {"CheckBox_Temp_Type", 32, Encoding::Flag, "TempType"},
    {"Edit_Temp_H", 28, Encoding::Float, "TempAlert"},
    {"ComboBox_Used_Rpm", 36, Encoding::Selection, "RpmUsed"},
    {"ComboBox_Cnt_Rpm", 0, Encoding::Count, "RpmCount"},
    {"CheckBox_Speed_Type", 33, Encoding::Flag, "SpeedType"},
    {"Edit_Speed_H1", 16, Encoding::Float, "SpeedHigh1"},
    {"Edit_Speed_L1", 4, Encoding::Float, "SpeedLow1"},
    {"Edit_Speed_H2", 20, Encoding::Float, "SpeedHigh2"},
    {"Edit_Speed_L2", 8, Encoding::Float, "SpeedLow2"},
    {"Edit_Speed_H3", 24, Encoding::Float, "SpeedHigh3"},
    {"Edit_Speed_L3", 12, Encoding::Float, "SpeedLow3"},
    {"ComboBox_EvCnt", 38, Encoding::Count, "EventCount"},
}};

// SYSTEM section. The serial number is packed only while its edit is enabled.
inline constexpr std::size_t kSystemMarkerOffset = 32;
inline constexpr FieldDesc kSerialNumberField = {"Edit_Serial_Nu_Ch1", 0, Encoding::Text, "SerialNumber"};
inline constexpr FieldDesc kSlaveNumberField = {"Edit_Node1", 10, Encoding::UByte, "SlaveNumber"};
inline constexpr std::array<FieldDesc, 4> kModbusFields = {{
    {"ComboBox_Com_Baud_S1", 11, Encoding::Selection, "ModbusBaud"},
    {"ComboBox_Com_Data_S1", 12, Encoding::Selection, "ModbusDataBits"},
    {"ComboBox_Com_Stop_S1", 13, Encoding::Selection, "ModbusStopBits"},
    {"ComboBox_Com_Parity_S1", 14, Encoding::Selection, "ModbusParity"},
}};

} // namespace korva
