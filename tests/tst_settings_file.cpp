/*
 * Checks how settings are written to and read from a text file of 125 lines. settingsFileBytes
 * turns a panel into bytes and saveSettingsFile puts them on disk; openSettingsFile reads a path,
 * while applySettingsFile takes bytes already in memory, which lets the parsing tests do without a
 * disk. Those tests change every control of a panel, alter its bytes, apply them to a default
 * panel and expect the source's values up to the last line applied and defaults after it. Tests
 * that touch the disk make a fresh temporary directory, so they do not depend on each other.
 */
#include "error.h"
#include "field_error.h"
#include "fake_panel.h"
#include "settings_file.h"
#include "settings_file_layout.h"
#include "unit_presets.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using korva::ControlKind;
using Control = FakePanel::Control;

namespace {

// The last line gets its CR LF as well, since a line counts only once its LF is there.
QByteArray crlfLines(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// A file that cannot be opened gives the same empty result as an empty file; the test of the
// read-only folder relies on this when no file is there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The test macros return from this helper only: a failed write marks the test as failed, but the
// caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a settings file can carry of a control: a text field's text, a
// selector's item index, a check box's state.
bool sameStoredValue(const Control &a, const Control &b)
{
    // Only the member that belongs to the kind counts; a selector's shown text or a text field's
    // index may differ unnoticed.
    switch (a.kind) {
    case Control::Edit: return a.text == b.text;
    case Control::Selector: return a.index == b.index;
    case Control::Check: return a.checked == b.checked;
    }
    // Reached only with a value outside the three kinds, which then counts as a difference.
    return false;
}

// Compares every control of two panels: stored values, and the enabled state
// and background that no file ever touches.
void verifySamePanel(const FakePanel &actual, const FakePanel &expected)
{
    // The loop below walks the file's lines, so a surplus control without a line would go unseen
    // if the sizes were not compared first.
    QCOMPARE(actual.controls.size(), expected.controls.size());
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        const Control &a = actual.at(line.id);
        const Control &e = expected.at(line.id);
        QVERIFY2(sameStoredValue(a, e),
                 qPrintable(QStringLiteral("%1: '%2' (%3, %4), expected '%5' (%6, %7)")
                                .arg(line.key, a.text, QString::number(a.index), QString::number(a.checked), e.text,
                                     QString::number(e.index), QString::number(e.checked))));
        QVERIFY2(a.enabled == e.enabled, qPrintable(line.key));
        QVERIFY2(a.background == e.background, qPrintable(line.key));
    }
}

// Sets one control from a value of its own kind: a string for a text field, an
// int for a selector's item index, a bool for a check box.
void setValue(FakePanel &panel, const QString &key, const QVariant &value)
{
    const korva::FieldId name = setting(key);
    // The control decides how the value is read, not the QVariant. A value of the wrong kind is
    // converted silently: a text that is no number would become index 0.
    switch (panel.at(name).kind) {
    case Control::Edit: panel.setText(name, value.toString()); break;
    case Control::Selector: panel.setItemIndex(name, value.toInt()); break;
    case Control::Check: panel.setChecked(name, value.toBool()); break;
    }
}

// Controls not named keep their defaults. QVariantMap is walked by key and not in the order
// written, so an entry must not depend on another being set before it.
FakePanel panelWith(const QVariantMap &values)
{
    FakePanel panel;
    for (auto it = values.begin(); it != values.end(); ++it)
        setValue(panel, it.key(), it.value());
    return panel;
}

// Every control away from its default: texts unique and up to 22 characters,
// each selector on its last item, every check box ticked.
QVariantMap everythingChanged()
{
    QVariantMap values;
    const FakePanel defaults;
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        const Control &c = defaults.at(line.id);
        switch (c.kind) {
        // A text made from the key differs from line to line, so two swapped lines cannot pass.
        // The cut keeps it to 18 + 2 = 20 characters: system.slave_number gives
        // ystem.slave_number~v.
        case Control::Edit: values[line.key] = QString(line.key.right(18) + "~v"); break;
        // The last index is still inside the list; one past it would come back from a file as -1.
        case Control::Selector: values[line.key] = int(c.items.size() - 1); break;
        case Control::Check: values[line.key] = true; break;
        }
    }
    return values;
}

// A panel whose first `lines` file lines come from `source` and the rest are
// the defaults.
FakePanel firstLinesOf(const FakePanel &source, qsizetype lines)
{
    FakePanel expected;
    const auto &layout = korva::settingsFileLines();
    for (qsizetype n = 0; n < lines; ++n) {
        const korva::FieldId field = layout[std::size_t(n)].id;
        // Copies the whole control, with its enabled state and background, because verifySamePanel
        // compares those too.
        expected.at(field) = source.at(field);
    }
    return expected;
}

