#pragma once

#include "field_desc.h"
#include "records.h"

#include <QString>

#include <array>

namespace korva {

// The settings records, one table each, every byte accounted for. A row is a
// setting (its control, where and how it is held, its name in the record and
// in the window, its start-up value), or bytes no control holds: a zero word,
// the marker, or unused bytes a packing leaves as they were. The generic
// packing (packing.h) walks the rows in table order, so a table's order is its
// packing order.

// Selector items, as the window lists them.
namespace items {
inline constexpr const char *kUsed[] = {"Used", "Not Used"};
inline constexpr const char *kInputType[] = {"Accelerometer", "4~20mA"};
inline constexpr const char *kUnit[] = {"mm/s RMS", "in/s RMS", "mm/s Peak", "in/s Peak", "g RMS", "g Peak", "gE P-P"};
inline constexpr const char *kVoltageCheck[] = {"Check", "No Check"};
inline constexpr const char *kRelay[] = {"NE", "NDE"};
inline constexpr const char *kOperatingType[] = {"NonLatch", "Latch", "ByPass"};
inline constexpr const char *kRpmCount[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
inline constexpr const char *kEventCount[] = {"1", "2", "3", "4", "5"};
inline constexpr const char *kBaud[] = {"b9600", "b4800", "b2400", "b1200"};
inline constexpr const char *kDataBits[] = {"d8", "d7"};
inline constexpr const char *kStopBits[] = {"s1", "s0.5", "s2", "s1.5"};
inline constexpr const char *kParity[] = {"NON", "ODD", "EVEN"};
} // namespace items

// A channel record (96 bytes), in packing order. Its 24 settings carry their
// field kind f = 0..23: the order of a channel's lines in a settings file and
// of its column in the window. The control of kind f for channel index c
// (0..3) is prefix + (c + 1), and it sits in the window's control table at
// 40*f + c. A channel edit's start-up text may hold "%1" for the channel number.
inline constexpr std::size_t kChannelKindCount = 24;
inline constexpr std::array<FieldDesc, 31> kChannelRecordRows = {{
    row::edit("Edit_Name_Ch", 0, Encoding::Text, "point_name", "Point Name", "Test ch%1", 0),
    row::pick("ComboBox_Used_Ch", 10, Encoding::Selection, "used", "Used/Not Used", items::kUsed, 1),
    row::pick("ComboBox_Inp_Type", 11, Encoding::Selection, "input_type", "Input Type", items::kInputType, 2),
    row::tick("CheckBox_SS_Ch", 15, "speed_sync", "Speed Sync", 3),
    row::tick("CheckBox_ST_Ch", 16, "temperature_sync", "Temp Sync", 4),
    row::pick("ComboBox_Unit_Ch", 13, Encoding::Selection, "unit", "Engineering Unit", items::kUnit, 5),
    row::pick("ComboBox_VChk_Ch", 14, Encoding::Selection, "voltage_check", "Voltage Check", items::kVoltageCheck, 6),
    row::edit("Edit_Damger_Ch", 20, Encoding::Float, "danger1", "1Step Alarm Danger (D1)", "8.0", 7),
    row::edit("Edit_Alert_Ch", 32, Encoding::Float, "alert1", "2Step Alarm Alert (A1)", "5.0", 8),
    row::edit("Edit_Damger1_Ch", 24, Encoding::Float, "danger2", "2Step Alarm Danger (D2)", "8.0", 9),
    row::edit("Edit_Alert1_Ch", 36, Encoding::Float, "alert2", "2Step Alarm Alert (A2)", "5.0", 10),
    row::edit("Edit_Damger2_Ch", 28, Encoding::Float, "danger3", "3Step Alarm Danger (D3)", "8.0", 11),
    row::edit("Edit_Alert2_Ch", 40, Encoding::Float, "alert3", "3Step Alarm Alert (A3)", "5.0", 12),
    row::pick("ComboBox_Relay_Ch", 44, Encoding::Selection, "relay_type", "Relay Type(NE/NDE)", items::kRelay, 13),
    row::pick("ComboBox_Atype_Ch", 45, Encoding::Selection, "danger_operating_type", "Danger Operating Type",
              items::kOperatingType, 14),
    row::edit("Edit_Dtyme_Ch", 48, Encoding::Float, "alarm_delay", "Alarm Delay Time(Sec)", "0.0", 15),
    row::pick("ComboBox_Ttype_Ch", 46, Encoding::Selection, "alert_operating_type", "Alert Operating Type",
              items::kOperatingType, 16),
    row::edit("Edit_Ttyme_Ch", 52, Encoding::Float, "alert_delay", "Alert Delay Time(Sec)", "0.0", 17),
    // Sensitivity is packed before full scale, though its line comes after.
    row::edit("Edit_Min_Ch", 56, Encoding::Float, "sensitivity", "Sensor Sensitivity(v/g)", "0.1", 19),
    row::edit("Edit_Max_Ch", 60, Encoding::Float, "full_scale", "Full Scale Output", "25.0", 18),
    row::zeroWord(64),
    row::edit("Edit_Scale_Ch", 68, Encoding::Float, "display_max", "Display Scale  Max", "15.0", 20),
    row::edit("Edit_Offset_Ch", 72, Encoding::Float, "display_min", "Display Scale  Min", "0.0", 21),
    row::edit("Edit_Curr_Max_Ch", 76, Encoding::Float, "current_max", "Scale(4~20mA)Max", "20.0", 22),
    row::edit("Edit_Curr_Min_Ch", 80, Encoding::Float, "current_min", "Scale(4~20mA)Min", "4.0", 23),
    row::marker(92),
    row::unused(12, 1),
    row::unused(17, 3),
    row::unused(47, 1),
    row::unused(84, 8),
    row::unused(93, 3),
}};
static_assert(fillsRecord(kChannelRecordRows, kChannelRecordSize));
static_assert(hasKinds(kChannelRecordRows, kChannelKindCount));

// The channel settings in kind order: kChannelKinds[f] is the setting of kind f.
inline constexpr std::array<FieldDesc, kChannelKindCount> kChannelKinds = byKind<kChannelKindCount>(kChannelRecordRows);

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
static_assert(kChannelKinds[kKindCurrMin].encoding == Encoding::Float);

inline constexpr int kControlTableSize = 966;
inline constexpr int kControlTableSendButtons = 960;
constexpr int controlTableIndex(int kind, int channelIndex) { return 40 * kind + channelIndex; }

// The AUX record (40 bytes), in packing order.
inline constexpr std::array<FieldDesc, 16> kAuxRecordRows = {{
    row::pick("ComboBox_Used_Temp", 37, Encoding::Selection, "temperature_used", "Temperature", items::kUsed),
    row::tick("CheckBox_Temp_Type", 32, "temperature_type", "10mV/\u2103"),
    row::edit("Edit_Temp_H", 28, Encoding::Float, "temperature_alert", "Temperature Alert", "100"),
    row::pick("ComboBox_Used_Rpm", 36, Encoding::Selection, "speed_used", "Speed", items::kUsed),
    row::pick("ComboBox_Cnt_Rpm", 0, Encoding::Count, "speed_count", "Speed Count", items::kRpmCount),
    row::tick("CheckBox_Speed_Type", 33, "speed_type", "4~20mA Input"),
    row::edit("Edit_Speed_H1", 16, Encoding::Float, "speed_high1", "Speed H1", "10.0"),
    row::edit("Edit_Speed_L1", 4, Encoding::Float, "speed_low1", "Speed L1", "5.0"),
    row::edit("Edit_Speed_H2", 20, Encoding::Float, "speed_high2", "Speed H2", "10.0"),
    row::edit("Edit_Speed_L2", 8, Encoding::Float, "speed_low2", "Speed L2", "5.0"),
    row::edit("Edit_Speed_H3", 24, Encoding::Float, "speed_high3", "Speed H3", "10.0"),
    row::edit("Edit_Speed_L3", 12, Encoding::Float, "speed_low3", "Speed L3", "5.0"),
    row::pick("ComboBox_EvCnt", 38, Encoding::Count, "event_count", "Ev.Cnt", items::kEventCount),
    row::marker(39),
    row::unused(1, 3),
    row::unused(34, 2),
}};
static_assert(fillsRecord(kAuxRecordRows, kAuxRecordSize));

// The SYSTEM record (36 bytes), in the order of its settings-file lines. The
// serial number is packed first, and only while its edit is enabled.
inline constexpr std::array<FieldDesc, 9> kSystemRecordRows = {{
    row::edit("Edit_Node1", 10, Encoding::UByte, "slave_number", "Slave No.", "1"),
    // The Modbus line settings travel with the section too; the module shows
    // them on a load, so a choice made here must reach it.
    row::pick("ComboBox_Com_Baud_S1", 11, Encoding::Selection, "modbus_baud", "Baud", items::kBaud),
    row::pick("ComboBox_Com_Data_S1", 12, Encoding::Selection, "modbus_data_bits", "Data", items::kDataBits),
    row::pick("ComboBox_Com_Stop_S1", 13, Encoding::Selection, "modbus_stop_bits", "Stop", items::kStopBits),
    row::pick("ComboBox_Com_Parity_S1", 14, Encoding::Selection, "modbus_parity", "Parity", items::kParity),
    row::edit("Edit_Serial_Nu_Ch1", 0, Encoding::Text, "serial_number", "SN", "20200601"),
    row::marker(32),
    row::unused(15, 17),
    row::unused(33, 3),
}};
static_assert(fillsRecord(kSystemRecordRows, kSystemRecordSize));
inline constexpr std::size_t kSerialNumberRow = 5;
inline constexpr const FieldDesc &kSerialNumberField = kSystemRecordRows[kSerialNumberRow];

} // namespace korva
