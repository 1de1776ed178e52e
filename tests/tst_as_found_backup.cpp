/*
 * Checks how a backup of a module's settings is named, written and laid out. The naming and saving
 * tests share one fixed time, so names are predictable and clashes can be forced; each saving test
 * works in a temporary folder of its own. One test lets several threads compete for the same name,
 * another makes the folder impossible to create. The last builds the file's bytes in memory and
 * compares them line by line, with and without the network and MAC blocks.
 */
#include "as_found_backup.h"
#include "error.h"
#include "settings_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

namespace {

// An unreadable file gives empty bytes. No backup here is saved with empty content, so a missing
// one cannot pass a comparison.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Single-digit parts are padded in the name: 9:05:07 becomes 090507.
const QDateTime kTime(QDate(2026, 12, 16), QTime(9, 5, 7));

} // namespace

class TestAsFoundBackup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileNames_data();
    void fileNames();
    void writesTheBytesUnderItsName();
    void neverReplacesABackup();
    void backupsSavedAtOnceKeepTheirOwnNames();
    void makesTheFolder();
    void refusesAnUnwritableFolder();
    void fileOfWhatTheModuleHolds();
};

// Outer blanks are dropped, characters unfit for a name become one underscore each, and a serial
// that leaves nothing usable becomes "unknown".
void TestAsFoundBackup::fileNames_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "21070415" << "21070415_20261216-090507.dat";
    QTest::newRow("blanks around") << " 2107 " << "2107_20261216-090507.dat";
    QTest::newRow("slash and colon") << "a/b:c" << "a_b_c_20261216-090507.dat";
    QTest::newRow("empty") << "" << "unknown_20261216-090507.dat";
    QTest::newRow("dots alone") << ".." << "unknown_20261216-090507.dat";
    // The escape takes exactly four hex digits, so the serial is N, the degree sign, then 10.
    QTest::newRow("latin-1 letter") << QStringLiteral("N\u00b010") << "N_10_20261216-090507.dat";
}

void TestAsFoundBackup::fileNames()
{
    QFETCH(QString, serial);
    QFETCH(QString, name);
    QCOMPARE(korva::backupFileName(serial, kTime), name);
}

void TestAsFoundBackup::writesTheBytesUnderItsName()
{
    QTemporaryDir dir;
    const QByteArray content("Fan DE\r\n0\r\n\x1A\xFF", 12);
    const QString path = korva::saveAsFoundBackup(dir.path(), QStringLiteral("21070415"), kTime, content);
    QCOMPARE(path, QDir(dir.path()).filePath(QStringLiteral("21070415_20261216-090507.dat")));
    QCOMPARE(readFile(path), content);
    // No temporary file stays behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

// The same serial and time three times over: the first file keeps the plain name, and the count in
// later names starts at 2.
void TestAsFoundBackup::neverReplacesABackup()
{
    QTemporaryDir dir;
    const QString first = korva::saveAsFoundBackup(dir.path(), QStringLiteral("7"), kTime, "first");
    const QString second = korva::saveAsFoundBackup(dir.path(), QStringLiteral("7"), kTime, "second");
    const QString third = korva::saveAsFoundBackup(dir.path(), QStringLiteral("7"), kTime, "third");
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("7_20261216-090507_2.dat"));
    QCOMPARE(QFileInfo(third).fileName(), QStringLiteral("7_20261216-090507_3.dat"));
    QCOMPARE(readFile(first), QByteArray("first"));
    QCOMPARE(readFile(second), QByteArray("second"));
    QCOMPARE(readFile(third), QByteArray("third"));
}

// Programs that back up the same module in the same second (the window and
// the command line, or two suites) race for one name: each still gets a file
// of its own, holding its own bytes, and no temporary file stays behind.
void TestAsFoundBackup::backupsSavedAtOnceKeepTheirOwnNames()
{
    QTemporaryDir dir;
    constexpr int kSavers = 8;
    constexpr int kEach = 6;
    // Sized before the threads start, so that each thread touches only its own element and no lock
    // is needed.
    std::vector<QStringList> paths(kSavers);
    std::vector<QStringList> failures(kSavers);
    {
        // A jthread joins when destroyed, so the end of this block waits for every saver before
        // the lists are read.
        std::vector<std::jthread> savers;
        for (int saver = 0; saver < kSavers; ++saver) {
            // The saver number is captured by value because the loop goes on changing it;
            // everything captured by reference outlives the threads.
            savers.emplace_back([&, saver] {
                for (int n = 0; n < kEach; ++n) {
                    // Every save has its own content: saver 2 with n 3 writes 15, and the numbers
                    // run from 0 to 47.
                    const QByteArray content = QByteArray::number(saver * kEach + n);
                    try {
                        paths[std::size_t(saver)] << korva::saveAsFoundBackup(dir.path(), QStringLiteral("7"), kTime, content);
                    } catch (const korva::Error &error) {
                        // Errors are kept for the main thread to report, since an exception
                        // leaving a thread would end the program.
                        failures[std::size_t(saver)] << error.message();
                    }
                }
            });
        }
    }
    QStringList all;
    for (int saver = 0; saver < kSavers; ++saver) {
        QVERIFY2(failures[std::size_t(saver)].isEmpty(), qPrintable(failures[std::size_t(saver)].join(u'\n')));
        for (int n = 0; n < kEach; ++n)
            QCOMPARE(readFile(paths[std::size_t(saver)].at(n)), QByteArray::number(saver * kEach + n));
        all += paths[std::size_t(saver)];
    }
    // Two saves that returned the same path would leave fewer than 48 entries here.
    all.removeDuplicates();
    QCOMPARE(all.size(), kSavers * kEach);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kSavers * kEach);
}