// Position just after the line end of line `lines` (1-based), 0 for none.
qsizetype afterLine(const QByteArray &bytes, qsizetype lines)
{
    // Goes from line feed to line feed: with two lines of one character and CR LF ends, the answer
    // for 1 is 3. The bytes must hold that many lines: indexOf gives -1 when it finds no more, and
    // the search would start again at 0.
    qsizetype at = 0;
    for (qsizetype n = 0; n < lines; ++n)
        at = bytes.indexOf('\n', at) + 1;
    return at;
}

} // namespace

// A slot ending in _data fills the table for the slot it is named after, which QTest then runs
// once for each row.
class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpDefaultsAreWrittenExactly();
    void linesSitAtTheirPositions_data();
    void linesSitAtTheirPositions();
    void roundTripThroughARealFile_data();
    void roundTripThroughARealFile();
    void lineEndsOfEitherKindReadTheSame_data();
    void lineEndsOfEitherKindReadTheSame();
    void aByteOrderMarkFirstIsSkipped();
    void fileEndingEarlyAppliesItsCompleteLines_data();
    void fileEndingEarlyAppliesItsCompleteLines();
    void endOfFileByteEndsTheReading_data();
    void endOfFileByteEndsTheReading();
    void numberLinesConvertLikeStrToInt_data();
    void numberLinesConvertLikeStrToInt();
    void badNumberLineStopsWithTheConversionError_data();
    void badNumberLineStopsWithTheConversionError();
    void unreadablePathChangesNothing_data();
    void unreadablePathChangesNothing();
    void uncreatablePathWritesNothing_data();
    void uncreatablePathWritesNothing();
    void failingSaveKeepsTheOldFile();
    void textsThatAreNotOneLineAreNotSaved_data();
    void textsThatAreNotOneLineAreNotSaved();
    void everyTextThatIsNotOneLineIsNamed();
    void readOnlyFolderTakesOnlyItsWritableFile_data();
    void readOnlyFolderTakesOnlyItsWritableFile();
    void openingKeepsLockedScaleFieldsLocked();
};

void TestSettingsFile::startUpDefaultsAreWrittenExactly()
{
    const QByteArray bytes = korva::settingsFileBytes(FakePanel());

    QCOMPARE(bytes.count("\r\n"), 125);
    // The same count for LF alone as for CR LF means that no line ends in a bare LF.
    QCOMPARE(bytes.count('\n'), 125);
    QVERIFY(bytes.endsWith("\r\n"));
    // These are the 24 lines of CH1 and the first of CH2, which shows where the next channel
    // begins.
    QVERIFY(bytes.startsWith(crlfLines({"Test ch1", "0", "0", "0", "0", "0", "0", "8.0", "5.0", "8.0", "5.0", "8.0",
                                        "5.0", "0", "0", "0.0", "0", "0.0", "25.0", "0.1", "15.0", "0.0", "20.0",
                                        "4.0", "Test ch2"})));
    // The last 16 lines, 110 to 125: six of SYSTEM from the slave number on, four IP numbers and
    // six MAC bytes.
    QVERIFY(bytes.endsWith(crlfLines({"1", "0", "0", "0", "0", "20200601", "192", "168", "0", "40", "00", "00", "00",
                                      "00", "00", "EE"})));
}

void TestSettingsFile::linesSitAtTheirPositions_data()
{
    QTest::addColumn<int>("line"); // 1-based
    QTest::addColumn<QString>("key");
    // The file format, written out: which setting each of the 125 lines holds.
    const QStringList channelFields = {
        "point_name", "used", "input_type", "speed_sync", "temperature_sync", "unit", "voltage_check", "danger1",
        "alert1", "danger2", "alert2", "danger3", "alert3", "relay_type", "danger_operating_type", "alarm_delay",
        "alert_operating_type", "alert_delay", "full_scale", "sensitivity", "display_max", "display_min",
        "current_max", "current_min"};
    // Spelled out here and not taken from settingsFileLines, so that a reordered layout fails
    // instead of agreeing with itself. The sum is 4 x 24 for the channels, 13 for AUX, 6 for
    // SYSTEM, 4 for IP and 6 for MAC.
    QStringList keys;
    for (int n = 1; n <= 4; ++n) {
        for (const QString &field : channelFields)
            keys << QStringLiteral("ch%1.%2").arg(n).arg(field);
    }
    keys << "aux.temperature_used" << "aux.temperature_type" << "aux.temperature_alert" << "aux.speed_used"
             << "aux.speed_count" << "aux.speed_type" << "aux.speed_high1" << "aux.speed_low1" << "aux.speed_high2"
             << "aux.speed_low2" << "aux.speed_high3" << "aux.speed_low3" << "aux.event_count" << "system.slave_number"
             << "system.modbus_baud" << "system.modbus_data_bits" << "system.modbus_stop_bits" << "system.modbus_parity"
             << "system.serial_number" << "network.ip1" << "network.ip2" << "network.ip3" << "network.ip4"
             << "mac.octet1" << "mac.octet2" << "mac.octet3" << "mac.octet4" << "mac.octet5" << "mac.octet6";
    QCOMPARE(keys.size(), 125);
    for (int line = 1; line <= 125; ++line) {
        const QString &key = keys[line - 1];
        QTest::addRow("line %d %s", line, qPrintable(key)) << line << key;
    }
}

