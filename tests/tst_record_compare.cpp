#include "error.h"
#include "fake_panel.h"
#include "packing.h"
#include "record_compare.h"
#include "records.h"

#include <QTest>

#include <algorithm>

using namespace korva;

Q_DECLARE_METATYPE(korva::Section)

namespace {

// What the window sends for a section right after start-up, with the serial
// number edit unlocked.
QByteArray packed(Section section)
{
    FakePanel panel;
    panel.setEnabled(QStringLiteral("Edit_Serial_Nu_Ch1"), true);
    auto asBytes = [](const auto &record) {
        return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    };
    switch (section) {
    case Section::Aux: {
        AuxRecord aux{};
        PackAux(panel, aux);
        return asBytes(aux);
    }
    case Section::System: {
        SystemRecord system{};
        PackSystem(panel, system);
        return asBytes(system);
    }
    default: {
        ChannelRecord channel{};
        PackChannel(panel, int(section), channel);
        return asBytes(channel);
    }
    }
}

std::span<const quint8> span(const QByteArray &bytes)
{
    return {reinterpret_cast<const quint8 *>(bytes.constData()), std::size_t(bytes.size())};
}

} // namespace

class TestRecordCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One byte of the record as the module holds it is changed; the controls
    // reported are exactly those whose field holds that byte.
    void oneByteChanged_data()
    {
        QTest::addColumn<Section>("section");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("controls");

        QTest::newRow("unchanged") << Section::Channel1 << 0 << int('T') << QStringList{};
        QTest::newRow("name") << Section::Channel3 << 2 << int('X') << QStringList{"Edit_Name_Ch3"};
        QTest::newRow("name, tail after its zero") << Section::Channel1 << 9 << 0x41 << QStringList{};
        QTest::newRow("name made shorter") << Section::Channel4 << 4 << 0 << QStringList{"Edit_Name_Ch4"};
        QTest::newRow("alarm delay, last byte") << Section::Channel2 << 51 << 0x3F << QStringList{"Edit_Dtyme_Ch2"};
        QTest::newRow("D2 (second danger level)") << Section::Channel1 << 24 << 0x01 << QStringList{"Edit_Damger1_Ch1"};
        QTest::newRow("A1 (first alert level)") << Section::Channel1 << 35 << 0x41 << QStringList{"Edit_Alert_Ch1"};
        QTest::newRow("sensitivity") << Section::Channel2 << 56 << 0 << QStringList{"Edit_Min_Ch2"};
        QTest::newRow("current min") << Section::Channel2 << 83 << 0 << QStringList{"Edit_Curr_Min_Ch2"};
        QTest::newRow("alert type") << Section::Channel3 << 46 << 2 << QStringList{"ComboBox_Ttype_Ch3"};
        QTest::newRow("temp sync flag") << Section::Channel4 << 16 << 1 << QStringList{"CheckBox_ST_Ch4"};
        QTest::newRow("reserved byte 12") << Section::Channel1 << 12 << 0x55 << QStringList{};
        QTest::newRow("reserved byte 47") << Section::Channel1 << 47 << 0x55 << QStringList{};
        QTest::newRow("zero word") << Section::Channel2 << 65 << 0x12 << QStringList{};
        QTest::newRow("channel marker") << Section::Channel1 << 92 << 0x00 << QStringList{};
        QTest::newRow("aux low speed 1") << Section::Aux << 4 << 0x01 << QStringList{"Edit_Speed_L1"};
        QTest::newRow("aux high speed 3") << Section::Aux << 27 << 0x00 << QStringList{"Edit_Speed_H3"};
        QTest::newRow("aux rpm count") << Section::Aux << 0 << 8 << QStringList{"ComboBox_Cnt_Rpm"};
        QTest::newRow("aux rpm used") << Section::Aux << 36 << 1 << QStringList{"ComboBox_Used_Rpm"};
        QTest::newRow("aux temp used") << Section::Aux << 37 << 1 << QStringList{"ComboBox_Used_Temp"};
        QTest::newRow("aux reserved") << Section::Aux << 35 << 0x77 << QStringList{};
        QTest::newRow("aux marker") << Section::Aux << 39 << 0x00 << QStringList{};
        QTest::newRow("system serial number") << Section::System << 7 << int('9') << QStringList{"Edit_Serial_Nu_Ch1"};
        QTest::newRow("system slave number") << Section::System << 10 << 2 << QStringList{"Edit_Node1"};
        QTest::newRow("system parity") << Section::System << 14 << 2 << QStringList{"ComboBox_Com_Parity_S1"};
        QTest::newRow("system reserved") << Section::System << 20 << 0x10 << QStringList{};
    }

    void oneByteChanged()
    {
        QFETCH(Section, section);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QStringList, controls);

        const QByteArray sent = packed(section);
        QByteArray held = sent;
        held[offset] = char(value);
        QCOMPARE(differingControls(section, span(sent), span(held)), controls);
    }

    // A record read back from a module image: the section's record is found
    // at its place in the image, and every field of a changed section shows.
    void sectionsOfAnImage()
    {
        SettingsImage image{};
        for (const Section section : kSections) {
            const QByteArray record = packed(section);
            const std::span<const quint8> place = sectionIn(image, section);
            std::copy(record.begin(), record.end(), image.begin() + (place.data() - image.data()));
        }
        for (const Section section : kSections)
            QCOMPARE(differingControls(section, span(packed(section)), sectionIn(image, section)), QStringList{});

        // A module that kept nothing of channel 2: every one of its 24 controls
        // whose start-up value is not all zero bytes.
        const SettingsImage empty{};
        const QStringList channel2 = differingControls(Section::Channel2, span(packed(Section::Channel2)),
                                                       sectionIn(empty, Section::Channel2));
        QCOMPARE(channel2, (QStringList{"Edit_Name_Ch2", "Edit_Damger_Ch2", "Edit_Alert_Ch2", "Edit_Damger1_Ch2",
                                        "Edit_Alert1_Ch2", "Edit_Damger2_Ch2", "Edit_Alert2_Ch2", "Edit_Max_Ch2",
                                        "Edit_Min_Ch2", "Edit_Scale_Ch2", "Edit_Curr_Max_Ch2", "Edit_Curr_Min_Ch2"}));
    }

    void sizesMustMatch()
    {
        const QByteArray aux = packed(Section::Aux);
        const QByteArray channel = packed(Section::Channel1);
        QVERIFY_THROWS_EXCEPTION(Error, differingControls(Section::Channel1, span(aux), span(channel)));
        QVERIFY_THROWS_EXCEPTION(Error, differingControls(Section::Aux, span(aux), span(channel)));
    }
};

QTEST_APPLESS_MAIN(TestRecordCompare)
#include "tst_record_compare.moc"
