// The record and block tables: each fills its record, the packing writes
// exactly the rows that hold bytes, and the lists derived from the tables
// (settings-file lines, start-up selectors, the plain-value panel) say what
// the window holds.

#include "error.h"
#include "field_error.h"
#include "field_values.h"
#include "network_fields.h"
#include "packing.h"
#include "row_walk.h"
#include "sections.h"
#include "support/setting_key.h"
#include "settings_file_layout.h"
#include "startup_selectors.h"
#include "value_panel.h"

#include <QSet>
#include <QTest>

#include <functional>

using namespace korva;

// The data tables below use these three types as columns, and QtTest carries column values in
// QVariant, which has to know the type.
Q_DECLARE_METATYPE(korva::Section)
Q_DECLARE_METATYPE(korva::Operation)
Q_DECLARE_METATYPE(korva::FieldValue::Type)

namespace {

// Tables that do not fill their record.
constexpr std::array<FieldDesc, 2> kGap = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(5)}};
// The float takes bytes 0 to 3 and the marker sits on byte 3, so the two rows share a byte.
constexpr std::array<FieldDesc, 2> kOverlap = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(3)}};
// The float takes bytes 0 to 3 and the marker byte 4: five bytes with neither gap nor overlap.
constexpr std::array<FieldDesc, 2> kFull = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(4)}};
// These assertions run at compile time, so a change to fillsRecord that accepts a bad table stops
// the build of this test.
static_assert(fillsRecord(kFull, 5));
static_assert(!fillsRecord(kFull, 6));  // a byte left over at the end
static_assert(!fillsRecord(kFull, 4));  // a row beyond the end
// The marker at 5 ends a record of six bytes, but no row covers byte 4.
static_assert(!fillsRecord(kGap, 6));
// Size 4 is where the marker ends, so the shared byte 3 is the reason for the refusal, not the
// length.
static_assert(!fillsRecord(kOverlap, 4));
// A selector row with an empty item list has nothing to choose from and must be refused as well.
constexpr std::array<FieldDesc, 1> kSelectorWithoutItems = {{row::pick("ComboBox_A", 0, Encoding::Selection, "A", "A", {})}};
static_assert(!fillsRecord(kSelectorWithoutItems, 1));

// Which bytes a packing writes: packed over two different fillings, a byte
// that keeps its filling both times is one the packing leaves alone.
template<std::size_t Size>
QSet<std::size_t> bytesLeftAlone(const std::function<void(std::array<quint8, Size> &)> &pack)
{
    // One filling would not do: a packing that happens to write 0x5A would look as if it had left
    // the byte alone. The pack function must write the same values on both calls, as it does when
    // the panel is not changed in between.
    std::array<quint8, Size> a;
    std::array<quint8, Size> b;
    a.fill(0x5A);
    b.fill(0xA5);
    pack(a);
    pack(b);
    QSet<std::size_t> alone;
    for (std::size_t i = 0; i < Size; ++i) {
        // A byte written as 0x5A reads 0x5A in both arrays, fails the second half of the test and
        // so counts as written. No single value can pass both halves.
        if (a[i] == 0x5A && b[i] == 0xA5)
            alone << i;
    }
    return alone;
}

// A template because the record and block tables are separate objects whose row counts may differ;
// anything that iterates over FieldDesc will do.
template<typename Rows>
QSet<std::size_t> unusedBytes(const Rows &rows)
{
    QSet<std::size_t> unused;
    for (const FieldDesc &r : rows) {
        if (r.encoding == Encoding::Unused) {
            // The range is half open: an unused row at offset 5 with length 3 would give bytes 5,
            // 6 and 7.
            for (std::size_t i = r.offset; i < r.offset + r.length; ++i)
                unused << i;
        }
    }
    return unused;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data is called first and supplies the
// rows with which the slot of the same name is then repeated. Each test builds its own ValuePanel,
// so a value set in one is not seen in another.
class TestFieldTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void packingLeavesExactlyTheUnusedBytes();
    void settingsFileLines();
    void captions_data();
    void captions();
    void startupSelectors();
    void valuePanelStartsAsTheWindow();
    void recordPackedWithoutAWindow();
    void sections_data();
    void sections();
    void channelOfTag_data();
    void channelOfTag();
    void fieldKeys_data();
    void fieldKeys();
    void packingErrorNamesItsSetting_data();
    void packingErrorNamesItsSetting();
};