void TestSettingsFile::linesSitAtTheirPositions()
{
    QFETCH(int, line);
    QFETCH(QString, key);
    const korva::FieldId control = setting(key);
    // Only this setting changes, to a value that no line holds at start-up.
    FakePanel panel;
    QByteArray marked;
    switch (panel.at(control).kind) {
    case Control::Edit: panel.setText(control, "marked"); marked = "marked"; break;
    case Control::Selector: panel.setItemIndex(control, -1); marked = "-1"; break;
    case Control::Check: panel.setChecked(control, true); marked = "1"; break;
    }
    // split takes away the LF but leaves the CR, hence the CR put back on the marked line; behind
    // the last LF it adds an empty element. Comparing the full lists also shows that no other line
    // changed.
    QList<QByteArray> expected = korva::settingsFileBytes(FakePanel()).split('\n');
    expected[line - 1] = marked + '\r';
    QCOMPARE(korva::settingsFileBytes(panel).split('\n'), expected);
}

void TestSettingsFile::roundTripThroughARealFile_data()
{
    QTest::addColumn<QVariantMap>("values");
    const QString letters40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    // The 128 characters from U+0080 to U+00FF, so the upper half of the byte range is covered.
    QString high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high += QChar(b);

    QTest::newRow("start-up defaults") << QVariantMap{};
    QTest::newRow("texts of 11, 12 and 40 characters")
        << QVariantMap{{"ch1.point_name", letters40.left(11)},
                       {"ch1.danger1", letters40.left(12)},
                       {"ch4.point_name", letters40},
                       {"aux.temperature_alert", letters40.left(12)},
                       {"system.serial_number", letters40.left(11)},
                       {"network.ip1", letters40.left(12)},
                       {"mac.octet6", letters40}};
    // An empty text still takes up its line; left out, it would move the values after it up by
    // one.
    QTest::newRow("empty texts") << QVariantMap{{"ch1.point_name", ""},   {"ch4.current_min", ""},
                                                {"aux.speed_low3", ""},   {"system.serial_number", ""},
                                                {"network.ip2", ""},    {"mac.octet6", ""}};
    // No selection is stored as -1 and must come back as -1, not as the first item.
    QTest::newRow("no item selected") << QVariantMap{{"ch1.used", -1},      {"ch2.unit", -1},
                                                     {"ch4.alert_operating_type", -1},     {"aux.speed_count", -1},
                                                     {"aux.event_count", -1},         {"system.modbus_parity", -1}};
    QTest::newRow("bytes 0x80 to 0xFF") << QVariantMap{{"ch2.point_name", high},
                                                       {"aux.temperature_alert", QString("100\u00B0C")},
                                                       {"mac.octet1", high.right(7)}};
    // Its bytes are those of the byte order mark that an opened file may
    // begin with.
    QTest::newRow("CH1's name begins with the bytes EF BB BF")
        << QVariantMap{{"ch1.point_name", QString::fromLatin1("\xEF\xBB\xBFPump")}};
    QTest::newRow("blanks and signs kept") << QVariantMap{{"ch3.point_name", "  two  blanks "},
                                                          {"ch2.alert1", "-0.5"},
                                                          {"system.slave_number", "+7"}};
    QTest::newRow("every control changed") << everythingChanged();
}

