/*
 * Checks the conversion between the settings panel and the byte records, in both directions. The
 * Pack functions read a fake panel into a channel, aux or system record, and the tests compare
 * bytes at fixed offsets; showImage goes the other way, from a whole settings image to the panel.
 * The records passed in are staging buffers that keep what a pack does not write, so several tests
 * fill them beforehand to see which bytes were touched. The last test joins both directions and
 * expects identical records.
 */
#include "conversions.h"
#include "error.h"
#include "fake_panel.h"
#include "packing.h"
#include "records.h"

#include <QTest>

#include <cstring>

using namespace korva;

namespace {

// "54 65 00*3 41x2" style: hex bytes separated by blanks; "HH*n" repeats a byte.
QByteArray hex(const char *dump)
{
    QByteArray out;
    // simplified() reduces runs of blanks to one, so the double blanks that group the dumps do not
    // produce empty tokens, which would each add a zero byte.
    for (const QByteArray &token : QByteArray(dump).simplified().split(' ')) {
        // For "00*10" the star is at 2, which gives the count 10 and the byte 00. Without a star
        // indexOf returns -1, and the whole token is one byte.
        const qsizetype star = token.indexOf('*');
        const qsizetype count = star < 0 ? 1 : token.mid(star + 1).toInt();
        const char byte = char(token.left(star < 0 ? token.size() : star).toInt(nullptr, 16));
        out.append(QByteArray(count, byte));
    }
    return out;
}

// Copies the record, so the result stays as it was when the same record is packed again.
template <std::size_t N>
QByteArray bytes(const std::array<quint8, N> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(N));
}

// There is no bounds check: offset plus the size of data must not exceed N. No terminating zero is
// added either, so a caller that wants one puts it into data.
template <std::size_t N>
void putBytes(std::array<quint8, N> &record, std::size_t offset, const QByteArray &data)
{
    std::memcpy(record.data() + offset, data.constData(), std::size_t(data.size()));
}

} // namespace

