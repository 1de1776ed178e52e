// The plant list: CSV records as spreadsheets save them, and the rows of
// modules made of them, each refusal naming the line and the column.
#include "csv_records.h"
#include "plant_list.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using korva::PlantList;
using korva::PlantRow;

namespace {

using Records = QList<QStringList>;

// Opening for writing creates an empty file, or empties one that exists. That is enough here: the
// lists are accepted with empty files, so parsing a list does not depend on what the named files
// contain.
bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

// A port check as the command line's: a name with a blank is refused.
QString noBlanks(const QString &port)
{
    return port.contains(QLatin1Char(' ')) ? QStringLiteral("'%1' is no port name").arg(port) : QString();
}

} // namespace

// The tests share one temporary folder, filled once and removed with the test object. Most lists
// are parsed from memory through parse(); only unreadableListIsNamed reads one from disk.
class TestPlantList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void csvRecords_data();
    void csvRecords();
    void csvProblems_data();
    void csvProblems();
    void rows();
    void headerInAnyCaseAndOrder_data();
    void headerInAnyCaseAndOrder();
    void refusals_data();
    void refusals();
    void unreadableListIsNamed();

private:
    // The name plant.csv serves only for messages here and need not exist on disk. The folder is
    // what relative file names in the list are resolved against.
    PlantList parse(const QByteArray &text) const
    {
        return korva::parsePlantList(text, QStringLiteral("plant.csv"), m_dir.path(), noBlanks);
    }

    QTemporaryDir m_dir;
};

// Runs once, before the other tests and their data functions. The subfolder has to come before the
// files, since opening a file for writing does not create its folder.
void TestPlantList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("hall b")));
    for (const char *name : {"pump1.dat", "pump2.dat", "hall b/fan 1.dat"})
        QVERIFY(touch(QDir(m_dir.path()).filePath(QLatin1String(name))));
}

// Each row gives the fields of every record and the line, counted from 1, on which each record
// starts.
void TestPlantList::csvRecords_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Records>("records");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("LF") << QByteArray("a,b\nc,d\n") << Records{{"a", "b"}, {"c", "d"}} << QList<int>{1, 2};
    QTest::newRow("CRLF, no last line end") << QByteArray("a,b\r\nc,d") << Records{{"a", "b"}, {"c", "d"}}
                                            << QList<int>{1, 2};
    // The mark must not stay in the first field, or a header saved this way would have no column
    // named port.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFport,file\r\n") << Records{{"port", "file"}}
                                     << QList<int>{1};
    // Three commas separate four fields, so the one after the last comma counts although it is
    // empty.
    QTest::newRow("empty fields") << QByteArray(",a,,\n") << Records{{"", "a", "", ""}} << QList<int>{1};
    // Inside quotes a comma does not split the field, and a doubled quote stands for one.
    QTest::newRow("quoted comma and quotes")
        << QByteArray("\"Pump 3, \"\"DE\"\" end\",x\n") << Records{{"Pump 3, \"DE\" end", "x"}} << QList<int>{1};
    QTest::newRow("line break in quotes")
        << QByteArray("a,\"two\r\nlines\"\r\nb,c\r\n") << Records{{"a", "two\nlines"}, {"b", "c"}} << QList<int>{1, 3};
    QTest::newRow("empty quoted field") << QByteArray("\"\",x\n") << Records{{"", "x"}} << QList<int>{1};
    QTest::newRow("blank lines left out") << QByteArray("a\n\n\r\nb\n") << Records{{"a"}, {"b"}} << QList<int>{1, 4};
    QTest::newRow("UTF-8") << QByteArray("Pumpe Süd,x\n") << Records{{QStringLiteral("Pumpe Süd"), "x"}}
                           << QList<int>{1};
}

void TestPlantList::csvRecords()
{
    QFETCH(QByteArray, text);
    QFETCH(Records, records);
    QFETCH(QList<int>, lines);

    const korva::CsvReading reading = korva::readCsvRecords(text);
    // A null and an empty QString compare equal, so either one passes as "no problem".
    QCOMPARE(reading.problem, QString());
    Records fields;
    QList<int> starts;
    // Fields and start lines are gathered in two plain lists, so that a failure shows whether the
    // splitting or the line counting is off.
    for (const korva::CsvRecord &record : reading.records) {
        fields << record.fields;
        starts << record.line;
    }
    QCOMPARE(fields, records);
    QCOMPARE(starts, lines);
}