void TestSettingsFile::roundTripThroughARealFile()
{
    QFETCH(QVariantMap, values);
    const FakePanel source = panelWith(values);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.dat");

    korva::saveSettingsFile(source, path);
    const QByteArray written = readFile(path);
    // Ties the disk to memory: what a save writes is exactly settingsFileBytes, which other tests
    // use in its place.
    QCOMPARE(written, korva::settingsFileBytes(source));

    // Every control starts away from what the file holds, locked where the
    // source is not.
    FakePanel opened = source;
    for (Control &c : opened.controls) {
        c.text += "#";
        // Index 0 becomes 1 and any other becomes 0, so a stored -1 is moved away from as well.
        c.index = c.index == 0 ? 1 : 0;
        c.checked = !c.checked;
        c.enabled = !c.enabled;
        c.background = korva::ControlPanel::Background::ButtonFace;
    }
    // Kept from before the reading, because the expected enabled states and backgrounds are taken
    // from here.
    const FakePanel untouched = opened;
    korva::openSettingsFile(opened, path);

    // Every stored value comes back; enabled states and backgrounds stay.
    FakePanel expected = untouched;
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        Control &c = expected.at(line.id);
        c.text = source.at(line.id).text;
        c.index = source.at(line.id).index;
        c.checked = source.at(line.id).checked;
    }
    verifySamePanel(opened, expected);
    // Writing the opened panel gives the same bytes again, so a file does not drift when it is
    // opened and saved repeatedly.
    QCOMPARE(korva::settingsFileBytes(opened), written);
}

void TestSettingsFile::lineEndsOfEitherKindReadTheSame_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::newRow("LF only") << QByteArray("\r\n") << QByteArray("\n");
    // The extra CR must not become part of a text or spoil a number.
    QTest::newRow("CR CR LF") << QByteArray("\r\n") << QByteArray("\r\r\n");
    QTest::newRow("CR before each value too") << QByteArray("\r\n") << QByteArray("\r\n\r");
}

void TestSettingsFile::lineEndsOfEitherKindReadTheSame()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    const FakePanel source = panelWith(everythingChanged());
    QByteArray bytes = korva::settingsFileBytes(source);
    bytes.replace(from, to);

    FakePanel opened;
    korva::applySettingsFile(opened, bytes);
    verifySamePanel(opened, source);
}

// An editor that saves UTF-8 may put a byte-order mark first: it is no part of
// CH1's name. The window's Open reads the file.
void TestSettingsFile::aByteOrderMarkFirstIsSkipped()
{
    const FakePanel source = panelWith(everythingChanged());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("bom.dat");
    // The mark goes in front of the bytes a save would write. roundTripThroughARealFile has the
    // counterpart: a CH1 name that itself begins with these three bytes must survive.
    writeFile(path, "\xEF\xBB\xBF" + korva::settingsFileBytes(source));
    FakePanel opened;
    korva::openSettingsFile(opened, path);
    verifySamePanel(opened, source);
}

void TestSettingsFile::fileEndingEarlyAppliesItsCompleteLines_data()
{
    QTest::addColumn<int>("completeLines");
    QTest::addColumn<QByteArray>("tail"); // bytes after the last complete line
    QTest::addColumn<int>("appliedLines");
    // A file that ends early is no error: its complete lines are applied and the other controls
    // keep what they had.
    QTest::newRow("empty file") << 0 << QByteArray() << 0;
    QTest::newRow("only a name without LF") << 0 << QByteArray("Tail") << 0;
    QTest::newRow("after CH1") << 24 << QByteArray() << 24;
    QTest::newRow("after line 115") << 115 << QByteArray() << 115;
    QTest::newRow("after line 115, part of 116") << 115 << QByteArray("10") << 115;
    QTest::newRow("after line 119") << 119 << QByteArray() << 119;
    QTest::newRow("last line without LF") << 124 << QByteArray("AB") << 124;
    // A CR does not finish a line; only the LF does.
    QTest::newRow("last line ending in CR only") << 124 << QByteArray("AB\r") << 124;
    QTest::newRow("whole file") << 125 << QByteArray() << 125;
    QTest::newRow("extra lines ignored") << 125 << QByteArray("junk\r\nmore junk\r\n\r\n") << 125;
}

void TestSettingsFile::fileEndingEarlyAppliesItsCompleteLines()
{
    QFETCH(int, completeLines);
    QFETCH(QByteArray, tail);
    QFETCH(int, appliedLines);
    const FakePanel source = panelWith(everythingChanged());
    const QByteArray whole = korva::settingsFileBytes(source);
    // The cut falls right behind a line end, so the tail begins line completeLines + 1.
    const QByteArray bytes = whole.left(afterLine(whole, completeLines)) + tail;

    FakePanel opened;
    korva::applySettingsFile(opened, bytes);
    verifySamePanel(opened, firstLinesOf(source, appliedLines));
}

