/*
 * Checks that differingFields names exactly the settings whose bytes differ between the record a
 * start-up panel sends and the one a module holds. packed() builds the sent record, and a test
 * then either alters one byte of a copy or reads a record back out of a SettingsImage through
 * sectionIn. keysOf turns the reported fields into setting keys, so a failed comparison shows
 * names. The tests share no state, because each packs its records afresh.
 */
#include "error.h"
#include "fake_panel.h"
#include "packing.h"
#include "record_compare.h"
#include "records.h"

#include <QTest>

#include <algorithm>

using namespace korva;

// QTest::addColumn and QFETCH carry a Section through Qt's meta-type system. The macro specialises
// a global template, so it stands outside the namespaces.
Q_DECLARE_METATYPE(korva::Section)

namespace {

// What the window sends for a section right after start-up, with the serial
// number edit unlocked.
QByteArray packed(Section section)
{
    FakePanel panel;
    panel.setEnabled(kSerialNumberId, true);
    // Copies the bytes, so the returned array outlives the local record. size() serves as the byte
    // count, which holds only for records of one-byte elements.
    auto asBytes = [](const auto &record) {
        return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    };
    switch (section) {
    case Section::Aux: {
        // Zeroed first, as the other two records are, so that a byte the packing leaves alone
        // compares as zero and not as whatever was on the stack.
        AuxRecord aux{};
        PackAux(panel, aux);
        return asBytes(aux);
    }
    case Section::System: {
        SystemRecord system{};
        PackSystem(panel, system);
        return asBytes(system);
    }
    // A section other than Aux and System is packed as a channel, with its enum value as the
    // channel number. A new section that is not a channel needs a case of its own.
    default: {
        ChannelRecord channel{};
        PackChannel(panel, int(section), channel);
        return asBytes(channel);
    }
    }
}

// Keeps the order and any duplicates of the fields, so comparing the result with an expected list
// checks both.
QStringList keysOf(const QList<FieldId> &fields)
{
    QStringList keys;
    for (const FieldId field : fields)
        keys << settingLine(field).key;
    return keys;
}

// Only a view: the array must outlive it. A temporary, as in span(packed(section)), lasts until
// the end of the full expression, which covers the call it is passed to.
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
        QTest::addColumn<QStringList>("keys");