void TestFieldTables::packingLeavesExactlyTheUnusedBytes()
{
    // Texts of nine characters fill their fields: a text writes up to its
    // terminating zero only. The serial number edit enabled, so that it is packed.
    ValuePanel panel;
    // The edit is disabled on a fresh panel, as valuePanelStartsAsTheWindow checks.
    panel.setEnabled(setting("system.serial_number"), true);
    // The start-up texts are one character too short for this test: "20200601" and "Test ch1" have
    // eight, so the last byte of the field would keep its filling and be reported as unused.
    panel.setText(setting("system.serial_number"), QStringLiteral("123456789"));
    for (int c = 0; c < 4; ++c) {
        panel.setText(channelField(kKindName, c), QStringLiteral("Channel %1").arg(c + 1));
        // Comparing the sets for equality catches both mistakes: a setting's byte that the packing
        // skips, and a write into a row declared unused. PackChannel counts channels from 0, and
        // the four channels share one row table.
        QCOMPARE(bytesLeftAlone<kChannelRecordSize>([&](ChannelRecord &r) { PackChannel(panel, c, r); }),
                 unusedBytes(kChannelRecordRows));
    }
    QCOMPARE(bytesLeftAlone<kAuxRecordSize>([&](AuxRecord &r) { PackAux(panel, r); }), unusedBytes(kAuxRecordRows));
    QCOMPARE(bytesLeftAlone<kSystemRecordSize>([&](SystemRecord &r) { PackSystem(panel, r); }),
             unusedBytes(kSystemRecordRows));
    QCOMPARE(bytesLeftAlone<kNetworkBlockSize>([&](NetworkBlock &b) { fillNetworkBlock(panel, b); }),
             unusedBytes(kNetworkBlockRows));
    QCOMPARE(bytesLeftAlone<kMacBlockSize>([&](MacBlock &b) { fillMacBlock(panel, b); }), unusedBytes(kMacBlockRows));
}

void TestFieldTables::settingsFileLines()
{
    // The namespace has to be written out: inside the class the plain name finds the test slot,
    // which hides the function.
    const auto &lines = korva::settingsFileLines();
    QSet<QString> names;
    // The control names must be unique. A repeated one would also make the count below come out
    // short.
    for (const SettingsFileLine &line : lines) {
        QVERIFY2(!names.contains(line.control), qPrintable(line.control));
        names << line.control;
    }
    // Four channels of 24 lines are 96, then come 13 for AUX, 6 for SYSTEM, 4 for the IP and 6 for
    // the MAC: 125. The indexes checked below are the edges of these groups, so a line added or
    // moved in a table shows up here.
    QCOMPARE(names.size(), 125);
    QCOMPARE(lines[0].control, QStringLiteral("Edit_Name_Ch1"));
    // Within a channel the maximum comes before the minimum; the order of the lines is fixed here,
    // not just their number.
    QCOMPARE(lines[18].control, QStringLiteral("Edit_Max_Ch1"));
    QCOMPARE(lines[19].control, QStringLiteral("Edit_Min_Ch1"));
    // The last line of CH4: 3 * 24 + 23 = 95.
    QCOMPARE(lines[95].control, QStringLiteral("Edit_Curr_Min_Ch4"));
    QCOMPARE(lines[96].control, QStringLiteral("ComboBox_Used_Temp"));
    QCOMPARE(lines[109].control, QStringLiteral("Edit_Node1"));
    QCOMPARE(lines[114].control, QStringLiteral("Edit_Serial_Nu_Ch1"));
    QCOMPARE(lines[115].control, QStringLiteral("Edit_Src_Ip1"));
    QCOMPARE(lines[119].control, QStringLiteral("Edit_Mac1"));
    QCOMPARE(lines[124].control, QStringLiteral("Edit_Mac6"));
}