void TestSettingsFile::endOfFileByteEndsTheReading_data()
{
    QTest::addColumn<int>("line");       // the 0x1A goes into this line (1-based)
    QTest::addColumn<int>("column");     // at this position of it
    QTest::addColumn<int>("appliedLines");
    QTest::newRow("start of line 1") << 1 << 0 << 0;
    QTest::newRow("start of line 50") << 50 << 0 << 49;
    QTest::newRow("inside the text of line 49") << 49 << 3 << 48;
    // Column -1 stands for the place just before the LF: the value is all there, yet the line is
    // still not applied.
    QTest::newRow("before the LF of line 49") << 49 << -1 << 48;
    QTest::newRow("start of line 117") << 117 << 0 << 116;
}

void TestSettingsFile::endOfFileByteEndsTheReading()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, appliedLines);
    const FakePanel source = panelWith(everythingChanged());
    QByteArray bytes = korva::settingsFileBytes(source);
    // afterLine(line - 1) is where the line starts, and afterLine(line) - 1 is its LF; inserting
    // at the LF puts the byte between CR and LF.
    const qsizetype at = column >= 0 ? afterLine(bytes, line - 1) + column : afterLine(bytes, line) - 1;
    bytes.insert(at, '\x1A');

    FakePanel opened;
    korva::applySettingsFile(opened, bytes);
    verifySamePanel(opened, firstLinesOf(source, appliedLines));
}

void TestSettingsFile::numberLinesConvertLikeStrToInt_data()
{
    QTest::addColumn<QByteArray>("usedLine");  // line 2, ComboBox_Used_Ch1 (2 items)
    QTest::addColumn<QByteArray>("checkLine"); // line 4, CheckBox_SS_Ch1
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("checked");
    QTest::newRow("plain") << QByteArray("1") << QByteArray("1") << 1 << true;
    QTest::newRow("leading blanks") << QByteArray("  1") << QByteArray(" 0") << 1 << false;
    // Both forms are read as hexadecimal, 1 and 16. A check box is ticked by a number other than
    // 0, so 16 ticks it and so does the -5 of the next row.
    QTest::newRow("hexadecimal") << QByteArray("$1") << QByteArray("0x10") << 1 << true;
    QTest::newRow("negative") << QByteArray("-1") << QByteArray("-5") << -1 << true;
    // Two items have the indexes 0 and 1, so 2 selects nothing; a number outside the list raises
    // no error.
    QTest::newRow("just past the list") << QByteArray("2") << QByteArray("00") << -1 << false;
    // 256 has to tick the box; cut down to one byte it would be 0 and clear it.
    QTest::newRow("four digits") << QByteArray("1000") << QByteArray("256") << -1 << true;
    QTest::newRow("five digits read on") << QByteArray("10000") << QByteArray("10000") << -1 << true;
}

void TestSettingsFile::numberLinesConvertLikeStrToInt()
{
    QFETCH(QByteArray, usedLine);
    QFETCH(QByteArray, checkLine);
    QFETCH(int, index);
    QFETCH(bool, checked);
    QList<QByteArray> lines = korva::settingsFileBytes(panelWith(everythingChanged())).split('\n');
    lines[1] = usedLine + '\r';
    lines[3] = checkLine + '\r';

    FakePanel opened;
    korva::applySettingsFile(opened, lines.join('\n'));
    QCOMPARE(opened.itemIndex(setting("ch1.used")), index);
    QCOMPARE(opened.isChecked(setting("ch1.speed_sync")), checked);
    // The reading went on to the end.
    QCOMPARE(opened.text(setting("mac.octet6")), everythingChanged().value("mac.octet6").toString());
}

void TestSettingsFile::badNumberLineStopsWithTheConversionError_data()
{
    QTest::addColumn<int>("line"); // 1-based
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("letters for CH1 used") << 2 << QByteArray("abc");
    QTest::newRow("empty CH2 unit") << 30 << QByteArray();
    QTest::newRow("blanks only for CH3 temp sync") << 53 << QByteArray("   ");
    QTest::newRow("decimal for temperature type") << 98 << QByteArray("1.5");
    // Blanks are accepted before a number, as numberLinesConvertLikeStrToInt shows, but not behind
    // it.
    QTest::newRow("trailing blank for parity") << 114 << QByteArray("2 ");
    QTest::newRow("text where CH4 voltage check goes") << 79 << QByteArray("Test ch4 ABCDEFGH");
}