void TestAsFoundBackup::makesTheFolder()
{
    QTemporaryDir dir;
    // Neither "plant" nor "backups" exists yet, so both levels have to be made.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("plant/backups"));
    const QString path = korva::saveAsFoundBackup(folder, QStringLiteral("1"), kTime, "x");
    QCOMPARE(readFile(path), QByteArray("x"));
}

void TestAsFoundBackup::refusesAnUnwritableFolder()
{
    // A folder that cannot be made: its parent is a plain file.
    QTemporaryDir dir;
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = QDir(blocker).filePath(QStringLiteral("backups"));
    // Without this flag the test would pass when no error is raised at all.
    bool raised = false;
    try {
        korva::saveAsFoundBackup(folder, QStringLiteral("1"), kTime, "x");
    } catch (const korva::Error &error) {
        raised = true;
        QVERIFY2(error.message().contains(QDir::toNativeSeparators(folder)), qPrintable(error.message()));
        // With the system's reason.
        QVERIFY2(error.message().endsWith(QLatin1String("\": Not a directory")), qPrintable(error.message()));
    }
    QVERIFY(raised);
    // The failed save must leave nothing beside the plain file, neither a folder nor a temporary
    // file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("blocker")});
}

void TestAsFoundBackup::fileOfWhatTheModuleHolds()
{
    // Zeroed throughout, so only the fields filled in below hold anything else.
    korva::SettingsImage image{};
    // Line feed, 0x1A and carriage return inside a name would break the file's line layout; the
    // name is expected back as "FanDE".
    const QByteArray name("Fan\nD\x1A\rE");
    std::copy(name.begin(), name.end(), image.begin() + korva::channelOffset(2));
    const QByteArray serial("2107");
    std::copy(serial.begin(), serial.end(), image.begin() + korva::kSystemOffset);
    korva::NetworkBlock network{};
    network[0] = 10;
    network[3] = 7;
    korva::MacBlock mac{};
    mac[5] = 0xEE;

    // Lines ended by CR LF, the last one too: splitting at CR LF leaves one empty piece after it.
    const auto linesOf = [](const QByteArray &bytes) {
        QList<QByteArray> lines;
        qsizetype start = 0;
        // Each search starts just past the previous CR LF: "a", CR LF, "b", CR LF gives "a", "b"
        // and an empty piece.
        for (qsizetype end = bytes.indexOf("\r\n"); end >= 0; end = bytes.indexOf("\r\n", start)) {
            lines.append(bytes.mid(start, end - start));
            start = end + 2;
        }
        lines.append(bytes.mid(start));
        return lines;
    };
    QList<QByteArray> read = linesOf(korva::asFoundFileBytes(image, &network, &mac));
    // 125 lines and the empty last piece: 115 from the settings image, 4 for the address, 6 for
    // the MAC.
    QCOMPARE(read.size(), 126);
    QCOMPARE(read.takeLast(), QByteArray());
    QCOMPARE(read.at(24), QByteArray("FanDE")); // CH2's name, one line
    QCOMPARE(read.at(114), QByteArray("2107"));
    // Address bytes are written in decimal, one to a line; the MAC bytes that follow are two-digit
    // hex.
    QCOMPARE(read.mid(115, 4), (QList<QByteArray>{"10", "0", "0", "7"}));
    QCOMPARE(read.mid(119, 6), (QList<QByteArray>{"00", "00", "00", "00", "00", "EE"}));

    // Blocks that were not read leave their lines empty.
    QList<QByteArray> unread = linesOf(korva::asFoundFileBytes(image, nullptr, nullptr));
    QCOMPARE(unread.size(), 126);
    QCOMPARE(unread.takeLast(), QByteArray());
    // Leaving out the blocks must not shift or change the lines before them.
    QCOMPARE(unread.mid(0, 115), read.mid(0, 115));
    // The 4 address lines and 6 MAC lines are still there, but empty, so the line count stays the
    // same.
    QCOMPARE(unread.mid(115), QList<QByteArray>(10));
}

// No widgets are used, so the suite runs without a display.
QTEST_GUILESS_MAIN(TestAsFoundBackup)
#include "tst_as_found_backup.moc"