void TestFieldTables::captions_data()
{
    // The line is a zero-based index into the settings-file lines. For a channel it is 24 times
    // the channel's zero-based number plus the row in its column, so 24 + 8 is row 8 of CH2 and 72
    // + 15 is row 15 of CH4.
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("caption");
    QTest::newRow("point name") << 0 << "CH1 Point Name";
    QTest::newRow("first alert") << 24 + 8 << "CH2 2Step Alarm Alert (A1)";
    QTest::newRow("second alert") << 24 + 10 << "CH2 2Step Alarm Alert (A2)";
    QTest::newRow("alarm delay") << 72 + 15 << "CH4 Alarm Delay Time(Sec)";
    QTest::newRow("temperature type") << 97 << QStringLiteral("10mV/\u2103");
    QTest::newRow("slave") << 109 << "Slave No.";
    QTest::newRow("ip") << 117 << "IP 3";
    QTest::newRow("mac") << 124 << "MAC A6";
}

void TestFieldTables::captions()
{
    QFETCH(int, line);
    QFETCH(QString, caption);
    QCOMPARE(korva::settingsFileLines()[std::size_t(line)].caption, caption);
}

// Every setting selector: the seven of each channel column and the eight of
// AUX and SYSTEM.
void TestFieldTables::startupSelectors()
{
    // The expected list is in table order, channel by channel and then AUX and SYSTEM: 4 * 7 + 8 =
    // 36 names. The lists are compared in order, so a selector in the wrong place fails as a
    // missing one does.
    QStringList expected;
    for (int n = 1; n <= 4; ++n) {
        for (const char *prefix : {"ComboBox_Used_Ch", "ComboBox_Inp_Type", "ComboBox_Unit_Ch", "ComboBox_VChk_Ch",
                                   "ComboBox_Relay_Ch", "ComboBox_Atype_Ch", "ComboBox_Ttype_Ch"})
            expected << QLatin1String(prefix) + QString::number(n);
    }
    expected << "ComboBox_Used_Temp" << "ComboBox_Used_Rpm" << "ComboBox_Cnt_Rpm" << "ComboBox_EvCnt"
             << "ComboBox_Com_Baud_S1" << "ComboBox_Com_Data_S1" << "ComboBox_Com_Stop_S1" << "ComboBox_Com_Parity_S1";
    QStringList selectors;
    // The selectors come as field ids; settingLine turns each into the control name that the
    // expected list uses.
    for (const FieldId field : korva::startupSelectors())
        selectors << settingLine(field).control;
    QCOMPARE(selectors, expected);
}

void TestFieldTables::valuePanelStartsAsTheWindow()
{
    // Other tests lean on these start-up values: fieldKeys expects them as shown texts, and the
    // packing tests have to enable the serial number because it starts disabled.
    const ValuePanel panel;
    QCOMPARE(panel.controls.size(), 125);
    QCOMPARE(panel.text(setting("ch3.point_name")), QStringLiteral("Test ch3"));
    QCOMPARE(panel.text(setting("ch2.full_scale")), QStringLiteral("25.0"));
    QCOMPARE(panel.at(setting("ch1.unit")).items.size(), 7);
    QCOMPARE(panel.text(setting("system.modbus_stop_bits")), QStringLiteral("s1"));
    // The index counts from 0 while the text shown is the item itself: fieldKeys finds "1" at
    // index 0 for this same setting.
    QCOMPARE(panel.itemIndex(setting("aux.speed_count")), 0);
    QVERIFY(!panel.isChecked(setting("aux.temperature_type")));
    QVERIFY(!panel.isEnabled(setting("system.serial_number")));
    QVERIFY(panel.isEnabled(setting("system.slave_number")));
    QCOMPARE(panel.text(setting("mac.octet6")), QStringLiteral("EE"));
}

