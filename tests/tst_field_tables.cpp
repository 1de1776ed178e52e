// The record and block tables: each fills its record, the packing writes
// exactly the rows that hold bytes, and the lists derived from the tables
// (settings-file lines, start-up selectors, the plain-value panel) say what
// the window holds.

#include "error.h"
#include "network_fields.h"
#include "packing.h"
#include "settings_file_layout.h"
#include "startup_selectors.h"
#include "value_panel.h"

#include <QSet>
#include <QTest>

#include <functional>

using namespace korva;

namespace {

// Tables that do not fill their record.
constexpr std::array<FieldDesc, 2> kGap = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(5)}};
constexpr std::array<FieldDesc, 2> kOverlap = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(3)}};
constexpr std::array<FieldDesc, 2> kFull = {{row::edit("Edit_A", 0, Encoding::Float, "A", "A", "0"), row::marker(4)}};
static_assert(fillsRecord(kFull, 5));
static_assert(!fillsRecord(kFull, 6));  // a byte left over at the end
static_assert(!fillsRecord(kFull, 4));  // a row beyond the end
static_assert(!fillsRecord(kGap, 6));
static_assert(!fillsRecord(kOverlap, 4));
constexpr std::array<FieldDesc, 1> kSelectorWithoutItems = {{row::pick("ComboBox_A", 0, Encoding::Selection, "A", "A", {})}};
static_assert(!fillsRecord(kSelectorWithoutItems, 1));

// Which bytes a packing writes: packed over two different fillings, a byte
// that keeps its filling both times is one the packing leaves alone.
template<std::size_t Size>
QSet<std::size_t> bytesLeftAlone(const std::function<void(std::array<quint8, Size> &)> &pack)
{
    std::array<quint8, Size> a;
    std::array<quint8, Size> b;
    a.fill(0x5A);
    b.fill(0xA5);
    pack(a);
    pack(b);
    QSet<std::size_t> alone;
    for (std::size_t i = 0; i < Size; ++i) {
        if (a[i] == 0x5A && b[i] == 0xA5)
            alone << i;
    }
    return alone;
}

template<typename Rows>
QSet<std::size_t> unusedBytes(const Rows &rows)
{
    QSet<std::size_t> unused;
    for (const FieldDesc &r : rows) {
        if (r.encoding == Encoding::Unused) {
            for (std::size_t i = r.offset; i < r.offset + r.length; ++i)
                unused << i;
        }
    }
    return unused;
}

} // namespace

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
};

void TestFieldTables::packingLeavesExactlyTheUnusedBytes()
{
    // Texts of nine characters fill their fields: a text writes up to its
    // terminating zero only. The serial number edit enabled, so that it is packed.
    ValuePanel panel;
    panel.setEnabled(QStringLiteral("Edit_Serial_Nu_Ch1"), true);
    panel.setText(QStringLiteral("Edit_Serial_Nu_Ch1"), QStringLiteral("123456789"));
    for (int c = 0; c < 4; ++c) {
        panel.setText(channelControlName(kKindName, c), QStringLiteral("Channel %1").arg(c + 1));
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
    const auto &lines = korva::settingsFileLines();
    QSet<QString> names;
    for (const SettingsFileLine &line : lines) {
        QVERIFY2(!names.contains(line.control), qPrintable(line.control));
        names << line.control;
    }
    QCOMPARE(names.size(), 125);
    QCOMPARE(lines[0].control, QStringLiteral("Edit_Name_Ch1"));
    QCOMPARE(lines[18].control, QStringLiteral("Edit_Max_Ch1"));
    QCOMPARE(lines[19].control, QStringLiteral("Edit_Min_Ch1"));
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
    QStringList expected;
    for (int n = 1; n <= 4; ++n) {
        for (const char *prefix : {"ComboBox_Used_Ch", "ComboBox_Inp_Type", "ComboBox_Unit_Ch", "ComboBox_VChk_Ch",
                                   "ComboBox_Relay_Ch", "ComboBox_Atype_Ch", "ComboBox_Ttype_Ch"})
            expected << QLatin1String(prefix) + QString::number(n);
    }
    expected << "ComboBox_Used_Temp" << "ComboBox_Used_Rpm" << "ComboBox_Cnt_Rpm" << "ComboBox_EvCnt"
             << "ComboBox_Com_Baud_S1" << "ComboBox_Com_Data_S1" << "ComboBox_Com_Stop_S1" << "ComboBox_Com_Parity_S1";
    QCOMPARE(korva::startupSelectors(), expected);
}

void TestFieldTables::valuePanelStartsAsTheWindow()
{
    const ValuePanel panel;
    QCOMPARE(panel.controls.size(), 125);
    QCOMPARE(panel.text("Edit_Name_Ch3"), QStringLiteral("Test ch3"));
    QCOMPARE(panel.text("Edit_Max_Ch2"), QStringLiteral("25.0"));
    QCOMPARE(panel.at("ComboBox_Unit_Ch1").items.size(), 7);
    QCOMPARE(panel.text("ComboBox_Com_Stop_S1"), QStringLiteral("s1"));
    QCOMPARE(panel.itemIndex("ComboBox_Cnt_Rpm"), 0);
    QVERIFY(!panel.isChecked("CheckBox_Temp_Type"));
    QVERIFY(!panel.isEnabled("Edit_Serial_Nu_Ch1"));
    QVERIFY(panel.isEnabled("Edit_Node1"));
    QCOMPARE(panel.text("Edit_Mac6"), QStringLiteral("EE"));
    QVERIFY_THROWS_EXCEPTION(Error, panel.text("Button_Send1"));
}

// A settings image shown on a plain-value panel gives the window's texts, and
// packs back to the same record.
void TestFieldTables::recordPackedWithoutAWindow()
{
    ValuePanel panel;
    panel.setText("Edit_Dtyme_Ch2", "2.5");
    panel.setItemIndex("ComboBox_Relay_Ch2", 1);
    ChannelRecord record{};
    PackChannel(panel, 1, record);
    QCOMPARE(codec::getFloat(record, 48), 2.5f);
    QCOMPARE(record[44], quint8(1));
    QCOMPARE(record[92], RecordMarker);

    SettingsImage image{};
    std::copy(record.begin(), record.end(), image.begin() + std::ptrdiff_t(channelOffset(3)));
    ValuePanel shown;
    showImage(shown, image);
    QCOMPARE(shown.text("Edit_Dtyme_Ch3"), QStringLiteral("2.5"));
    QCOMPARE(shown.text("ComboBox_Relay_Ch3"), QStringLiteral("NDE"));
    QCOMPARE(shown.text("Edit_Name_Ch3"), QStringLiteral("Test ch2"));
    ChannelRecord again{};
    PackChannel(shown, 2, again);
    QCOMPARE(again, record);
}

QTEST_MAIN(TestFieldTables)
#include "tst_field_tables.moc"