// The problem column holds only a telling fragment of the message, not its full wording.
void TestPlantList::csvProblems_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("quote never closed") << QByteArray("a,b\nc,\"d\ne\n") << 2 << "never closed";
    QTest::newRow("text after the closing quote") << QByteArray("a\n\"b\"c,d\n") << 2 << "after the closing";
    // A quote is allowed only as the first character of a field; b"c is refused rather than taken
    // literally.
    QTest::newRow("quote inside a field") << QByteArray("a\nb\"c\n") << 2 << "does not start with one";
    // The byte FC cannot occur in UTF-8. The literal is split because a hex escape takes every hex
    // digit that follows, and would swallow the d.
    QTest::newRow("not UTF-8") << QByteArray("a\nb\nS\xFC" "d\n") << 3 << "CSV UTF-8";
}

void TestPlantList::csvProblems()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, problem);

    const korva::CsvReading reading = korva::readCsvRecords(text);
    QVERIFY2(reading.problem.contains(problem), qPrintable(reading.problem));
    QCOMPARE(reading.problemLine, line);
}

void TestPlantList::rows()
{
    // The list mixes a full row, a row of nothing but commas, a file name with blanks around it,
    // and quoted fields. The row of commas gives no module but keeps its line number.
    const PlantList list = parse("port,file,serial,slave,ip,mac,tag\r\n"
                                 "/dev/ttyUSB0,pump1.dat,21070415,7,192.168.0.040,00-1a-2b-3c-4d-ee,Pump 1 DE\r\n"
                                 ",,,,,,\r\n"
                                 "tcp://10.0.0.5:4001, pump2.dat ,,,,,\r\n"
                                 "COM3,\"hall b/fan 1.dat\",,,,,\"Fan 1, hall B\"\r\n");
    // The conditional keeps message() from being called on an empty optional, should the
    // description be evaluated while the check holds.
    QVERIFY2(!list.error, qPrintable(list.error ? list.error->message() : QString()));
    QCOMPARE(list.rows.size(), 3);

    const PlantRow &first = list.rows.at(0);
    QCOMPARE(first.line, 2);
    QCOMPARE(first.port, QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(first.file, QDir(m_dir.path()).filePath(QStringLiteral("pump1.dat")));
    QCOMPARE(first.serial, QStringLiteral("21070415"));
    // An optional, because 0 is a valid slave number and so cannot stand for "not given".
    QCOMPARE(first.slave, std::optional<int>(7));
    // The address is kept as four parts without leading zeros: 040 becomes 40.
    QCOMPARE(first.ip, QStringList({"192", "168", "0", "40"}));
    // Hyphens are accepted as separators and the digits are turned to capitals, so differently
    // written addresses can be compared.
    QCOMPARE(first.mac, QStringList({"00", "1A", "2B", "3C", "4D", "EE"}));
    QCOMPARE(first.tag, QStringLiteral("Pump 1 DE"));

    // Empty identity fields: the module keeps its own.
    const PlantRow &second = list.rows.at(1);
    QCOMPARE(second.line, 4);
    QCOMPARE(second.file, QDir(m_dir.path()).filePath(QStringLiteral("pump2.dat")));
    QVERIFY(second.serial.isEmpty() && !second.slave && second.ip.isEmpty() && second.mac.isEmpty());

    const PlantRow &third = list.rows.at(2);
    QCOMPARE(third.file, QDir(m_dir.path()).filePath(QStringLiteral("hall b/fan 1.dat")));
    QCOMPARE(third.tag, QStringLiteral("Fan 1, hall B"));
}

// Column names are matched without regard to case, surrounding blanks or order. Both lists also
// leave out the identity columns, which are optional, unlike port and file.
void TestPlantList::headerInAnyCaseAndOrder_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("spreadsheet's capitals, other order") << QByteArray("\xEF\xBB\xBFTag,FILE,Port\r\nP1,pump1.dat,COM1\r\n");
    // The trailing commas make a fourth column without a name. That is accepted while the fields
    // under it are empty; a value there is refused, as in "value under no column".
    QTest::newRow("blanks around names, unnamed empty column")
        << QByteArray(" tag , file,port,\nP1,pump1.dat,COM1,\n");
}