// A settings image shown on a plain-value panel gives the window's texts, and
// packs back to the same record.
void TestFieldTables::recordPackedWithoutAWindow()
{
    ValuePanel panel;
    panel.setText(setting("ch2.alarm_delay"), "2.5");
    panel.setItemIndex(setting("ch2.relay_type"), 1);
    ChannelRecord record{};
    // PackChannel takes a zero-based channel, so 1 packs CH2, the channel edited above.
    PackChannel(panel, 1, record);
    // Offsets within the channel record: the alarm delay is a float at 48, the relay type a single
    // byte at 44 holding the item index, and the marker is at 92.
    QCOMPARE(codec::getFloat(record, 48), 2.5f);
    QCOMPARE(record[44], quint8(1));
    QCOMPARE(record[92], RecordMarker);

    SettingsImage image{};
    // CH2's record is put in CH3's place on purpose. channelOffset counts from 1, unlike
    // PackChannel, so 3 is CH3, at 36 + 2 * 96 = 228.
    std::copy(record.begin(), record.end(), image.begin() + std::ptrdiff_t(channelOffset(3)));
    ValuePanel shown;
    showImage(shown, image);
    QCOMPARE(shown.text(setting("ch3.alarm_delay")), QStringLiteral("2.5"));
    QCOMPARE(shown.text(setting("ch3.relay_type")), QStringLiteral("NDE"));
    // A fresh panel already says "Test ch3" here, so "Test ch2" proves that the name came from the
    // image.
    QCOMPARE(shown.text(setting("ch3.point_name")), QStringLiteral("Test ch2"));
    ChannelRecord again{};
    // Zero-based again: 2 is CH3, where the record was shown. Both records start zeroed, so bytes
    // that the packing leaves alone are equal too and the whole arrays can be compared.
    PackChannel(shown, 2, again);
    QCOMPARE(again, record);
}

// Each send-all position names its section, command, record and rows; the
// one packing of a section is the packing its own button does.
void TestFieldTables::sections_data()
{
    // Positions are in sending order, which is not the order in the image: SYSTEM is sent last but
    // lies at offset 0. The channels follow from 36 in steps of 96, so CH4 is at 36 + 3 * 96 = 324
    // and AUX at 420.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("command");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("firstControl"); // in settings-file order
    QTest::newRow("CH1") << 0 << "CH1" << "ch1" << 0x24 << Operation::ChannelSet << 36 << 96 << "Edit_Name_Ch1";
    QTest::newRow("CH4") << 3 << "CH4" << "ch4" << 0x24 << Operation::ChannelSet << 324 << 96 << "Edit_Name_Ch4";
    QTest::newRow("AUX") << 4 << "AUX" << "aux" << 0x26 << Operation::AuxSet << 420 << 40 << "ComboBox_Used_Temp";
    QTest::newRow("SYSTEM") << 5 << "SYSTEM" << "system" << 0x25 << Operation::SystemSet << 0 << 36 << "Edit_Node1";
}

void TestFieldTables::sections()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, key);
    QFETCH(int, command);
    QFETCH(Operation, operation);
    QFETCH(int, offset);
    QFETCH(int, size);
    QFETCH(QString, firstControl);

    const Section section = sectionAt(position);
    const SectionDesc &desc = sectionOf(section);
    // The enum value must equal the send-all position, since the two are converted into each
    // other.
    QCOMPARE(int(section), position);
    QCOMPARE(QLatin1String(desc.name), name);
    QCOMPARE(QLatin1String(desc.key), key);
    QCOMPARE(int(desc.command), command);
    QCOMPARE(desc.operation, operation);
    SettingsImage image{};
    // sectionIn gives a view into the image itself, so the distance between the two pointers is
    // the section's offset.
    QCOMPARE(sectionIn(image, section).data() - image.data(), offset);
    QCOMPARE(int(sectionIn(image, section).size()), size);
    QCOMPARE(settingLine(fieldOf(desc.lines.front(), desc.channel)).control, firstControl);

    ValuePanel panel;
    // The descriptor's channel counts from 1. For a section without a channel the first channel's
    // name is set instead, which keeps the index from becoming -1 and does not affect that
    // section's record.
    panel.setText(channelField(kKindName, desc.channel > 0 ? desc.channel - 1 : 0), "Pump DE");
    panel.setText(setting("aux.speed_low2"), "6.5");
    panel.setText(setting("system.slave_number"), "7");
    panel.setEnabled(setting("system.serial_number"), true);
    // Both buffers have the size of the largest record. With the same filling, the comparison at
    // the end also covers the bytes that a packing leaves alone and, for AUX and SYSTEM, those
    // beyond the record.
    std::array<quint8, kChannelRecordSize> bySection;
    std::array<quint8, kChannelRecordSize> byButton;
    bySection.fill(0x5A);
    byButton.fill(0x5A);
    packSection(panel, section, std::span(bySection).first(desc.size));
    // The Pack functions take arrays of a fixed size, so the filled bytes are copied into a record
    // of the right type, packed over and copied back. Starting from an unfilled record would make
    // the unused bytes differ.
    switch (operation) {
    case Operation::ChannelSet: {
        ChannelRecord record;
        std::copy(byButton.begin(), byButton.end(), record.begin());
        PackChannel(panel, desc.channel - 1, record);
        std::copy(record.begin(), record.end(), byButton.begin());
        break;
    }
    case Operation::AuxSet: {
        AuxRecord record;
        std::copy_n(byButton.begin(), record.size(), record.begin());
        PackAux(panel, record);
        std::copy(record.begin(), record.end(), byButton.begin());
        break;
    }
    // Of the operations in the data table, only SystemSet gets here.
    default: {
        SystemRecord record;
        std::copy_n(byButton.begin(), record.size(), record.begin());
        PackSystem(panel, record);
        std::copy(record.begin(), record.end(), byButton.begin());
        break;
    }
    }
    QCOMPARE(bySection, byButton);
    // A destination one byte too short must be refused with an Error rather than be packed in
    // part.
    QVERIFY_THROWS_EXCEPTION(Error, packSection(panel, section, std::span(bySection).first(desc.size - 1)));
}