class TestPacking : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Packs the panel's initial texts into zeroed records and pins the full layout: 96 bytes per
    // channel, 40 for aux, 36 for the system. The AA marker sits at 92, 39 and 32. Comparing the
    // hex form makes a failure readable byte by byte.
    void startupRecords()
    {
        FakePanel panel;
        ChannelRecord channel{};
        PackChannel(panel, 0, channel);
        QCOMPARE(bytes(channel).toHex(' '),
                 hex("54 65 73 74 20 63 68 31 00 00  00*10"
                     "  00 00 00 41 00 00 00 41 00 00 00 41  00 00 A0 40 00 00 A0 40 00 00 A0 40"
                     "  00*4  00*4  00*4  CD CC CC 3D  00 00 C8 41  00*4  00 00 70 41  00*4"
                     "  00 00 A0 41  00 00 80 40  00*8  AA 00 00 00")
                     .toHex(' '));

        AuxRecord aux{};
        PackAux(panel, aux);
        QCOMPARE(bytes(aux).toHex(' '),
                 hex("01 00 00 00  00 00 A0 40 00 00 A0 40 00 00 A0 40  00 00 20 41 00 00 20 41 00 00 20 41"
                     "  00 00 C8 42  00 00 00 00  00 00 01 AA")
                     .toHex(' '));

        SystemRecord system{};
        PackSystem(panel, system);
        QCOMPARE(bytes(system).toHex(' '), hex("00*10 01 00*21 AA 00 00 00").toHex(' '));
    }

    // Both channels go through the same staging record. "AB" and its zero replace three bytes of
    // "Test ch1", and the remaining "t ch1" stays behind the zero. A reader that stops at the zero
    // does not notice it.
    void shorterNameKeepsTheTailOfTheEarlierOne()
    {
        FakePanel panel;
        panel.setText(setting("ch2.point_name"), "AB");
        ChannelRecord staging{};
        PackChannel(panel, 0, staging);
        PackChannel(panel, 1, staging);
        QCOMPARE(bytes(staging).left(10), hex("41 42 00 74 20 63 68 31 00 00"));
        QCOMPARE(codec::getText(staging, 0), QByteArray("AB"));
    }

    void longTextIsCutToNineBytes()
    {
        FakePanel panel;
        panel.setText(setting("ch1.point_name"), "ABCDEFGHIJKLMNOP");
        ChannelRecord staging{};
        // The fill shows that the terminating zero at byte 9 is really written. Byte 10 already
        // belongs to the next field, which packs as zero here.
        staging.fill(0x5A);
        PackChannel(panel, 0, staging);
        QCOMPARE(bytes(staging).left(11), QByteArray("ABCDEFGHI") + hex("00 00"));
    }

    // Bytes above 0x7F must survive the way through the panel's text one for one, without passing
    // through a character encoding that could change or widen them.
    void textBytesTravelUnconverted()
    {
        FakePanel panel;
        const QByteArray raw = hex("80 A9 C4 FF 20 E9");
        panel.setText(setting("ch4.point_name"), bytesToText(raw));
        ChannelRecord staging{};
        PackChannel(panel, 3, staging);
        QCOMPARE(codec::getText(staging, 0), raw);
    }

    // The minimum must lie within -100 to 100, limits included. Anything outside is packed as 0,
    // and the edit is rewritten to match.
    void currentMinClamp_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("packed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("150") << "150" << 0.0f << "0";
        QTest::newRow("-100") << "-100" << -100.0f << "-100";
        QTest::newRow("100") << "100" << 100.0f << "100";
        QTest::newRow("-100.5") << "-100.5" << 0.0f << "0";
        // The limit applies to the value after rounding to float. Near 100 floats are about
        // 0.0000076 apart, so 100.000001 becomes exactly 100 and passes with its text untouched,
        // while 100.00001 becomes the next float above and is reset to 0.
        QTest::newRow("100.000001 rounds to 100") << "100.000001" << 100.0f << "100.000001";
        QTest::newRow("100.00001 does not") << "100.00001" << 0.0f << "0";
    }

    void currentMinClamp()
    {
        QFETCH(QString, typed);
        QFETCH(float, packed);
        QFETCH(QString, shown);
        FakePanel panel;
        panel.setText(setting("ch3.current_min"), typed);
        // The maximum gets the same text and is expected back unchanged, which shows that the
        // clamp belongs to the minimum alone. In the record the maximum is at 76 and the minimum
        // at 80.
        panel.setText(setting("ch3.current_max"), typed); // no bound on the maximum
        ChannelRecord staging{};
        PackChannel(panel, 2, staging);
        QCOMPARE(codec::getFloat(staging, 80), packed);
        QCOMPARE(panel.text(setting("ch3.current_min")), shown);
        QCOMPARE(codec::getFloat(staging, 76), static_cast<float>(StrToFloat(typed)));
        QCOMPARE(panel.text(setting("ch3.current_max")), typed);
    }

    // No range check here either: 300 is 256 + 44 and leaves 44, -1 leaves 255. A leading $ marks
    // a hexadecimal number, so $80 is 128.
    void slaveNumberKeepsItsLowByte_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("packed");
        QTest::newRow("300") << "300" << 44;
        QTest::newRow("-1") << "-1" << 255;
        QTest::newRow("hex") << "$80" << 128;
    }

    void slaveNumberKeepsItsLowByte()
    {
        QFETCH(QString, typed);
        QFETCH(int, packed);
        FakePanel panel;
        panel.setText(setting("system.slave_number"), typed);
        SystemRecord staging{};
        PackSystem(panel, staging);
        QCOMPARE(int(staging[10]), packed);
    }

    // A disabled edit, which is how the panel starts, clears just the first byte. That makes the
    // text empty while the old characters stay behind it.
    void serialNumberFollowsTheEditsEnabledState()
    {
        FakePanel panel;
        SystemRecord staging{};
        putBytes(staging, 0, QByteArray("ABCDEFGHI") + '\0');
        PackSystem(panel, staging);
        QCOMPARE(bytes(staging).left(10), QByteArray(1, '\0') + "BCDEFGHI" + '\0');

        panel.setEnabled(setting("system.serial_number"), true);
        PackSystem(panel, staging);
        QCOMPARE(bytes(staging).left(10), QByteArray("20200601") + QByteArray(2, '\0'));
    }

    void modbusSelectionsArePacked()
    {
        FakePanel panel;
        panel.setItemIndex(setting("system.modbus_baud"), 3);
        panel.setItemIndex(setting("system.modbus_data_bits"), 1);
        panel.setItemIndex(setting("system.modbus_stop_bits"), 2);
        panel.type(setting("system.modbus_parity"), "MARK");
        SystemRecord staging{};
        PackSystem(panel, staging);
        // The selections are stored as plain indexes at 11 to 14, in the order baud, data bits,
        // stop bits, parity. Typed text selects no list entry, so the parity index is -1 and packs
        // as FF.
        QCOMPARE(bytes(staging).mid(11, 4), hex("03 01 02 FF"));
    }

    // Typing leaves the selector at index -1. The relay type stores the index itself and gets FF,
    // whereas the two counts store the index plus one and get 0. The typed "9" is not used as a
    // number.
    void typedSelectorsPackAsNoSelection()
    {
        FakePanel panel;
        panel.type(setting("ch1.relay_type"), "NX");
        panel.type(setting("aux.speed_count"), "9");
        panel.type(setting("aux.event_count"), "");
        ChannelRecord channel{};
        PackChannel(panel, 0, channel);
        QCOMPARE(int(channel[44]), 0xFF);
        AuxRecord aux{};
        PackAux(panel, aux);
        QCOMPARE(int(aux[0]), 0x00);
        QCOMPARE(int(aux[38]), 0x00);
    }

    // A field that does not convert stops the packing there: earlier fields are
    // written, that one and every later one keep their bytes, nothing is clamped.
    void failingFieldStopsThePacking()
    {
        FakePanel panel;
        panel.setText(setting("ch2.alarm_delay"), "1.5s");
        // Out of range on purpose: if packing got as far as the clamp, this text would be changed
        // to 0.
        panel.setText(setting("ch2.current_min"), "500");
        ChannelRecord staging{};
        staging.fill(0x5A);
        try {
            PackChannel(panel, 1, staging);
            QFAIL("no error raised");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("'1.5s' is not a valid floating point value"));
        }
        QCOMPARE(panel.text(setting("ch2.current_min")), QStringLiteral("500"));

        ChannelRecord fresh{};
        fresh.fill(0x5A);
        // With the delay repaired, the same panel packs completely. That gives a reference for the
        // bytes the failed attempt had already written.
        panel.setText(setting("ch2.alarm_delay"), "0.0");
        PackChannel(panel, 1, fresh);

        // Written: PointName .. DangerOpType (bytes 0..45 except the reserved ones).
        QCOMPARE(bytes(staging).left(17), bytes(fresh).left(17));
        // Skips the reserved bytes 17 to 19 and compares 20 up to 45, since 20 + 26 = 46.
        QCOMPARE(bytes(staging).mid(20, 26), bytes(fresh).mid(20, 26));
        // Kept: reserved bytes, AlertOpType (46), DangerDelay (48..) and all after, the marker.
        QCOMPARE(bytes(staging).mid(17, 3), hex("5A 5A 5A"));
        QCOMPARE(bytes(staging).mid(46), QByteArray(96 - 46, char(0x5A)));
    }

    // An empty edit is an error and is not taken as zero.
    void emptyNumberFails()
    {
        FakePanel panel;
        panel.setText(setting("aux.speed_low2"), "");
        AuxRecord aux{};
        QVERIFY_THROWS_EXCEPTION(Error, PackAux(panel, aux));
        QCOMPARE(int(aux[39]), 0); // never packed to the end: no marker yet
    }

    void displayOfOutOfRangeBytes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        // Offsets into the whole image. The system record takes the first 36 bytes, so channel 1
        // starts at 36, and after four channels of 96 bytes aux starts at 36 + 384 = 420.
        const int ch1 = 36, aux = 420;
        QTest::newRow("relay 0") << ch1 + 44 << 0 << "ch1.relay_type" << 0;
        QTest::newRow("relay 1") << ch1 + 44 << 1 << "ch1.relay_type" << 1;
        QTest::newRow("relay 2 past the list") << ch1 + 44 << 2 << "ch1.relay_type" << -1;
        QTest::newRow("relay FF") << ch1 + 44 << 0xFF << "ch1.relay_type" << -1;
        QTest::newRow("unit 128") << ch1 + 13 << 128 << "ch1.unit" << -1;
        QTest::newRow("unit 6") << ch1 + 13 << 6 << "ch1.unit" << 6;
        // Counts are shown as the byte minus one, the reverse of packing: 8 selects index 7, the
        // last entry. 0 would give -1 and 9 would go past the list, so both show no selection.
        QTest::newRow("rpm count 0") << aux + 0 << 0 << "aux.speed_count" << -1;
        QTest::newRow("rpm count 8") << aux + 0 << 8 << "aux.speed_count" << 7;
        QTest::newRow("rpm count 9") << aux + 0 << 9 << "aux.speed_count" << -1;
        QTest::newRow("event count FF") << aux + 38 << 0xFF << "aux.event_count" << -1;
        QTest::newRow("modbus parity 2") << 14 << 2 << "system.modbus_parity" << 2;
        QTest::newRow("modbus parity 3") << 14 << 3 << "system.modbus_parity" << -1;
    }

    void displayOfOutOfRangeBytes()
    {
        QFETCH(int, offset);
        QFETCH(int, byte);
        QFETCH(QString, key);
        QFETCH(int, index);
        FakePanel panel;
        SettingsImage image{};
        image[std::size_t(offset)] = quint8(byte);
        showImage(panel, image);
        QCOMPARE(panel.itemIndex(setting(key)), index);
        // Without a selection the text has to be cleared too, or the panel would go on showing its
        // initial text for a byte that means something else.
        if (index < 0)
            QCOMPARE(panel.text(setting(key)), QString());
    }

    void displayOfValues()
    {
        FakePanel panel;
        panel.setEnabled(setting("system.serial_number"), true);
        SettingsImage image{};
        const std::size_t ch2 = channelOffset(2);
        putBytes(image, ch2, "ABCDEFGHIJ"); // no terminating zero: ten characters, no more
        // Sits right behind the ten bytes of the name, so a reader that looks for a zero beyond
        // the field would show it.
        image[ch2 + 10] = 'Z';
        // Values are shown with one decimal, so 0.04 turns into 0.0 and 0.06 into 0.1.
        codec::putFloat(image, ch2 + 20, 0.04f);
        codec::putFloat(image, ch2 + 32, 0.06f);
        codec::putFloat(image, ch2 + 56, -38.0f);
        image[ch2 + 15] = 7; // any non-zero flag is ticked
        image[10] = 200;
        // Ten bytes in which the text ends at the zero; what follows it must not be displayed.
        putBytes(image, 0, QByteArray("SN-77") + '\0' + "junk");
        codec::putFloat(image, kAuxOffset + 28, 120.0f);
        image[kAuxOffset + 33] = 1;

        showImage(panel, image);
        QCOMPARE(panel.text(setting("ch2.point_name")), QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(panel.text(setting("ch2.danger1")), QStringLiteral("0.0"));
        QCOMPARE(panel.text(setting("ch2.alert1")), QStringLiteral("0.1"));
        QCOMPARE(panel.text(setting("ch2.sensitivity")), QStringLiteral("-38.0"));
        QVERIFY(panel.isChecked(setting("ch2.speed_sync")));
        QVERIFY(!panel.isChecked(setting("ch2.temperature_sync")));
        QCOMPARE(panel.text(setting("system.slave_number")), QStringLiteral("200"));
        QCOMPARE(panel.text(setting("system.serial_number")), QStringLiteral("SN-77"));
        // showImage fills the serial number but leaves its enabled state as it was set above.
        QVERIFY(panel.isEnabled(setting("system.serial_number")));
        QCOMPARE(panel.text(setting("aux.temperature_alert")), QStringLiteral("120.0"));
        QVERIFY(panel.isChecked(setting("aux.speed_type")));
        QVERIFY(!panel.isChecked(setting("aux.temperature_type")));

        // Finer values do not survive a display and a send.
        ChannelRecord staging{};
        // Packs from the displayed texts, so what comes back is the rounded value and not the one
        // in the image: 0.06 returns as 0.1.
        PackChannel(panel, 1, staging);
        QCOMPARE(codec::getFloat(staging, 20), 0.0f);
        QCOMPARE(codec::getFloat(staging, 32), 0.1f);
    }

    void trailingImageBytesAreIgnored()
    {
        SettingsImage image{};
        codec::putFloat(image, channelOffset(4) + 60, 12.5f);
        FakePanel a, b;
        showImage(a, image);
        // Aux ends at 420 + 40 = 460, so these four bytes belong to no record. The panels are
        // compared over the fields of the settings file, by text, index and tick.
        image[460] = image[461] = image[462] = image[463] = 0xEE;
        showImage(b, image);
        for (const SettingsFileLine &line : settingsFileLines()) {
            QCOMPARE(b.at(line.id).text, a.at(line.id).text);
            QCOMPARE(b.at(line.id).index, a.at(line.id).index);
            QCOMPARE(b.at(line.id).checked, a.at(line.id).checked);
        }
    }

    // An image whose values the window can show exactly packs back into the
    // same bytes, field for field.
    void displayThenPackGivesTheSameRecords()
    {
        SettingsImage image{};
        for (std::size_t channel = 1; channel <= 4; ++channel) {
            ChannelRecord record{};
            FakePanel source;
            const QString N = QString::number(channel);
            const QString ch = "ch" + N + ".";
            source.setText(setting(ch + "point_name"), "Pump " + N);
            // Name and unit differ from channel to channel, so records stored or shown under the
            // wrong channel would not match.
            source.setItemIndex(setting(ch + "unit"), int(channel) + 1);
            source.setItemIndex(setting(ch + "alert_operating_type"), 2);
            source.setChecked(setting(ch + "temperature_sync"), true);
            source.setText(setting(ch + "alert3"), "-2.5");
            // One decimal and inside the limits, so neither the display nor the clamp alters it.
            source.setText(setting(ch + "current_min"), "-99.9");
            PackChannel(source, int(channel) - 1, record);
            putBytes(image, channelOffset(channel), bytes(record));
        }
        AuxRecord aux{};
        FakePanel source;
        source.setItemIndex(setting("aux.speed_count"), 5);
        source.setItemIndex(setting("aux.temperature_used"), 1);
        source.setText(setting("aux.speed_high3"), "1234.5");
        PackAux(source, aux);
        putBytes(image, kAuxOffset, bytes(aux));
        SystemRecord system{};
        // A disabled serial edit would pack as an empty text. The panel that shows the image needs
        // the same setting below, because showing does not enable the edit.
        source.setEnabled(setting("system.serial_number"), true);
        // Nine characters, which together with the terminating zero fill the ten bytes exactly.
        source.setText(setting("system.serial_number"), "K410-0042");
        source.setText(setting("system.slave_number"), "17");
        source.setItemIndex(setting("system.modbus_stop_bits"), 3);
        PackSystem(source, system);
        putBytes(image, kSystemOffset, bytes(system));

        FakePanel shown;
        shown.setEnabled(setting("system.serial_number"), true);
        showImage(shown, image);
        for (std::size_t channel = 1; channel <= 4; ++channel) {
            // Starts from zero like the source record. Reserved bytes are not written by packing,
            // so the comparison of the full 96 bytes holds only if both records began alike.
            ChannelRecord again{};
            PackChannel(shown, int(channel) - 1, again);
            QCOMPARE(bytes(again), QByteArray(reinterpret_cast<const char *>(image.data() + channelOffset(channel)), 96));
        }
        AuxRecord auxAgain{};
        PackAux(shown, auxAgain);
        QCOMPARE(bytes(auxAgain), bytes(aux));
        SystemRecord systemAgain{};
        PackSystem(shown, systemAgain);
        QCOMPARE(bytes(systemAgain), bytes(system));
    }
};

// Runs without an application object, since nothing here waits for events.
QTEST_APPLESS_MAIN(TestPacking)
#include "tst_packing.moc"