void TestPlantList::headerInAnyCaseAndOrder()
{
    QFETCH(QByteArray, text);
    const PlantList list = parse(text);
    QVERIFY2(!list.error, qPrintable(list.error ? list.error->message() : QString()));
    QCOMPARE(list.rows.size(), 1);
    QCOMPARE(list.rows.first().port, QStringLiteral("COM1"));
    QCOMPARE(list.rows.first().tag, QStringLiteral("P1"));
    QCOMPARE(list.rows.first().file, QDir(m_dir.path()).filePath(QStringLiteral("pump1.dat")));
}

void TestPlantList::refusals_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");

    const QByteArray header = "port,file,serial,slave,ip,mac,tag\n";
    const QByteArray good = "COM1,pump1.dat,21070415,7,10.0.0.40,00:1A:2B:3C:4D:EE,P1\n";
    // A byte-order mark and a blank line leave no record at all, so this counts as an empty list,
    // not as a bad header.
    QTest::newRow("empty") << QByteArray("\xEF\xBB\xBF\r\n")
                           << "plant.csv: the list is empty; its first line names the columns: port, file, serial, "
                              "slave, ip, mac, tag";
    QTest::newRow("header only") << header << "plant.csv: no modules are listed under the header";
    QTest::newRow("unknown column") << QByteArray("port,file,Speed\nCOM1,pump1.dat,3\n")
                                    << "plant.csv line 1: unknown column 'Speed'; the columns are port, file, serial, "
                                       "slave, ip, mac, tag";
    // IP and ip are the same column; the message uses the lower-case name, not either spelling.
    QTest::newRow("column twice") << QByteArray("port,file,IP,ip\n") << "plant.csv line 1: the column ip is named twice";
    QTest::newRow("no file column") << QByteArray("port,serial\nCOM1,1\n")
                                    << "plant.csv line 1: there is no column file (the header names the columns)";
    QTest::newRow("no port") << header + good + ",pump2.dat,,,,,\n"
                             << "plant.csv line 3, column port: every module needs a port";
    // Fields missing at the end of a short row are read as empty, so the complaint is about the
    // file and not about the field count.
    QTest::newRow("no file, short row") << header + "COM2\n" << "plant.csv line 2, column file: every module needs a file";
    // The repeated row shares its serial, IP and MAC too, but the port is the clash that is
    // reported.
    QTest::newRow("two rows, one port") << header + good + good
                                     << "plant.csv line 3, column port: 'COM1' is also on line 2";
    QTest::newRow("IP out of range") << header + good + "COM2,pump1.dat,,,,,\n" + "COM4,pump1.dat,,,10.0.0.300,,\n"
                        << "plant.csv line 4, column ip: '10.0.0.300' is not an IP address (A.B.C.D, each 0 to 255)";
    QTest::newRow("MAC") << header + "COM4,pump1.dat,,,,00:1A:2B:3C:4D,\n"
                         << "plant.csv line 2, column mac: '00:1A:2B:3C:4D' is not a MAC address (XX:XX:XX:XX:XX:XX)";
    // A whole number out of range and a text that is no number get different messages; compare the
    // next row.
    QTest::newRow("slave too large") << header + "COM4,pump1.dat,,300,,,\n"
                                     << "plant.csv line 2, column slave: '300' is not a slave number from 0 to 255";
    QTest::newRow("slave not a number") << header + "COM4,pump1.dat,,7b,,,\n"
                                        << "plant.csv line 2, column slave: '7b' is not a slave number (a whole "
                                           "number from 0 to 255)";
    // The value has ten characters, one more than the limit of nine.
    QTest::newRow("serial too long") << header + "COM4,pump1.dat,2107041599,,,,\n"
                                     << "plant.csv line 2, column serial: '2107041599' is longer than the 9 "
                                        "characters a module keeps";
    QTest::newRow("serial in two lines") << header + "COM4,pump1.dat,\"2107\n0415\",,,,\n"
                                         << "plant.csv line 2, column serial: '2107\n0415' holds a line feed";
    // The euro sign is not in Latin-1, so it has no single byte to be kept in.
    QTest::newRow("serial not Latin-1") << header + "COM4,pump1.dat,2107€,,,,\n"
                                        << QString::fromUtf8("plant.csv line 2, column serial: '2107€' holds "
                                                             "characters a module cannot keep");
    QTest::newRow("two rows, one serial") << header + good + "COM2,pump2.dat,21070415,,,,\n"
                                          << "plant.csv line 3, column serial: '21070415' is also on line 2";
    QTest::newRow("two rows, one IP however written")
        << header + good + "COM2,pump2.dat,,,10.0.0.040,,\n"
        << "plant.csv line 3, column ip: '10.0.0.040' is also on line 2";
    QTest::newRow("two rows, one MAC however written")
        << header + good + "COM2,pump2.dat,,,,00-1a-2b-3c-4d-ee,\n"
        << "plant.csv line 3, column mac: '00-1a-2b-3c-4d-ee' is also on line 2";
    // The temporary folder's name differs from run to run, so the full path in the message is put
    // together here.
    QTest::newRow("file not there") << header + "COM4,pump9.dat,,,,,\n"
                                    << QStringLiteral("plant.csv line 2, column file: 'pump9.dat' is not there "
                                                      "(looked for %1)")
                                           .arg(QDir(m_dir.path()).filePath(QStringLiteral("pump9.dat")));
    QTest::newRow("file is a folder") << header + "COM4,hall b,,,,,\n"
                                      << "plant.csv line 2, column file: 'hall b' is a folder, not a settings file";
    QTest::newRow("port refused by the check") << header + "COM 4,pump1.dat,,,,,\n"
                                               << "plant.csv line 2, column port: 'COM 4' is no port name";
    QTest::newRow("value under no column") << QByteArray("port,file\nCOM4,pump1.dat,extra\n")
                                           << "plant.csv line 2: 'extra' is in field 3, which has no column name in "
                                              "the header";
    QTest::newRow("tag in two lines") << header + "COM1,pump1.dat,,,,,\"Pump 1\r\nDE\"\nCOM2,pump2.dat,,,1.2.3,,\n"
                                      << "plant.csv line 2, column tag: 'Pump 1\nDE' holds a line feed; a tag is one line";
    // A fault found while splitting the CSV has a line but no column, since the fields are not yet
    // matched to the header.
    QTest::newRow("broken quoting") << header + "COM1,\"pump1.dat\"x,,,,,\n"
                                    << "plant.csv line 2: text after the closing double quote of a field";
}