void TestSettingsFile::badNumberLineStopsWithTheConversionError()
{
    QFETCH(int, line);
    QFETCH(QByteArray, value);
    const FakePanel source = panelWith(everythingChanged());
    QList<QByteArray> lines = korva::settingsFileBytes(source).split('\n');
    lines[line - 1] = value + '\r';

    FakePanel opened;
    try {
        korva::applySettingsFile(opened, lines.join('\n'));
        QFAIL("no error raised");
    } catch (const korva::FieldError &error) {
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(value)));
        // The error names the line it stopped at, its setting and its text.
        QCOMPARE(error.line(), line);
        // The error counts lines from 1, the layout from 0.
        QCOMPARE(error.key(), korva::settingsFileLines()[std::size_t(line - 1)].key);
        QCOMPARE(error.text(), QString::fromLatin1(value));
    }
    // The reading is not undone: lines before the bad one stay applied, while the bad one and
    // those after it leave the defaults in place.
    verifySamePanel(opened, firstLinesOf(source, line - 1));
}

void TestSettingsFile::unreadablePathChangesNothing_data()
{
    QTest::addColumn<QString>("name");       // inside a fresh directory
    // A null array means that no file is made, which an empty one would not. The large file is
    // 21846 times 3 bytes, 65538 in all and so 2 past the 65536 of 64 KB.
    QTest::addColumn<QByteArray>("content"); // written there first, unless null
    QTest::addColumn<bool>("pipe");          // made there first as a named pipe
    QTest::addColumn<QString>("why");        // what the message says besides the path
    // An empty reason is contained in any message, so a row without one checks the path alone.
    QTest::newRow("no such file") << "missing.dat" << QByteArray() << false << QString();
    QTest::newRow("no such directory") << "nowhere/settings.dat" << QByteArray() << false << QString();
    QTest::newRow("a directory") << "." << QByteArray() << false << "a folder";
    // A real settings file is 1 to 2 KB of short lines: far more is refused
    // before it is read whole, and a pipe without a writer is never opened.
    QTest::newRow("larger than 64 KB") << "big.dat" << QByteArray("0\r\n").repeated(21846) << false
                                       << "larger than 64 KB";
    QTest::newRow("a line longer than 256 bytes") << "long.dat" << "Pump\r\n" + QByteArray(257, 'x') + "\r\n" << false
                                                  << "line 2 is longer than 256 bytes";
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe") << "pipe.dat" << QByteArray() << true << "a named pipe";
#endif
}

void TestSettingsFile::unreadablePathChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, pipe);
    QFETCH(QString, why);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // cleanPath removes the dot that the row for a directory adds, so the message is searched for
    // the plain path.
    const QString path = QDir::cleanPath(dir.filePath(name));
    if (!content.isNull())
        writeFile(path, content);
#ifdef Q_OS_UNIX
    // The owner may read and write the pipe, so a refusal comes from the kind of file and not from
    // its permissions.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#else
    Q_UNUSED(pipe);
#endif

    FakePanel panel;
    try {
        korva::openSettingsFile(panel, path);
        QFAIL("no error raised");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
        QVERIFY2(error.message().contains(why), qPrintable(error.message()));
    }
    verifySamePanel(panel, FakePanel());
}

void TestSettingsFile::uncreatablePathWritesNothing_data()
{
    QTest::addColumn<QString>("name"); // inside a fresh directory
    QTest::newRow("no such directory") << "nowhere/settings.dat";
    QTest::newRow("a directory") << "sub";
}