// A "Send Set Ch" button's tag names its channel modulo four.
void TestFieldTables::channelOfTag_data()
{
    // The negative tags matter because the remainder in C++ takes the sign of the dividend: -1 % 4
    // is -1, which must still come out as 3, Channel4. For -8 the remainder is 0, Channel1.
    QTest::addColumn<int>("tag");
    QTest::addColumn<Section>("section");
    QTest::newRow("0") << 0 << Section::Channel1;
    QTest::newRow("3") << 3 << Section::Channel4;
    QTest::newRow("4") << 4 << Section::Channel1;
    QTest::newRow("-1") << -1 << Section::Channel4;
    QTest::newRow("-8") << -8 << Section::Channel1;
}

void TestFieldTables::channelOfTag()
{
    QFETCH(int, tag);
    QFETCH(Section, section);
    QCOMPARE(korva::channelOfTag(tag), section);
}

// Every setting has one key of its section's and its own name; a value read
// by key is typed as its setting is held.
void TestFieldTables::fieldKeys_data()
{
    // The number column is compared for settings of type Number only; the 0.0 in the other rows is
    // a filler. The item is -1 for whatever is not a Choice.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<FieldValue::Type>("type");
    QTest::addColumn<QString>("shown"); // on a panel at its start-up values
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("item");
    using T = FieldValue::Type;
    QTest::newRow("alarm delay") << "ch2.alarm_delay" << "Edit_Dtyme_Ch2" << "CH2 Alarm Delay Time(Sec)" << T::Number
                                 << "0.0" << 0.0 << -1;
    QTest::newRow("point name") << "ch4.point_name" << "Edit_Name_Ch4" << "CH4 Point Name" << T::Text << "Test ch4"
                                << 0.0 << -1;
    QTest::newRow("relay") << "ch1.relay_type" << "ComboBox_Relay_Ch1" << "CH1 Relay Type(NE/NDE)" << T::Choice << "NE"
                           << 0.0 << 0;
    QTest::newRow("speed sync") << "ch3.speed_sync" << "CheckBox_SS_Ch3" << "CH3 Speed Sync" << T::Flag << "clear"
                                << 0.0 << -1;
    QTest::newRow("temperature alert") << "aux.temperature_alert" << "Edit_Temp_H" << "Temperature Alert" << T::Number
                                       << "100" << 100.0 << -1;
    QTest::newRow("speed count") << "aux.speed_count" << "ComboBox_Cnt_Rpm" << "Speed Count" << T::Choice << "1" << 0.0
                                 << 0;
    QTest::newRow("serial") << "system.serial_number" << "Edit_Serial_Nu_Ch1" << "SN" << T::Text << "20200601" << 0.0
                            << -1;
    QTest::newRow("slave") << "system.slave_number" << "Edit_Node1" << "Slave No." << T::Number << "1" << 1.0 << -1;
    QTest::newRow("ip") << "network.ip1" << "Edit_Src_Ip1" << "IP 1" << T::Number << "192" << 192.0 << -1;
    // MAC octets are read as hexadecimal, EE being 14 * 16 + 14 = 238, while the IP parts are
    // decimal.
    QTest::newRow("mac, hexadecimal") << "mac.octet6" << "Edit_Mac6" << "MAC A6" << T::Number << "EE" << 238.0 << -1;
}