void TestPlantList::refusals()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);

    const PlantList list = parse(text);
    QVERIFY(list.error.has_value());
    QCOMPARE(list.error->message(), message);
    // A refused list gives no rows at all, not even the good ones before the fault, so a caller
    // cannot act on half a plant.
    QVERIFY(list.rows.isEmpty());
}

// Both cases go through readPlantList, which takes a path and no port check. The message names the
// list without its folder; only its start is compared, because the reason that follows may vary.
void TestPlantList::unreadableListIsNamed()
{
    const PlantList list = korva::readPlantList(QDir(m_dir.path()).filePath(QStringLiteral("missing.csv")));
    QVERIFY(list.error.has_value());
    QVERIFY2(list.error->message().startsWith(QLatin1String("missing.csv: cannot read it: ")),
             qPrintable(list.error->message()));

    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("plant.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("port,file\r\nCOM1,pump1.dat\r\n");
    // Closing writes out the buffered text; without it the list could be read back empty.
    file.close();
    const PlantList read = korva::readPlantList(path);
    QVERIFY(!read.error);
    QCOMPARE(read.rows.size(), 1);
    // The relative file name was resolved against the folder the list lies in, not the working
    // directory.
    QCOMPARE(read.rows.first().file, QDir(m_dir.path()).filePath(QStringLiteral("pump1.dat")));
}

QTEST_GUILESS_MAIN(TestPlantList)

#include "tst_plant_list.moc"