        // Writes the value the byte is expected to hold already: the start-up name of channel 1
        // has to begin with T for this row to pass.
        QTest::newRow("unchanged") << Section::Channel1 << 0 << int('T') << QStringList{};
        QTest::newRow("name") << Section::Channel3 << 2 << int('X') << QStringList{"ch3.point_name"};
        // Offset 9 lies behind the zero that ends the name, where a difference does not count. In
        // the next row the zero itself lands inside the name, at offset 4, and cuts it short,
        // which does count.
        QTest::newRow("name, tail after its zero") << Section::Channel1 << 9 << 0x41 << QStringList{};
        QTest::newRow("name made shorter") << Section::Channel4 << 4 << 0 << QStringList{"ch4.point_name"};
        // One differing byte is enough to report a field of several bytes, even when it is the
        // last.
        QTest::newRow("alarm delay, last byte") << Section::Channel2 << 51 << 0x3F << QStringList{"ch2.alarm_delay"};
        QTest::newRow("D2 (second danger level)") << Section::Channel1 << 24 << 0x01 << QStringList{"ch1.danger2"};
        QTest::newRow("A1 (first alert level)") << Section::Channel1 << 35 << 0x41 << QStringList{"ch1.alert1"};
        QTest::newRow("sensitivity") << Section::Channel2 << 56 << 0 << QStringList{"ch2.sensitivity"};
        QTest::newRow("current min") << Section::Channel2 << 83 << 0 << QStringList{"ch2.current_min"};
        QTest::newRow("alert type") << Section::Channel3 << 46 << 2 << QStringList{"ch3.alert_operating_type"};
        QTest::newRow("temp sync flag") << Section::Channel4 << 16 << 1 << QStringList{"ch4.temperature_sync"};
        // Reserved bytes, the zero word and the markers belong to no control, so a difference
        // there must give an empty list.
        QTest::newRow("reserved byte 12") << Section::Channel1 << 12 << 0x55 << QStringList{};
        QTest::newRow("reserved byte 47") << Section::Channel1 << 47 << 0x55 << QStringList{};
        QTest::newRow("zero word") << Section::Channel2 << 65 << 0x12 << QStringList{};
        QTest::newRow("channel marker") << Section::Channel1 << 92 << 0x00 << QStringList{};
        // Offsets count from the start of the section's own record, not from the start of the
        // image.
        QTest::newRow("aux low speed 1") << Section::Aux << 4 << 0x01 << QStringList{"aux.speed_low1"};
        QTest::newRow("aux high speed 3") << Section::Aux << 27 << 0x00 << QStringList{"aux.speed_high3"};
        QTest::newRow("aux rpm count") << Section::Aux << 0 << 8 << QStringList{"aux.speed_count"};
        QTest::newRow("aux rpm used") << Section::Aux << 36 << 1 << QStringList{"aux.speed_used"};
        QTest::newRow("aux temp used") << Section::Aux << 37 << 1 << QStringList{"aux.temperature_used"};
        QTest::newRow("aux reserved") << Section::Aux << 35 << 0x77 << QStringList{};
        QTest::newRow("aux marker") << Section::Aux << 39 << 0x00 << QStringList{};
        QTest::newRow("system serial number") << Section::System << 7 << int('9') << QStringList{"system.serial_number"};
        QTest::newRow("system slave number") << Section::System << 10 << 2 << QStringList{"system.slave_number"};
        QTest::newRow("system parity") << Section::System << 14 << 2 << QStringList{"system.modbus_parity"};
        QTest::newRow("system reserved") << Section::System << 20 << 0x10 << QStringList{};
    }

    void oneByteChanged()
    {
        QFETCH(Section, section);
        QFETCH(int, offset);
        QFETCH(int, value);
        QFETCH(QStringList, keys);

        const QByteArray sent = packed(section);
        QByteArray held = sent;
        // Writing through the index detaches the copy, so sent keeps its bytes. In the row "name",
        // byte 2 of channel 3 becomes X in held alone, and ch3.point_name is reported.
        held[offset] = char(value);
        QCOMPARE(keysOf(differingFields(section, span(sent), span(held))), keys);
    }

    // A record read back from a module image: the section's record is found
    // at its place in the image, and every field of a changed section shows.
    void sectionsOfAnImage()
    {
        SettingsImage image{};
        for (const Section section : kSections) {
            const QByteArray record = packed(section);
            // sectionIn gives a read-only view into the image; the distance of its start from
            // image.data() is the offset at which to write.
            const std::span<const quint8> place = sectionIn(image, section);
            std::copy(record.begin(), record.end(), image.begin() + (place.data() - image.data()));
        }
        // Compared only after every section has been written, so a section that overran another's
        // place would show here.
        for (const Section section : kSections)
            QCOMPARE(differingFields(section, span(packed(section)), sectionIn(image, section)), QList<FieldId>{});

        // A module that kept nothing of channel 2: every one of its 24 controls
        // whose start-up value is not all zero bytes.
        const SettingsImage empty{};
        const QStringList channel2 = keysOf(differingFields(Section::Channel2, span(packed(Section::Channel2)),
                                                              sectionIn(empty, Section::Channel2)));
        // The list is compared in order, so the fields must also be reported in this sequence.
        QCOMPARE(channel2, (QStringList{"ch2.point_name", "ch2.danger1", "ch2.alert1", "ch2.danger2",
                                        "ch2.alert2", "ch2.danger3", "ch2.alert3", "ch2.full_scale",
                                        "ch2.sensitivity", "ch2.display_max", "ch2.current_max", "ch2.current_min"}));
    }

    void sizesMustMatch()
    {
        const QByteArray aux = packed(Section::Aux);
        const QByteArray channel = packed(Section::Channel1);
        // Here the sent record has the wrong size for the section, in the next call the held one.
        // Either must throw and not be compared over the shorter length.
        QVERIFY_THROWS_EXCEPTION(Error, differingFields(Section::Channel1, span(aux), span(channel)));
        QVERIFY_THROWS_EXCEPTION(Error, differingFields(Section::Aux, span(aux), span(channel)));
    }
};

// No application object is created, so nothing in these tests may need an event loop or a widget.
QTEST_APPLESS_MAIN(TestRecordCompare)
#include "tst_record_compare.moc"