void TestSettingsFile::uncreatablePathWritesNothing()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // In the second row this is the target, a path that exists but is a folder. In the first it is
    // merely the one entry the directory may hold afterwards.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString path = dir.filePath(name);

    try {
        korva::saveSettingsFile(FakePanel(), path);
        QFAIL("no error raised");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(path)), qPrintable(error.message()));
    }
    QDir top(dir.path());
    // Hidden entries are listed too, so a temporary file left behind under a dotted name would be
    // found.
    QCOMPARE(top.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"sub"});
    QVERIFY(QDir(dir.filePath("sub")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestSettingsFile::failingSaveKeepsTheOldFile()
{
#ifdef Q_OS_UNIX
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.dat");
    const QByteArray old = korva::settingsFileBytes(panelWith(everythingChanged()));
    writeFile(path, old);

    // The system refuses to let any file grow past 100 bytes, so the write
    // fails part-way, as on a full disk.
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once ignored, it
    // lets the write fail with an error that the save can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so that an ordinary user can raise the
    // limit again afterwards. 100 bytes are too few for a settings file, whose 125 line ends alone
    // take 250.
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    // The outcome is only recorded here, because a failing test macro would return before the
    // limit and the signal handler are put back, and later tests could not write. If the save
    // raises nothing, the message stays empty and the checks below fail.
    try {
        korva::saveSettingsFile(FakePanel(), path);
    } catch (const korva::Error &error) {
        message = error.message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.contains("left as it was"), qPrintable(message));
    QCOMPARE(readFile(path), old);
    // The old file must also be the only entry: a partly written new one may not stay beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"settings.dat"});
#else
    QSKIP("needs a file size limit to make the write fail");
#endif
}

void TestSettingsFile::textsThatAreNotOneLineAreNotSaved_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("told"); // what the message says of the setting
    QTest::addColumn<bool>("fileExists");

    QTest::newRow("line feed in a name") << "ch2.point_name" << "Pump\n3" << "CH2 Point Name holds a line feed" << true;
    QTest::newRow("line feed ending a name") << "ch4.point_name" << "Fan\n" << "CH4 Point Name holds a line feed" << true;
    // The reading drops CRs, so this text would not come back as it was.
    QTest::newRow("carriage return") << "system.slave_number" << "1\r" << "Slave No. holds a carriage return" << true;
    // A 0x1A ends the reading, so a file with this text would lose the line it stands in.
    QTest::newRow("end-of-file byte") << "mac.octet6" << "E\x1A" << "MAC A6 holds byte 0x1A (end of file)" << true;
    QTest::newRow("line end of both kinds") << "aux.temperature_alert" << "1\r\n2"
                                           << "Temperature Alert holds a carriage return and a line feed" << true;
    QTest::newRow("no file yet") << "ch1.point_name" << "\n" << "CH1 Point Name holds a line feed" << false;
}

void TestSettingsFile::textsThatAreNotOneLineAreNotSaved()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, told);
    QFETCH(bool, fileExists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.dat");
    // The old content has every control changed, so a file overwritten from the nearly default
    // panel below could not be mistaken for it.
    const QByteArray old = korva::settingsFileBytes(panelWith(everythingChanged()));
    if (fileExists)
        writeFile(path, old);

    // As after a load whose point name came from the module with such a byte.
    FakePanel panel;
    panel.setText(setting(key), text);
    QString message;
    try {
        korva::saveSettingsFile(panel, path);
    } catch (const korva::Error &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(told), qPrintable(message));
    QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
    QVERIFY2(message.contains("nothing was written"), qPrintable(message));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             fileExists ? QStringList{"settings.dat"} : QStringList{});
    if (fileExists)
        QCOMPARE(readFile(path), old);
}

void TestSettingsFile::everyTextThatIsNotOneLineIsNamed()
{
    FakePanel panel;
    panel.setText(setting("ch3.point_name"), "A\nB");
    // The literal is in two parts because a hex escape takes in the hex digits that follow it;
    // written together, 1A168 would be read as one number.
    panel.setText(setting("network.ip2"), "\x1A" "168");
    // Set after the IP number although its line comes first, 115 before 117, so the order in the
    // message cannot stem from the order of these calls.
    panel.setText(setting("system.serial_number"), "2020\r0601");
    try {
        // The texts are refused while the bytes are being made, before a path is involved, so the
        // expected message names none.
        korva::settingsFileBytes(panel);
        QFAIL("no error raised");
    } catch (const korva::Error &error) {
        // In file order, so that the user finds them top to bottom.
        QCOMPARE(error.message(),
                 QStringLiteral("CH3 Point Name holds a line feed; SN holds a carriage return; "
                                "IP 2 holds byte 0x1A (end of file). A setting's text must be one line"));
    }
    // Once corrected, the same panel saves.
    panel.setText(setting("ch3.point_name"), "AB");
    panel.setText(setting("network.ip2"), "168");
    panel.setText(setting("system.serial_number"), "20200601");
    QCOMPARE(korva::settingsFileBytes(panel), korva::settingsFileBytes(panelWith(
        {{"ch3.point_name", "AB"}, {"network.ip2", "168"}, {"system.serial_number", "20200601"}})));
}

void TestSettingsFile::readOnlyFolderTakesOnlyItsWritableFile_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("saved");
    QTest::newRow("writable file") << true << true << true;
    QTest::newRow("read-only file") << true << false << false;
    QTest::newRow("no file") << false << false << false;
}