void TestFieldTables::fieldKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, control);
    QFETCH(QString, caption);
    QFETCH(FieldValue::Type, type);
    QFETCH(QString, shown);
    QFETCH(double, number);
    QFETCH(int, item);

    // A key used twice would be stored once, and the set would end up smaller than the 125 lines.
    QSet<QString> keys;
    for (const SettingsFileLine &line : korva::settingsFileLines())
        keys << line.key;
    QCOMPARE(keys.size(), 125);

    // The address is kept, not a copy: the checks below subtract the start of the line list from
    // it to get the position, which works only while settingLine returns an element of that same
    // list.
    const SettingsFileLine *line = &settingLine(setting(key));
    QCOMPARE(line->key, key);
    QCOMPARE(line->control, control);
    QCOMPARE(line->id.index, line - korva::settingsFileLines().data());
    const FieldValue value = fieldValue(ValuePanel(), *line);
    QCOMPARE(value.key, key);
    QCOMPARE(value.caption, caption);
    QCOMPARE(value.type, type);
    QCOMPARE(value.shown, shown);
    // A number is present exactly when the type is Number, so a Text such as the serial "20200601"
    // must have none although it consists of digits.
    QCOMPARE(value.number.has_value(), type == FieldValue::Type::Number);
    if (value.number)
        QCOMPARE(*value.number, number);
    QCOMPARE(value.item, item);
    // fieldValues must follow the order of the lines and agree with the value read singly.
    QCOMPARE(fieldValues(ValuePanel()).at(line - korva::settingsFileLines().data()), value);
}

// A value that does not convert names its setting, line and text, whichever
// section or block it is packed in.
void TestFieldTables::packingErrorNamesItsSetting_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("line");
    QTest::newRow("CH2 alarm delay") << "Edit_Dtyme_Ch2" << "2,5x" << "ch2.alarm_delay" << 40;
    QTest::newRow("AUX speed H3") << "Edit_Speed_H3" << "fast" << "aux.speed_high3" << 107;
    QTest::newRow("slave") << "Edit_Node1" << "one" << "system.slave_number" << 110;
    QTest::newRow("IP 4") << "Edit_Src_Ip4" << "4o" << "network.ip4" << 119;
    QTest::newRow("MAC A2") << "Edit_Mac2" << "GG" << "mac.octet2" << 121;
}

void TestFieldTables::packingErrorNamesItsSetting()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(int, line);
    ValuePanel panel;
    panel.setText(setting(key), text);
    SettingsImage image{};
    NetworkBlock network{};
    MacBlock mac{};
    // One setting is bad and the rest keep their convertible start-up values, so everything packed
    // before it must succeed and the first error must be the expected one. An exception of a type
    // other than FieldError is not caught here and fails the test.
    try {
        for (const SectionDesc &desc : kSectionTable)
            packSection(panel, desc.section, sectionIn(image, desc.section));
        fillNetworkBlock(panel, network);
        fillMacBlock(panel, mac);
        QFAIL("no error");
    } catch (const FieldError &error) {
        QCOMPARE(error.key(), key);
        QCOMPARE(error.field(), setting(key));
        QCOMPARE(settingLine(error.field()).control, control);
        QCOMPARE(error.line(), line);
        QCOMPARE(error.text(), text);
        // The line goes back to an index by taking 1 off.
        QCOMPARE(error.caption(), korva::settingsFileLines()[std::size_t(line - 1)].caption);
        QVERIFY(!error.message().isEmpty());
    }
}

// The class with Q_OBJECT is defined in this .cpp file, so its generated moc code has to be
// included after it.
QTEST_MAIN(TestFieldTables)
#include "tst_field_tables.moc"