// A shared folder the user cannot write, holding a file the user can: the save
// goes into the file itself. Folder permissions do not bind root, so as root
// the save runs as an unprivileged user.
void TestSettingsFile::readOnlyFolderTakesOnlyItsWritableFile()
{
#ifdef Q_OS_UNIX
    QFETCH(bool, fileExists);
    QFETCH(bool, fileWritable);
    QFETCH(bool, saved);
    // The helper program is expected to save the start-up defaults to the path it is given, and to
    // end with exit code 0, or with 1 and the message on standard error.
    const QString writer = qEnvironmentVariable("KORVA_SETTINGS_FILE_WRITER");
    if (writer.isEmpty())
        QSKIP("KORVA_SETTINGS_FILE_WRITER is not set (run the suite through CTest)");

    QString program = writer;
    QStringList arguments;
    constexpr uid_t kNobody = 65534;
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("running as root, whom folder permissions do not bind, and setpriv is not there to save as "
                  "an unprivileged user");
        program = setpriv;
        // setpriv gives up the user, the group and the supplementary groups, then runs the writer
        // named last; the path is appended behind it when the process is started.
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", writer};
    }

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QString folder = top.filePath("shared");
    QVERIFY(QDir(top.path()).mkdir("shared"));
    const QString path = folder + "/settings.dat";
    const QByteArray old = korva::settingsFileBytes(panelWith(everythingChanged()));
    // The file has to be made before the folder is locked, since an ordinary user can create
    // nothing in it afterwards.
    if (fileExists) {
        writeFile(path, old);
        // A file left to root would be judged by the rights for others. Handed to the unprivileged
        // user, it is judged by the owner's rights, which are the ones fileWritable changes.
        if (asRoot)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        QVERIFY(QFile::setPermissions(path, fileWritable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                         : QFile::ReadOwner | QFile::ReadOther));
    }
    const auto readable = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // QTemporaryDir makes its directory for the owner alone. Without the rights for others, the
    // unprivileged writer could not get through it to the shared folder.
    QVERIFY(QFile::setPermissions(top.path(), readable | QFile::WriteOwner));
    // Nobody gets the right to write, so no entry can be created or renamed here; writing into the
    // existing file is the one way left.
    QVERIFY(QFile::setPermissions(folder, readable));
    // Runs on an early return too, and before top is destroyed, because it is declared later.
    // Without the write right back, an ordinary user could not remove the folder's content.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(folder, readable | QFile::WriteOwner); });

    QProcess save;
    save.start(program, arguments << path);
    QVERIFY2(save.waitForFinished(30000), qPrintable(save.errorString()));
    const QString message = QString::fromLocal8Bit(save.readAllStandardError());
    QCOMPARE(save.exitStatus(), QProcess::NormalExit);
    QVERIFY2(save.exitCode() == (saved ? 0 : 1), qPrintable(message));
    if (!saved)
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));

    // Three outcomes: a save leaves the start-up defaults, the read-only file keeps its old bytes,
    // and where there is no file readFile gives an empty array.
    QCOMPARE(readFile(path), saved ? korva::settingsFileBytes(FakePanel()) : fileExists ? old : QByteArray());
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             fileExists ? QStringList{"settings.dat"} : QStringList{});
#else
    QSKIP("needs POSIX folder permissions");
#endif
}

void TestSettingsFile::openingKeepsLockedScaleFieldsLocked()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("settings.dat");
    // The four scale values differ from the start-up ones, 25.0, 0.1, 15.0 and 0.0, so they can
    // only come from the file. Unit 3 is the in/s Peak expected at the end.
    FakePanel saved = panelWith({{"ch1.full_scale", "30.0"}, {"ch1.sensitivity", "0.2"},
                                 {"ch1.display_max", "12.0"}, {"ch1.display_min", "1.0"}, {"ch1.unit", 3}});
    korva::saveSettingsFile(saved, path);

    FakePanel panel;
    panel.type(setting("ch1.unit"), "C(PT100)");
    // Channels count from 0 here, so this is CH1. The preset for C(PT100) fills in its own scale,
    // 215 for the full scale, and locks the field.
    korva::applyUnitPreset(panel, 0);
    QCOMPARE(panel.text(setting("ch1.full_scale")), QStringLiteral("215"));
    QVERIFY(!panel.isEnabled(setting("ch1.full_scale")));

    // The file's scale replaces the preset's although the fields are locked, and the different
    // unit that comes with it does not unlock them.
    korva::openSettingsFile(panel, path);
    const QStringList scale = {"ch1.full_scale", "ch1.sensitivity", "ch1.display_max", "ch1.display_min"};
    const QStringList values = {"30.0", "0.2", "12.0", "1.0"};
    for (qsizetype k = 0; k < scale.size(); ++k) {
        QCOMPARE(panel.text(setting(scale[k])), values[k]);
        QVERIFY(!panel.isEnabled(setting(scale[k])));
        QCOMPARE(panel.background(setting(scale[k])), korva::ControlPanel::Background::ButtonFace);
    }
    QCOMPARE(panel.text(setting("ch1.unit")), QStringLiteral("in/s Peak"));
}

// No application object is made. The one child process is waited for with a blocking call, which
// needs no event loop.
QTEST_APPLESS_MAIN(TestSettingsFile)
#include "tst_settings_file.moc"
