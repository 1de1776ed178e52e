// korva410-cli end to end, against racks of korva410-sim modules.
#include "support/ends_with_suite.h"
#include "support/test_time.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/ioctl.h>
#include <sys/stat.h>

#include "support/file_bytes.h"
#include "test_terminal.h"
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The limit for a whole run of the tool and for waiting on a piece of its output. The figure goes
// through testTimeMs first, so new waits on the tool should use this constant and not the bare
// 60000.
const int kWaitMs = testTimeMs(60000);

// Settings-file lines (1 is the first).
constexpr int kLineCh1Name = 1;
constexpr int kLineCh1Danger = 8;
constexpr int kLineCh2Danger = 32;
constexpr int kLineCh3Danger = 56;
constexpr int kLineSlave = 110;
constexpr int kLineSerial = 115;
constexpr int kLineIp4 = 119;

// Splits a settings file into its lines without their line ends. The file must use CR LF and end
// with a line end: "A\r\nB\r\n" splits into "A\r", "B\r" and an empty rest, which becomes A and B.
// An empty file gives an empty list.
QList<QByteArray> lines(const QByteArray &file)
{
    QList<QByteArray> list = file.split('\n');
    list.removeLast(); // after the last line end
    for (QByteArray &line : list)
        line.chop(1); // CR
    return list;
}

// The inverse of lines(): the last line gets its CR LF too, so taking a file apart and joining it
// again changes no byte. The tests that compare whole files after withLine rely on this.
QByteArray joined(const QList<QByteArray> &list)
{
    QByteArray bytes;
    for (const QByteArray &line : list)
        bytes += line + "\r\n";
    return bytes;
}

// Gives a copy of the file with one line replaced, so calls can be nested to change several lines.
// The line counts from 1 and must be at least that: 110 replaces list index 109, while 0 would
// reach index -1. An empty result passes through nested calls as empty.
QByteArray withLine(const QByteArray &file, int line, const QByteArray &text)
{
    QList<QByteArray> list = lines(file);
    if (line > list.size())
        return {}; // not a settings file (a read that failed): the check that uses it fails
    list[line - 1] = text;
    return joined(list);
}

// The identity the simulator gives module n of a rack, as file lines.
QMap<int, QByteArray> identityOf(int n)
{
    // Each number rises by one from module to module: module 1 has serial number 21070415, slave
    // number 7 and last IP octet 40, module 3 has 21070417, 9 and 42. The keys are file lines, so
    // a test can feed the entries straight to withLine.
    QMap<int, QByteArray> lines{{kLineSerial, QByteArray::number(21070415 + n - 1)},
                                {kLineSlave, QByteArray::number(7 + n - 1)},
                                {116, "192"}, {117, "168"}, {118, "0"},
                                {kLineIp4, QByteArray::number(40 + n - 1)},
                                {120, "00"}, {121, "1A"}, {122, "2B"}, {123, "3C"}};
    // The last two MAC bytes are counted up as one 16-bit number, so a carry reaches the upper
    // byte. Module 4 gets 0x4DF1, which is the lines "4D" and "F1"; a module 19 would get 0x4E00.
    const int tail = 0x4DEE + n - 1;
    // Upper case and two digits match the file's text for a MAC byte. Without the padding a byte
    // below 0x10 would come out as one digit and the byte-for-byte comparison with a read file
    // would fail.
    lines.insert(124, QByteArray::number(tail >> 8, 16).toUpper().rightJustified(2, '0'));
    lines.insert(125, QByteArray::number(tail & 0xFF, 16).toUpper().rightJustified(2, '0'));
    return lines;
}

// What one finished run of the tool left behind. The status stays -1 when the process did not end
// in time or crashed, which matches none of the statuses 0, 1 and 2 the tests expect, so such a
// run fails its check.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A rack of simulated modules: dir/module1 ... dir/moduleN, with an exchange log.
class Rack
{
public:
    // Starts the simulator and blocks until it has announced its modules, so the ports can be used
    // as soon as the constructor returns. A start that fails shows in ready() alone, which is why
    // each test checks that before it touches a port. A fault reads "module:what", such as
    // "2:silent".
    Rack(int count, const QStringList &faults = {})
        : m_count(count)
    {
        QStringList arguments{QStringLiteral("--count"), QString::number(count), QStringLiteral("--link-dir"),
                              m_dir.path(), QStringLiteral("--log"), logPath()};
        // The option is repeated for each fault, so one rack can hold modules that fail in
        // different ways, as "2:silent" together with "3:vanish-at=5".
        for (const QString &fault : faults)
            arguments << QStringLiteral("--fault") << fault;
        m_process.setProgram(qEnvironmentVariable("KORVA410_SIM"));
        m_process.setArguments(arguments);
        // The simulator's standard error goes straight to the test's own, where it can be read
        // beside a failure. Standard output stays a pipe, because the loop below counts its lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endsWithSuite(m_process);
        m_process.start();
        m_process.waitForStarted(10000);
        int printed = 0;
        // The simulator prints one line for each module. One wake-up may bring several lines or
        // half of one, so the inner loop takes the complete lines and leaves the rest for the next
        // wait. The outer wait gives up after 10 s without output or when the process ends, and
        // printed is then too small.
        while (printed < count && m_process.waitForReadyRead(10000)) {
            while (m_process.canReadLine()) {
                m_process.readLine();
                ++printed;
            }
        }
        m_ready = printed == count;
    }
    // Asks the simulator to end and kills it if it has not done so within 10 s, so that a hanging
    // simulator cannot hold up the tests that follow.
    ~Rack()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }
    // The path of the link the simulator makes for module n, counted from 1. It is the form in
    // which the tool gets its ports and in which it names them in messages, so tests search its
    // output for this same string.
    QString port(int n) const { return QDir(m_dir.path()).filePath(QStringLiteral("module%1").arg(n)); }
    QString logPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("exchange.log")); }
    // The log lines of module n (all of them for a rack of one).
    QStringList log(int n) const
    {
        // A rack of one is read with an empty prefix, which each line starts with; in a larger
        // rack a line has to start with "moduleN: ". The prefix is cut off, so the patterns in the
        // methods below work for both kinds of rack.
        const QString prefix = m_count == 1 ? QString() : QStringLiteral("module%1: ").arg(n);
        QStringList result;
        // The file is read anew on each call and shows what has been logged up to then. A test
        // that expects a line the simulator may still be about to write therefore repeats the call
        // through QTRY_COMPARE.
        for (const QString &line : QString::fromUtf8(readFile(logPath())).split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                result += line.mid(prefix.size());
        }
        return result;
    }
    // The commands module n took, in order ("load all", "channel set", ...).
    QStringList commands(int n) const
    {
        // Matches a line that ends in "<- ", hex bytes and a description in parentheses, and
        // captures the description. Lines of another form, such as the "stored ..." ones, drop
        // out.
        static const QRegularExpression command(QStringLiteral("<- [0-9A-F ]+ \\((.*)\\)$"));
        QStringList result;
        for (const QString &line : log(n)) {
            const QRegularExpressionMatch match = command.match(line);
            // The payload of a set is logged in the same form as a command. Leaving it out makes
            // one written section count as one entry: "channel set" followed by "channel set
            // payload, 97 bytes" gives just "channel set".
            if (match.hasMatch() && !match.captured(1).contains(QLatin1String("payload")))
                result += match.captured(1);
        }
        return result;
    }
    // The payloads module n took whole, in order ("channel set payload, 97 bytes", ...).
    QStringList payloads(int n) const
    {
        // The byte count has to close the line, so a line that says more after "bytes" is not
        // taken for a whole payload. Comparing the size of this list with that of sets() tells
        // whether the sections begun were also completed.
        static const QRegularExpression payload(QStringLiteral("<- [0-9A-F ]+ \\((.* payload, \\d+ bytes)\\)$"));
        QStringList result;
        for (const QString &line : log(n)) {
            const QRegularExpressionMatch match = payload.match(line);
            if (match.hasMatch())
                result += match.captured(1);
        }
        return result;
    }
    // What module n stored, in order ("stored channel 1", "stored the network block", ...).
    QStringList stored(int n) const
    {
        QStringList result;
        // Cuts away what stands before "stored " and what follows the first comma, so that a log
        // line's extra details do not matter to a test that asks for the order of the stored
        // records.
        for (const QString &line : log(n).filter(QStringLiteral("stored ")))
            result += line.mid(line.indexOf(QLatin1String("stored "))).section(QLatin1Char(','), 0, 0);
        return result;
    }
    // The set commands module n took ("channel set", "AUX set", ...).
    QStringList sets(int n) const { return commands(n).filter(QRegularExpression(QStringLiteral(" set$"))); }
    // The last load-all answer of module n.
    QByteArray lastImage(int n) const
    {
        // Turns the hex text of the newest full answer back into bytes. The " (464 bytes)" at its
        // end is cut off first, as its digits and letters would be read as hex too. It describes
        // the module at its last load all, so a test must have the module read again after a
        // change. Empty when there was no full answer.
        const QStringList answers = loadAnswers(n);
        return answers.isEmpty() ? QByteArray() : QByteArray::fromHex(answers.last().section(QLatin1String(" ("), 0, 0).toLatin1());
    }
    // Every load-all answer of module n, in hex.
    QStringList loadAnswers(int n) const
    {
        QStringList result;
        for (const QString &line : log(n)) {
            // A load-all answer is recognised by its length of 464 bytes; an answer cut short does
            // not count. The text after the arrow is kept together with the byte count, which does
            // no harm when two answers are compared as strings.
            if (line.contains(QLatin1String("(464 bytes)")))
                result += line.section(QLatin1String("-> "), 1);
        }
        return result;
    }

private:
    // Declared before m_process and so destroyed after it: the simulator has ended by the time the
    // folder with its links and its log is removed.
    QTemporaryDir m_dir;
    QProcess m_process;
    // Needed after the start as well, since it decides in log() whether the lines carry a module
    // prefix.
    int m_count = 0;
    bool m_ready = false;
};

// Writes a system record to a module straight on its line, as a module can
// hold it without this tool having written it.
bool setSystemRecordOnLine(const QString &port, const QByteArray &record)
{
    // O_NOCTTY keeps the opened terminal from becoming the controlling terminal of the test
    // process, which would otherwise be exposed to signals from that line.
    const int fd = ::open(QFile::encodeName(port).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    // The line is made raw before the first byte goes out. In a terminal's usual mode bytes of the
    // record could be translated, echoed or taken for control characters, and the module would get
    // something else.
    termios settings{};
    ::tcgetattr(fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(fd, TCSANOW, &settings);
    const char command = 0x25;
    char reply = 0;
    pollfd answer{fd, POLLIN, 0};
    // The order is command byte, one byte of answer within 2 s, then the record. The && chain
    // stops at the first step that fails, so without an answer no record is sent. The value of the
    // answer is not looked at.
    const bool ok = ::write(fd, &command, 1) == 1 && ::poll(&answer, 1, 2000) == 1 && ::read(fd, &reply, 1) == 1
                    && ::write(fd, record.constData(), std::size_t(record.size())) == record.size();
    ::tcdrain(fd);
    ::close(fd);
    // True says that the bytes have gone out, not that the module has stored them. The caller
    // waits for the "stored the system record" line in the log before it goes on.
    return ok;
}

// The closing table of a clone: row n (1 is the first) as its cells.
QStringList tableRow(const QByteArray &out, int n)
{
    // Gives the six cells port, serial number, IP, MAC, time and result of a port's row. Rows
    // stand in the order in which the ports were given, so for a clone over the whole rack n is
    // also the module number.
    const QStringList output = QString::fromLocal8Bit(out).split(QLatin1Char('\n'));
    // The header is searched from the end, because progress text comes before the table. The
    // pattern covers the whole line, so a progress line that merely contains some of these words
    // is not mistaken for it.
    const qsizetype header =
        output.lastIndexOf(QRegularExpression(QStringLiteral("^port +serial number +IP +MAC +time +result$")));
    // An empty list means that there is no table or that it has fewer than n rows. Callers use
    // value() or compare sizes, so a missing row ends in a failed check and not in an index out of
    // range.
    if (header < 0 || output.size() <= header + n)
        return {};
    // Cells are separated by at least two spaces. A single space does not split, so a result such
    // as "failed: no answer to load all" stays one cell, at index 5.
    return output.at(header + n).split(QRegularExpression(QStringLiteral("  +")));
}

} // namespace

// Each test starts racks of its own and runs the tool as a separate process, then judges it by
// exit status, output and the simulator's log. Fresh racks matter because writes change what a
// module holds. QTest calls init() before each data row, so no file from an earlier row is left;
// m_moduleFile is what outlives a row.
class TestCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void readThenWriteLeavesTheModuleByteIdentical();
    void writeOfABadValueSendsNothing();
    void writeStopsAtTheFirstUnansweredSection();
    void diff_data();
    void diff();
    void diffAfterAWriteFindsNothing_data();
    void diffAfterAWriteFindsNothing();
    void readJsonIsKeyedByField_data();
    void readJsonIsKeyedByField();
    void cloneKeepsEachModulesIdentity();
    void cloneGoesOnPastFailedModules();
    void portProblems_data();
    void portProblems();
    void ipMacAndClock();
    void slipsEndAtOnce_data();
    void slipsEndAtOnce();
    void portPathsAreUsedAsTheyAre();
    void unusualValuesWarnAndAreSentAsTheWindowSends();
    void theLiveViewFitsANarrowTerminal();
    void writeKeepsTheSerialNumber_data();
    void writeKeepsTheSerialNumber();
    void keptIdentityComesBackByteForByte_data();
    void keptIdentityComesBackByteForByte();
    void chosenSectionsGoOutWhole_data();
    void chosenSectionsGoOutWhole();
    void aSetsAnswerDoesNotDecide();
    void signalLetsTheSectionInFlightFinish_data();
    void signalLetsTheSectionInFlightFinish();
    void answerThatIsNotSettingsIsNotUsed();
    void emptyKeepIsAUsageError_data();
    void emptyKeepIsAUsageError();
    void cloneGivesNoTwoModulesOneIdentity_data();
    void cloneGivesNoTwoModulesOneIdentity();
    void writesGoStraightOnAndReadBackWhatTheyCompare_data();
    void writesGoStraightOnAndReadBackWhatTheyCompare();
    void planApplyAndApplyAgain();
    void applyGoesOnPastAModuleThatFails();
    void restoreBringsBackTheAsFoundBytes();
    void badPlantListSendsNothing_data();
    void badPlantListSendsNothing();
    void unusualRowValuesAreNamedByTheirRow();

private:
    // Blocks until the tool has ended. A test that has to act while the tool runs, by a signal or
    // by reading its terminal, starts a QProcess of its own instead.
    Run cli(const QStringList &arguments, const QString &folder = {});
    QByteArray readModule(const QString &port);
    QByteArray moduleFile();

    // One path for the whole suite, emptied by init(). Many tests count the files in it or in a
    // folder below it, so whatever a test puts here counts too.
    QTemporaryDir m_work;
    QByteArray m_moduleFile; // what module 1 of a fresh rack holds, as a settings file
};

// Runs once before the tests. Failing here makes QTest skip them all with one clear message, where
// an empty program name would make each rack and each run fail on its own.
void TestCli::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KORVA410_SIM") || qEnvironmentVariableIsEmpty("KORVA410_CLI"))
        QFAIL("KORVA410_SIM and KORVA410_CLI must name the executables (CTest sets them)");
}

void TestCli::init()
{
    // This removes the folder itself and not just its content, so it has to be made again. The
    // path stays the same, and m_work still deletes it at the end of the suite. Without the
    // clean-up the counts of backup files would include those of earlier rows.
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

// The folder is the tool's working directory, needed where the arguments hold relative paths; left
// empty, the tool runs in the test's own. The arguments are passed as a list without a shell, so
// an empty string or one with blanks arrives as exactly one argument.
Run TestCli::cli(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(qEnvironmentVariable("KORVA410_CLI"), arguments);
    Run run;
    // On a timeout the result keeps status -1 and empty output. The process object goes out of
    // scope here, and QProcess kills a process that still runs when it is destroyed.
    if (!process.waitForFinished(kWaitMs))
        return run;
    // After a crash QProcess's exit code has no meaning, so it is replaced by -1 and cannot pass
    // for one of the tool's own statuses.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// Gives the module's settings as the bytes of a settings file, or nothing if the read failed. Each
// successful call adds three commands to the module's log (load all, network read, MAC read) and
// one full load-all answer; tests that count either must allow for it.
QByteArray TestCli::readModule(const QString &port)
{
    const Run run = cli({QStringLiteral("read"), port});
    return run.status == 0 ? run.out : QByteArray();
}

// Reads from a rack of its own, so a test can have a good settings file while its own rack has not
// received a single command. The bytes are kept for the rest of the suite; a failed attempt leaves
// them empty and the next call tries again.
QByteArray TestCli::moduleFile()
{
    if (m_moduleFile.isEmpty()) {
        Rack rack(1);
        if (rack.ready())
            m_moduleFile = readModule(rack.port(1));
    }
    return m_moduleFile;
}

// Writing back what was just read must change nothing, which is checked in three ways: the text of
// the file, the raw load-all answers and the backup. The log also fixes the order of the commands.
void TestCli::readThenWriteLeavesTheModuleByteIdentical()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));
    QCOMPARE(cli({QStringLiteral("read"), rack.port(1), QStringLiteral("-o"), file}).status, 0);
    QCOMPARE(lines(readFile(file)).size(), 125);

    // The network and MAC blocks go out because the two options ask for them; without these the
    // write would send the six sections alone. The backups get a folder of their own, so that the
    // count further down does not include module.dat.
    const Run write = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--network"),
                           QStringLiteral("--mac"), QStringLiteral("--backup-dir"), backups});
    QVERIFY2(write.status == 0, write.err.constData());
    // This read adds three commands at the end of the log. The mid(3, 14) below leaves them out
    // along with the first read's three: the 14 between are 3 of the as-found read, 6 sections, 2
    // blocks and 3 of the read-back.
    QCOMPARE(readModule(rack.port(1)), readFile(file));

    // Every load-all answer (the read, the write's as-found read and its
    // read-back, the last read) holds the same bytes.
    const QStringList answers = rack.loadAnswers(1);
    QCOMPARE(answers.size(), 4);
    for (const QString &answer : answers)
        QCOMPARE(answer, answers.first());
    // The write: its as-found read, the sections in the window's order, the blocks, the read-back.
    QCOMPARE(rack.commands(1).mid(3, 14),
             QStringList({"load all", "network read", "MAC read", "channel set", "channel set", "channel set",
                          "channel set", "AUX set", "system set", "network set", "MAC set", "load all",
                          "network read", "MAC read"}));
    // The as-found backup is the file the read gave.
    const QStringList kept = QDir(backups).entryList(QDir::Files);
    // One write makes one backup, named after the serial number the module held, followed by an
    // underscore. Later tests find backups by that beginning.
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept.first().startsWith(QLatin1String("21070415_")));
    QCOMPARE(readFile(QDir(backups).filePath(kept.first())), readFile(file));
}

void TestCli::writeOfABadValueSendsNothing()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString good = QDir(m_work.path()).filePath(QStringLiteral("good.dat"));
    QCOMPARE(cli({QStringLiteral("read"), rack.port(1), QStringLiteral("-o"), good}).status, 0);
    // The read that made good.dat has already left commands in the log, so the check at the end
    // compares with this count and not with zero.
    const int commandsBefore = int(rack.commands(1).size());
    const QString bad = QDir(m_work.path()).filePath(QStringLiteral("bad.dat"));
    QVERIFY(writeFile(bad, withLine(readFile(good), kLineCh2Danger, "7,1x")));

    const Run run = cli({QStringLiteral("write"), rack.port(1), bad, QStringLiteral("--backup-dir"), m_work.path()});
    // For a write, 2 means that it was refused before anything was sent, while 1 means that the
    // exchange with the module failed.
    QCOMPARE(run.status, 2);
    const QString message = QString::fromLocal8Bit(run.err);
    QVERIFY2(message.contains(QLatin1String("line 32")) && message.contains(QLatin1String("CH2"))
                 && message.contains(QLatin1String("7,1x")),
             qPrintable(message));
    // One line end means a message of exactly one line, so a script or a log gets one entry for
    // one mistake.
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QCOMPARE(rack.commands(1).size(), commandsBefore);
}

void TestCli::writeStopsAtTheFirstUnansweredSection()
{
    // Answers the first read (3 commands), the write's own read (3) and
    // channel 1; silent from channel 2 on.
    Rack rack(1, {QStringLiteral("1:stop-after=7")});
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    QVERIFY(writeFile(file, readModule(rack.port(1))));
    // The fault's budget of 7 answers holds only if the first read used three of them. If a read
    // took more or fewer commands, the module would fall silent at another section and the checks
    // below would mislead.
    QCOMPARE(rack.commands(1).size(), 3);

    const Run run = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--backup-dir"), m_work.path()});
    QCOMPARE(run.status, 1);
    const QString message = QString::fromLocal8Bit(run.err);
    QVERIFY2(message.contains(rack.port(1)) && message.contains(QLatin1String("no answer"))
                 && message.contains(QLatin1String("CH2")),
             qPrintable(message));
    // The second "channel set" is CH2's: its command reached the module but got no answer. CH3 and
    // what follows do not appear, which shows that the tool neither repeats a section nor goes on
    // to the next.
    QCOMPARE(rack.commands(1).mid(3), QStringList({"load all", "network read", "MAC read", "channel set",
                                                   "channel set"}));
    // What the module holds now, and how to put back what it held.
    const QStringList kept = QDir(m_work.path()).entryList({QStringLiteral("2107*")}, QDir::Files);
    // The backup lies in the same folder as module.dat, so it is picked by the first digits of its
    // serial number.
    QCOMPARE(kept.size(), 1);
    const QString backup = QDir(m_work.path()).filePath(kept.first());
    // The text is compared whole, because a user is meant to copy its last part as a command. The
    // backup's path stands in it twice, as the file that was kept and as the argument of the write
    // that puts it back.
    QVERIFY2(message.contains(QStringLiteral("; written: CH1; not written: CH2, CH3, CH4, AUX, SYSTEM; as found kept in %1; "
                                             "to put it back: korva410-cli write %2 %1\n")
                                  .arg(backup, rack.port(1))),
             qPrintable(message));
}

void TestCli::diff_data()
{
    // A line of 0 means that the second file is an unchanged copy. The words in "shown" are the
    // setting's name, the value a fresh module 1 holds and the changed one, all of which have to
    // stand in the one line of output.
    QTest::addColumn<bool>("againstPort");
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("file, same") << false << 0 << QByteArray() << 0 << QStringList();
    QTest::newRow("file, CH3 D1") << false << kLineCh3Danger << QByteArray("2.7") << 1
                                  << QStringList{"CH3", "2.0", "2.7"};
    QTest::newRow("file, IP") << false << kLineIp4 << QByteArray("77") << 1 << QStringList{"IP", "40", "77"};
    QTest::newRow("port, same") << true << 0 << QByteArray() << 0 << QStringList();
    QTest::newRow("port, CH3 D1") << true << kLineCh3Danger << QByteArray("2.7") << 1
                                  << QStringList{"CH3", "2.0", "2.7"};
    QTest::newRow("port, IP") << true << kLineIp4 << QByteArray("77") << 1 << QStringList{"IP", "40", "77"};
}

void TestCli::diff()
{
    QFETCH(bool, againstPort);
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    QFETCH(int, status);
    QFETCH(QStringList, shown);

    Rack rack(1);
    QVERIFY(rack.ready());
    const QByteArray read = readModule(rack.port(1));
    QVERIFY(!read.isEmpty());
    const QString original = QDir(m_work.path()).filePath(QStringLiteral("original.dat"));
    const QString changed = QDir(m_work.path()).filePath(QStringLiteral("changed.dat"));
    QVERIFY(writeFile(original, read));
    QVERIFY(writeFile(changed, line > 0 ? withLine(read, line, text) : read));

    const Run run = cli({QStringLiteral("diff"), againstPort ? rack.port(1) : original, changed});
    // The status follows the usual convention of a diff: 0 for no difference, 1 for at least one.
    QCOMPARE(run.status, status);
    const QString output = QString::fromLocal8Bit(run.out);
    if (status == 0)
        QCOMPARE(output.trimmed(), QString());
    else
        QCOMPARE(output.trimmed().count(QLatin1Char('\n')), 0); // one differing setting, one line
    for (const QString &word : shown)
        QVERIFY2(output.contains(word), qPrintable(output));

    // Both operands here are files, in the rows with a port as well. The read and the simulated
    // module hold the same settings, so the status and the number of differences are the same as
    // in the text run.
    const Run json = cli({QStringLiteral("diff"), QStringLiteral("--json"), original, changed});
    QCOMPARE(json.status, status);
    const QJsonArray differences = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("differences")).toArray();
    QCOMPARE(differences.size(), status == 0 ? 0 : 1);
}

// Right after a write of a file, the module holds what the file says, though
// not in the file's words: a module compared with the file has no difference,
// two files with those words do.
void TestCli::diffAfterAWriteFindsNothing_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QByteArray>("text");
    // The module hands back a number in its own form, 7.1 for a file's 7.10 and 2.0 for a file's
    // 2. A comparison with a module has to work on the value as it is sent, or a fresh write would
    // look as if it had failed.
    QTest::newRow("CH1 D1 7.10 against 7.1") << kLineCh1Danger << QByteArray("7.10");
    QTest::newRow("CH3 D1 2 against 2.0") << kLineCh3Danger << QByteArray("2");
    // The name has 11 characters where a module keeps 9, so the file's text cannot come back
    // whole. The comparison must allow for that loss too.
    QTest::newRow("CH1 name longer than a module keeps") << kLineCh1Name << QByteArray("Fan DE side");
}

void TestCli::diffAfterAWriteFindsNothing()
{
    QFETCH(int, line);
    QFETCH(QByteArray, text);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QByteArray read = readModule(rack.port(1));
    QVERIFY(!read.isEmpty());
    const QString original = QDir(m_work.path()).filePath(QStringLiteral("original.dat"));
    const QString written = QDir(m_work.path()).filePath(QStringLiteral("written.dat"));
    QVERIFY(writeFile(original, read));
    QVERIFY(writeFile(written, withLine(read, line, text)));
    const Run write = cli({QStringLiteral("write"), rack.port(1), written, QStringLiteral("--backup-dir"), m_work.path()});
    QVERIFY2(write.status == 0, write.err.constData());

    // The module is compared with the very file that was just written to it, in text and then as
    // JSON. Both must report no difference although the words differ.
    const Run diff = cli({QStringLiteral("diff"), rack.port(1), written});
    QVERIFY2(diff.status == 0, diff.out.constData());
    QCOMPARE(diff.out, QByteArray());
    const Run json = cli({QStringLiteral("diff"), QStringLiteral("--json"), rack.port(1), written});
    QCOMPARE(json.status, 0);
    QCOMPARE(QJsonDocument::fromJson(json.out).object().value(QStringLiteral("differences")).toArray(), QJsonArray());

    // Between two files the text counts: original.dat has the module's words and written.dat the
    // row's. The same pair of settings that was equal above now gives one difference, with status
    // 1.
    const Run files = cli({QStringLiteral("diff"), QStringLiteral("--json"), original, written});
    QCOMPARE(files.status, 1);
    const QJsonArray differences = QJsonDocument::fromJson(files.out).object().value(QStringLiteral("differences")).toArray();
    QCOMPARE(differences.size(), 1);
    QCOMPARE(differences.at(0).toObject().value(QStringLiteral("line")).toInt(), line);
    // "second" is the text from the second operand, unchanged as it stands in the file. For the
    // first row that is "7.10" and not "7.1".
    QCOMPARE(differences.at(0).toObject().value(QStringLiteral("second")).toString(), QString::fromLatin1(text));
}

// read --json: the settings keyed by field, each with the caption the window
// shows and a typed value.
void TestCli::readJsonIsKeyedByField_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("text") << "ch1.point_name" << "CH1 Point Name" << QJsonValue(QStringLiteral("Fan DE"));
    QTest::newRow("number") << "ch1.danger1" << "CH1 1Step Alarm Danger (D1)" << QJsonValue(7.1);
    // A setting chosen from a list carries both the index of the item and its text, so a reader of
    // the JSON needs no copy of the list.
    QTest::newRow("chosen item") << "ch4.used" << "CH4 Used/Not Used"
                                 << QJsonValue(QJsonObject{{QStringLiteral("item"), 1},
                                                           {QStringLiteral("text"), QStringLiteral("Not Used")}});
    QTest::newRow("flag") << "aux.temperature_type" << QStringLiteral("10mV/\u2103") << QJsonValue(true);
    // The serial number is a string, while the IP octet in the next row is a number. QJsonValue
    // compares the type along with the value, so "40" in place of 40 would fail the test.
    QTest::newRow("serial number") << "system.serial_number" << "SN" << QJsonValue(QStringLiteral("21070415"));
    QTest::newRow("IP") << "network.ip4" << "IP 4" << QJsonValue(40);
}

void TestCli::readJsonIsKeyedByField()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QJsonValue, value);
    Rack rack(1);
    QVERIFY(rack.ready());
    const Run read = cli({QStringLiteral("read"), QStringLiteral("--json"), rack.port(1)});
    QCOMPARE(read.status, 0);
    const QJsonObject settings = QJsonDocument::fromJson(read.out).object().value(QStringLiteral("settings")).toObject();
    // One key for each of the 125 lines of the settings file. Two lines that shared a key would
    // overwrite each other in the object and make this count too small.
    QCOMPARE(settings.size(), 125);
    const QJsonObject setting = settings.value(key).toObject();
    QCOMPARE(setting.value(QStringLiteral("caption")).toString(), caption);
    QCOMPARE(setting.value(QStringLiteral("value")), value);
}

void TestCli::cloneKeepsEachModulesIdentity()
{
    Rack rack(4);
    QVERIFY(rack.ready());
    QByteArray source = readModule(rack.port(1));
    source = withLine(source, kLineCh1Name, "Pump DE");
    source = withLine(source, kLineCh3Danger, "2.7");
    // The serial number and the IP octet are values that no module of the rack has. If the clone
    // let the file's identity through, it would show in the final comparison, for module 1 as
    // well.
    source = withLine(source, kLineSerial, "99999999");
    source = withLine(source, kLineIp4, "99");
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, source));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));

    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), backups};
    for (int n = 1; n <= 4; ++n)
        arguments << rack.port(n);
    const Run run = cli(arguments);
    QVERIFY2(run.status == 0, QByteArray(run.out + run.err).constData());

    for (int n = 1; n <= 4; ++n) {
        QByteArray expected = source;
        const QMap<int, QByteArray> identity = identityOf(n);
        for (auto it = identity.cbegin(); it != identity.cend(); ++it)
            expected = withLine(expected, it.key(), it.value());
        QCOMPARE(readModule(rack.port(n)), expected);
    }
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 4);
}

void TestCli::cloneGoesOnPastFailedModules()
{
    // Module 2 never answers; module 3 leaves the line at its fifth command (channel 2).
    Rack rack(4, {QStringLiteral("2:silent"), QStringLiteral("3:vanish-at=5")});
    // The number 5 comes from three commands of the as-found read and one for CH1, so the fifth
    // command is CH2's. Modules 1 and 4 have no fault and stand on both sides of the failing ones.
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, withLine(readModule(rack.port(1)), kLineCh1Name, "Pump DE")));

    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), m_work.path()};
    for (int n = 1; n <= 4; ++n)
        arguments << rack.port(n);
    const Run run = cli(arguments);
    // One failed module is enough for status 1, although two of the four were written and
    // verified.
    QCOMPARE(run.status, 1);
    // The table at the end: one row per port, in the order given.
    const QStringList output = QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'));
    const qsizetype header =
        output.lastIndexOf(QRegularExpression(QStringLiteral("^port +serial number +IP +MAC +time +result$")));
    QVERIFY2(header >= 0 && output.size() > header + 4, run.out.constData());
    // Returns the row only if it starts with the port expected at that place, otherwise an empty
    // string, so a table in the wrong order fails the checks below. The blank after the port keeps
    // module1 from matching a longer name such as module10.
    const auto rowOf = [&output, &rack, header](int n) {
        const QString row = output.at(header + n);
        return row.startsWith(rack.port(n) + QLatin1Char(' ')) ? row : QString();
    };
    // The two blanks belong to the gap between columns, so "ok" must be the start of the result
    // cell and not part of some other text.
    QVERIFY2(rowOf(1).contains(QLatin1String("  ok")), qPrintable(rowOf(1)));
    QVERIFY2(rowOf(2).contains(QLatin1String("failed: no answer to load all")), qPrintable(rowOf(2)));
    QVERIFY2(rowOf(3).contains(QLatin1String("failed: the device vanished")), qPrintable(rowOf(3)));
    // Module 3 was interrupted half-way, so its row must tell what it holds now, where the backup
    // lies and which command puts it back. Module 2 failed at its read; its row says that nothing
    // was written and needs no way back.
    QVERIFY2(rowOf(3).contains(QLatin1String("; written: CH1; not written: CH2, CH3, CH4, AUX, SYSTEM; as found kept in "))
                 && rowOf(3).contains(QLatin1String("; to put it back: korva410-cli write ") + rack.port(3) + QLatin1Char(' ')),
             qPrintable(rowOf(3)));
    QVERIFY2(rowOf(2).endsWith(QLatin1String("; nothing was written")), qPrintable(rowOf(2)));
    QVERIFY2(rowOf(4).contains(QLatin1String("  ok")), qPrintable(rowOf(4)));
    // Module 4 comes after both failures in the order of the ports. Reading its new name back
    // shows that it was really written and not just reported as ok.
    QVERIFY(readModule(rack.port(4)).startsWith("Pump DE\r\n"));
    // Standard error alone says which failed and why, one line each.
    const QStringList errors = QString::fromLocal8Bit(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The successful modules leave no line here. The two errors are expected in the order of the
    // ports, whichever of them failed first.
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith(QLatin1String("korva410-cli clone: ") + rack.port(2) + QLatin1String(": no answer to load all")),
             qPrintable(errors.at(0)));
    QVERIFY2(errors.at(1).startsWith(QLatin1String("korva410-cli clone: ") + rack.port(3) + QLatin1String(": the device vanished"))
                 && errors.at(1).contains(QLatin1String("; to put it back: korva410-cli write ")),
             qPrintable(errors.at(1)));
}

void TestCli::portProblems_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    QTest::newRow("silent") << QStringLiteral("1:silent") << QString()
                            << QStringLiteral("no answer to load all within 200 ms");
    QTest::newRow("short load") << QStringLiteral("1:short-load=100") << QString()
                                << QStringLiteral("incomplete answer to load all");
    // The port goes away at the first command, so the failure comes while the tool is reading, not
    // while it is opening the port.
    QTest::newRow("vanished") << QStringLiteral("1:vanish-at=1") << QString()
                              << QStringLiteral("the device vanished while reading");
}

void TestCli::portProblems()
{
    QFETCH(QString, fault);
    QFETCH(QString, port);
    QFETCH(QString, message);

    Rack rack(1, fault.isEmpty() ? QStringList() : QStringList{fault});
    QVERIFY(rack.ready());
    // An empty port in a row stands for the rack's own module 1; its path is not known until the
    // rack has started.
    const QString target = port.isEmpty() ? rack.port(1) : port;
    const Run run = cli({QStringLiteral("read"), target});
    QCOMPARE(run.status, 1);
    // Since a read prints the settings on standard output, a failed one must print nothing there.
    // Otherwise a redirected output file could be taken for a settings file.
    QCOMPARE(run.out, QByteArray());
    const QString error = QString::fromLocal8Bit(run.err);
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QVERIFY2(error.contains(target + QLatin1String(": ") + message), qPrintable(error));
}

void TestCli::ipMacAndClock()
{
    // Module 2 has values of its own, an IP ending in 41 and a MAC ending in EF. An answer built
    // from module 1's identity would be noticed.
    Rack rack(2);
    QVERIFY(rack.ready());
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2)}).out, QByteArray("192.168.0.41\n"));
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2)}).out, QByteArray("00:1A:2B:3C:4D:EF\n"));

    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2), QStringLiteral("10.1.2.3"), QStringLiteral("--backup-dir"),
                  m_work.path()}).status, 0);
    // The address is given with dashes and small letters and read back with colons and capitals.
    // The tool accepts the one form and prints the other.
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2), QStringLiteral("02-00-5e-10-00-01"),
                  QStringLiteral("--backup-dir"), m_work.path()}).status, 0);
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2)}).out, QByteArray("10.1.2.3\n"));
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2)}).out, QByteArray("02:00:5E:10:00:01\n"));
    // 300 does not fit in an octet, so the address is refused with status 2. This run must not
    // leave a backup, which the count at the end would reveal.
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2), QStringLiteral("10.1.2.300")}).status, 2);

    QCOMPARE(cli({QStringLiteral("clock"), rack.port(2), QStringLiteral("--backup-dir"), m_work.path()}).status, 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(rack.log(2).filter(QStringLiteral("clock set to %1").arg(today)).size() == 1);
    // A backup before each write: IP, MAC, clock.
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files).size(), 3);
}

// Slips made at a terminal, each refused at once in one line that says what
// is wrong, with status 2, before anything reaches a module. In the
// arguments, @PORT and @PORT2 are modules 1 and 2 of a rack, @ALIAS module 1
// spelt another way, @WORK the test's folder and @NAME a file made there.
void TestCli::slipsEndAtOnce_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("gist");
    QTest::addColumn<bool>("held");        // another program holds module 1's port
    QTest::addColumn<QString>("table");    // what the table on standard output says; none when empty

    // Fills in the two columns that most rows leave at their defaults. The texts are converted
    // from UTF-8 so that the expected message reaches the test as a QString.
    const auto row = [](const char *name, const QStringList &arguments, const char *gist, bool held = false,
                        const char *table = "") {
        QTest::newRow(name) << arguments << QString::fromUtf8(gist) << held << QString::fromUtf8(table);
    };
    row("write, arguments swapped", {"write", "@good.dat", "@PORT"},
        "module1 is a device, not a settings file; are the arguments swapped? (korva410-cli write PORT FILE)");
    row("write, a file as the port", {"write", "@good.dat", "@good.dat"},
        "good.dat is a file, not a serial port; are the arguments swapped? (korva410-cli write PORT FILE)");
    row("clone, arguments swapped", {"clone", "@PORT", "@good.dat"},
        "module1 is a device, not a settings file; are the arguments swapped? (korva410-cli clone FILE PORT...)");
    // This device delivers bytes without end, so the tool has to refuse it by its kind; waiting
    // for the end of the file would take for ever. The --only option makes no difference to that.
    row("write, /dev/zero as the file", {"write", "@PORT", "/dev/zero", "--only", "ch1"},
        "/dev/zero is a device, not a settings file");
    // Opening a named pipe for reading blocks until somebody opens it for writing. Nobody does
    // here, so the tool must look at the kind of file before it opens it.
    row("write, a pipe as the file", {"write", "@PORT", "@pipe.dat"}, "pipe.dat is a named pipe, not a settings file");
    // The file has 70 * 1024 = 71680 bytes, above the limit of 65536.
    row("write, a large binary file", {"write", "@PORT", "@big.dat"},
        "big.dat is not a settings file: it is larger than 64 KB");
    // The first line has 300 characters against a limit of 256. Good settings follow it, so the
    // length of the line is what the refusal rests on.
    row("write, a line too long", {"write", "@PORT", "@long-line.dat"},
        "long-line.dat is not a settings file: its line 1 is longer than 256 bytes");
    // The two spellings differ as text, so the tool can find the clash only by looking at the
    // device behind them. The message names that device under /dev/pts/, where pseudo-terminals
    // live. The ports stand after another valid one, so all pairs have to be compared.
    row("clone, one device spelt twice", {"clone", "@good.dat", "@PORT2", "@PORT", "@ALIAS"},
        "are the same device (/dev/pts/");
    row("clone, one port named twice", {"clone", "@good.dat", "@PORT", "@PORT"}, "module1 is named twice; name each port once");
    row("read, no such port", {"read", "/dev/korva-none"}, "There is no device /dev/korva-none.");
    row("read, /dev/null", {"read", "/dev/null"}, "/dev/null is a device that is no terminal, not a serial port");
    row("read, a file as the port", {"read", "@good.dat"}, "good.dat is a file, not a serial port");
    // Here the reason for the port goes into the table on standard output, and standard error has
    // one summary line. It is the row that uses the table column.
    row("clone, no port opens", {"clone", "@good.dat", "/dev/korva-none"},
        "korva410-cli clone: no port opened; nothing was written", false, "There is no device /dev/korva-none.");
    // The text is completed in the test with the number and name of the process that holds the
    // port, as they are known only once it runs.
    row("write, a port in use", {"write", "@PORT", "@good.dat", "--backup-dir", "@WORK"}, "in use by process", true);
    row("write, empty backup folder", {"write", "@PORT", "@good.dat", "--backup-dir", ""},
        "--backup-dir needs a folder");
    row("read, output folder missing", {"read", "@PORT", "-o", "/nonexistent/x.dat"},
        "cannot write /nonexistent/x.dat: there is no folder /nonexistent");
    // An argument that starts with a minus sign could be read as an unknown option. The message
    // shows that it is taken for the address it was meant to be.
    row("ip, a negative number", {"ip", "@PORT", "-1.2.3.4"}, "'-1.2.3.4' is not an IP address");
    row("mac, not an address", {"mac", "@PORT", "00:1A"}, "'00:1A' is not a MAC address");
    row("strict, slave number 0", {"write", "@PORT", "@slave0.dat", "--strict"},
        "slave0.dat line 110, Slave No.: 0 is the Modbus broadcast address, to which no module answers; refused "
        "(--strict), nothing was written");
    // The slave number is sent as one byte, so 300 goes out as 300 - 256 = 44. Without --strict
    // that would be a valid but different number, which is why the message names it.
    row("strict, slave number wraps to 44", {"write", "@PORT", "@slave300.dat", "--strict", "--only", "system"},
        "line 110, Slave No.: 300 does not fit in a byte (0 to 255) and is sent as 44");
    row("strict, a name longer than 9", {"clone", "@long-name.dat", "@PORT", "--strict"},
        "line 73, CH4 Point Name: \"Bearing DE2\" is longer than the 9 characters a module keeps");
    // "--only none" together with --network leaves the network block as the one thing to write, so
    // the check of values has to cover the blocks as well as the sections.
    row("strict, an IP octet that wraps", {"write", "@PORT", "@ip300.dat", "--network", "--only", "none", "--strict"},
        "line 116, IP 1: 300 does not fit in a byte (0 to 255) and is sent as 44");
    row("strict, a selector outside its list", {"write", "@PORT", "@unit9.dat", "--strict"},
        "line 6, CH1 Engineering Unit: no item of its list is chosen");
    row("strict, IP 0.0.0.0", {"ip", "@PORT", "0.0.0.0", "--strict"}, "IP address 0.0.0.0 means no address");
    row("strict, broadcast MAC", {"mac", "@PORT", "FF:FF:FF:FF:FF:FF", "--strict"},
        "MAC address FF:FF:FF:FF:FF:FF is the broadcast address");
    row("strict, multicast MAC", {"mac", "@PORT", "01:00:5E:00:00:01", "--strict"}, "is a multicast address");
}

void TestCli::slipsEndAtOnce()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, gist);
    QFETCH(bool, held);
    QFETCH(QString, table);

    // Taken before the rack starts and from another module, so that both modules of this rack must
    // still have an empty command list at the end.
    const QByteArray good = moduleFile();
    QVERIFY(!good.isEmpty());
    Rack rack(2);
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    const QMap<QString, QByteArray> files{
        {"good.dat", good},
        {"big.dat", QByteArray(70 * 1024, '\x7F')},
        {"long-line.dat", QByteArray(300, 'A') + "\r\n" + good},
        {"slave0.dat", withLine(good, kLineSlave, "0")},
        {"slave300.dat", withLine(good, kLineSlave, "300")},
        {"long-name.dat", withLine(good, 73, "Bearing DE2")},
        {"ip300.dat", withLine(good, 116, "300")},
        {"unit9.dat", withLine(good, 6, "9")},
    };
    for (auto file = files.begin(); file != files.end(); ++file)
        QVERIFY(writeFile(work.filePath(file.key()), file.value()));
    QVERIFY(::mkfifo(QFile::encodeName(work.filePath(QStringLiteral("pipe.dat"))).constData(), 0600) == 0);

    const QFileInfo port(rack.port(1));
    // Leaves the rack's folder and enters it again, as in /tmp/x/../x/module1. It is a different
    // string for the same link.
    const QString alias = port.absolutePath() + QLatin1String("/../") + port.dir().dirName() + QLatin1String("/module1");
    // The fixed names are compared first. The last branch takes anything else that starts with @
    // as a file in the work folder, so if it came first, @PORT would turn into a file called PORT.
    for (QString &argument : arguments) {
        if (argument == QLatin1String("@PORT"))
            argument = rack.port(1);
        else if (argument == QLatin1String("@PORT2"))
            argument = rack.port(2);
        else if (argument == QLatin1String("@ALIAS"))
            argument = alias;
        else if (argument == QLatin1String("@WORK"))
            argument = work.path();
        else if (argument.startsWith(QLatin1Char('@')))
            argument = work.filePath(argument.mid(1));
    }

    QProcess holder;
    if (held) {
        holder.start(qEnvironmentVariable("KORVA_PORT_HOLDER"), {QStringLiteral("hold"), rack.port(1)});
        QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
        // The helper prints "open" once it has the port. Starting the tool before that line would
        // be a race that the tool might win, and the port would then not be in use.
        QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
        QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));
        gist += QStringLiteral(" %1 (port_holder)").arg(holder.processId());
    }
    const Run run = cli(arguments);
    if (held) {
        // The helper ends when its standard input is closed. This is done before the checks,
        // because a failed check returns from the test at once and would leave the helper holding
        // the port.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(20000));
    }
    const QString error = QString::fromLocal8Bit(run.err);
    QVERIFY2(error.contains(gist), qPrintable(error));
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QCOMPARE(run.status, 2);
    if (table.isEmpty())
        QCOMPARE(run.out, QByteArray());
    else
        QVERIFY2(QString::fromLocal8Bit(run.out).contains(table), run.out.constData());
    // The refusal must come before the first byte, so not even a load all may appear. The second
    // module is checked too, since a clone could have begun with it.
    QCOMPARE(rack.commands(1), QStringList());
    QCOMPARE(rack.commands(2), QStringList());
}

// A port given as a path is that path, relative ones and links included.
void TestCli::portPathsAreUsedAsTheyAre()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QFileInfo port(rack.port(1));
    // The folder above the rack's own. Started there, the tool can reach the port by the last
    // folder name and "module1", without a leading slash or dot.
    const QString parent = QFileInfo(port.absolutePath()).absolutePath();
    const QString relative = port.dir().dirName() + QLatin1String("/module1");
    // The first spelling has no sign of being a path except the slash inside; the second goes
    // down, up and down again. Both have to lead to module 1, recognised by its address.
    for (const QString &spelling : {relative, QStringLiteral("./%1/../%1/module1").arg(port.dir().dirName())}) {
        const Run run = cli({QStringLiteral("ip"), spelling}, parent);
        QVERIFY2(run.status == 0, run.err.constData());
        QCOMPARE(run.out, QByteArray("192.168.0.40\n"));
    }
}

// Without --strict an unusual value is a warning naming the setting, and the
// module gets it as the window would send it; a byte-order mark an editor put
// first is no part of CH1's name.
void TestCli::unusualValuesWarnAndAreSentAsTheWindowSends()
{
    const QByteArray good = moduleFile();
    QVERIFY(!good.isEmpty());
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("edited.dat"));
    // Slave number 0 is the unusual value. The name has 7 characters and fits in a module, so it
    // must cause no warning of its own.
    const QByteArray edited = withLine(withLine(good, kLineSlave, "0"), kLineCh1Name, "Fan NDE");
    // If the three bytes of the mark were taken as text, they would become part of CH1's name, and
    // the read at the end would differ from the edited file.
    QVERIFY(writeFile(file, "\xEF\xBB\xBF" + edited));

    const Run run = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--backup-dir"), m_work.path()});
    QVERIFY2(run.status == 0, run.err.constData());
    // The whole of standard error is compared, so a second warning, for instance about the mark or
    // the name, would fail the test. The line number is still 110, as the mark adds no line.
    QCOMPARE(QString::fromLocal8Bit(run.err),
             QStringLiteral("korva410-cli write: warning: %1 line 110, Slave No.: 0 is the Modbus broadcast address, "
                            "to which no module answers\n").arg(file));
    QCOMPARE(readModule(rack.port(1)), edited);
}

// On a terminal narrower than a port's line, each line is cut to the width,
// so that redrawing one line per port stays in place.
void TestCli::theLiveViewFitsANarrowTerminal()
{
    const QByteArray good = moduleFile();
    QVERIFY(!good.isEmpty());
    Rack rack(2);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("good.dat"));
    QVERIFY(writeFile(file, good));
    TestTerminal terminal;
    QVERIFY(terminal.ok());
    // The width is set before the tool starts, so its first drawing already meets a terminal of 40
    // columns.
    winsize size{};
    size.ws_col = 40;
    size.ws_row = 24;
    QVERIFY(::ioctl(terminal.master, TIOCSWINSZ, &size) == 0);

    QProcess process;
    // Standard output alone goes to the terminal; its other end, the master, is read by the test.
    // cli() cannot be used here, since its output goes through a pipe.
    process.setStandardOutputFile(terminal.device);
    process.start(qEnvironmentVariable("KORVA410_CLI"),
                  {QStringLiteral("clone"), file, rack.port(1), rack.port(2), QStringLiteral("--backup-dir"), m_work.path()});
    QByteArray shown;
    // Takes what has arrived so far and returns. The master is switched to non-blocking before the
    // first call, so read() gives -1 when nothing is waiting; in blocking mode the loop would hang
    // there.
    const auto drain = [&] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(terminal.master, buffer, sizeof buffer)) > 0)
            shown.append(buffer, got);
    };
    ::fcntl(terminal.master, F_SETFL, ::fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
    // The terminal has to be emptied while the tool runs. Its buffer is limited, and a tool that
    // writes into a full one would wait for ever.
    while (!process.waitForFinished(50))
        drain();
    // Output written between the last look and the end of the process is still in the terminal and
    // is fetched here.
    drain();
    QCOMPARE(process.exitCode(), 0);
    // Every line the live view draws follows "erase the line".
    const QList<QByteArray> drawn = shown.split('\x1b');
    int lines = 0;
    for (const QByteArray &part : drawn) {
        if (!part.startsWith("[2K"))
            continue;
        const QByteArray line = part.mid(3).split('\n').first().trimmed();
        // At least one column must stay free. A line that filled all 40 could make the terminal
        // wrap, and the cursor movements for the next round would then miss by one row.
        QVERIFY2(line.size() < 40, line.constData());
        ++lines;
    }
    // Keeps the test from passing because no line was drawn at all. Four is two lines for each of
    // the two ports.
    QVERIFY(lines >= 4);
}

// The module keeps its serial number unless the file's is asked for; the line
// after the write names the one it holds.
void TestCli::writeKeepsTheSerialNumber_data()
{
    // "options" is added to the write, and "held" is the serial number the module must have
    // afterwards. The file says 99999999 in both rows, so the option alone decides.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("held");
    QTest::newRow("kept") << QStringList() << QByteArray("21070415");
    QTest::newRow("--serial") << QStringList{QStringLiteral("--serial")} << QByteArray("99999999");
}

void TestCli::writeKeepsTheSerialNumber()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, held);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("template.dat"));
    // The new name serves as proof that the write took place. Without it the "kept" row would also
    // pass if the tool had sent nothing.
    QVERIFY(writeFile(file, withLine(withLine(readModule(rack.port(1)), kLineSerial, "99999999"), kLineCh1Name, "Pump DE")));

    const Run run = cli(QStringList{QStringLiteral("write"), rack.port(1), file, QStringLiteral("--backup-dir"),
                                    m_work.path()} + options);
    QVERIFY2(run.status == 0, run.err.constData());
    const QList<QByteArray> read = lines(readModule(rack.port(1)));
    QCOMPARE(read.value(kLineSerial - 1), held);
    QCOMPARE(read.value(kLineCh1Name - 1), QByteArray("Pump DE"));
    // The bracketed text has to name the number the module really holds. In the "kept" row that is
    // not the one in the file.
    QVERIFY2(run.out.contains(QByteArray("(serial number " + held + ";")), run.out.constData());
}

// A serial number of all ten bytes (no terminating zero) is sent back as it
// was by every verb that keeps it.
void TestCli::keptIdentityComesBackByteForByte_data()
{
    QTest::addColumn<bool>("clone");
    QTest::newRow("clone") << true;
    QTest::newRow("write") << false;
}

void TestCli::keptIdentityComesBackByteForByte()
{
    QFETCH(bool, clone);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QByteArray file = readModule(rack.port(1));
    QVERIFY(!file.isEmpty());
    // The first 36 bytes of a load-all answer are the system record, the same size as a system
    // set's payload. The record is taken from the module itself, so that just the serial number
    // changes below.
    QByteArray system = rack.lastImage(1).left(36);
    QCOMPARE(system.size(), 36);
    // Exactly ten characters fill the serial number's field to the end. Code that expects a
    // terminating zero would run on into the next field or cut off the last digit.
    system.replace(0, 10, "2107041599");
    QVERIFY(setSystemRecordOnLine(rack.port(1), system));
    // The helper returns once the bytes have been sent. Starting the tool before the module has
    // stored them could make it read the old serial number.
    QTRY_COMPARE(rack.log(1).filter(QStringLiteral("stored the system record")).size(), 1);

    const QString path = QDir(m_work.path()).filePath(QStringLiteral("template.dat"));
    // This file was read before the change and still has 21070415. The ten digits expected below
    // can therefore come only from what the module held when the tool read it.
    QVERIFY(writeFile(path, withLine(file, kLineCh1Name, "Pump DE")));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));
    const Run run = cli(clone ? QStringList{QStringLiteral("clone"), path, QStringLiteral("--backup-dir"), backups, rack.port(1)}
                              : QStringList{QStringLiteral("write"), rack.port(1), path, QStringLiteral("--backup-dir"), backups});
    QVERIFY2(run.status == 0, QByteArray(run.out + run.err).constData());
    // Shows that the system record was really sent again. If the tool had left it out, the serial
    // number would have survived without being tested.
    QCOMPARE(rack.sets(1).last(), QStringLiteral("system set"));
    const QByteArray held = rack.lastImage(1);
    QCOMPARE(held.left(10), QByteArray("2107041599"));
    // Channel 1's record starts right after the 36 bytes of the system record, with the name
    // first. The new name there shows that the channel was written in the same run.
    QCOMPARE(held.mid(36, 7), QByteArray("Pump DE"));
    QVERIFY2(run.out.contains("2107041599"), run.out.constData());
}

// The chosen sections go out one after the other, each whole; nothing else is sent.
void TestCli::chosenSectionsGoOutWhole_data()
{
    QTest::addColumn<QString>("only");
    QTest::addColumn<QStringList>("sets");
    QTest::addColumn<QStringList>("payloads");
    QTest::addColumn<QStringList>("stored");

    const QString channel = QStringLiteral("channel set");
    const QString channelPayload = QStringLiteral("channel set payload, 97 bytes");
    // The same expectation for each channel: one command, one payload and the record of that
    // channel. The stored line matters most, because the command's name does not say which channel
    // it was for.
    for (int n = 1; n <= 4; ++n) {
        QTest::addRow("ch%d", n) << QStringLiteral("ch%1").arg(n) << QStringList{channel} << QStringList{channelPayload}
                                 << QStringList{QStringLiteral("stored channel %1").arg(n)};
    }
    QTest::newRow("aux") << QStringLiteral("aux") << QStringList{"AUX set"} << QStringList{"AUX set payload, 40 bytes"}
                         << QStringList{"stored the AUX record"};
    QTest::newRow("system") << QStringLiteral("system") << QStringList{"system set"}
                            << QStringList{"system set payload, 36 bytes"} << QStringList{"stored the system record"};
    QTest::newRow("ch1,system") << QStringLiteral("ch1,system") << QStringList{channel, "system set"}
                                << QStringList{channelPayload, "system set payload, 36 bytes"}
                                << QStringList{"stored channel 1", "stored the system record"};
    // The option lists the sections in a mixed order, yet they are expected as CH2, CH4, AUX and
    // system. The order of sending is fixed, whatever order the user writes.
    QTest::newRow("system,ch4,aux,ch2") << QStringLiteral("system,ch4,aux,ch2")
                                        << QStringList{channel, channel, "AUX set", "system set"}
                                        << QStringList{channelPayload, channelPayload, "AUX set payload, 40 bytes",
                                                       "system set payload, 36 bytes"}
                                        << QStringList{"stored channel 2", "stored channel 4", "stored the AUX record",
                                                       "stored the system record"};
}

void TestCli::chosenSectionsGoOutWhole()
{
    QFETCH(QString, only);
    QFETCH(QStringList, sets);
    QFETCH(QStringList, payloads);
    QFETCH(QStringList, stored);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    QVERIFY(writeFile(file, readModule(rack.port(1))));

    // The module has already taken three commands for the file. This run adds three for its
    // as-found read, then the sets, so its read-back begins at index 6 plus the number of sets;
    // for "ch1,system" that is 8.
    const Run run = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--only"), only,
                         QStringLiteral("--backup-dir"), m_work.path()});
    QVERIFY2(run.status == 0, run.err.constData());
    QCOMPARE(rack.sets(1), sets);
    QCOMPARE(rack.payloads(1), payloads);
    // The text is kept to the end of the line here, where Rack::stored would cut it at a comma. A
    // remark the module adds after the record's name thus fails the comparison.
    QStringList storedNow;
    for (const QString &line : rack.log(1).filter(QStringLiteral("stored ")))
        storedNow += line.mid(line.indexOf(QLatin1String("stored ")));
    QCOMPARE(storedNow, stored);
    QCOMPARE(rack.log(1).filter(QStringLiteral("stopped after")), QStringList());
    // The read-back comes once every payload is in, and takes only the settings.
    QCOMPARE(rack.commands(1).mid(6 + int(sets.size())), QStringList({"load all"}));
}

// A set counts as taken whatever its answer; the read-back decides.
void TestCli::aSetsAnswerDoesNotDecide()
{
    // The module answers each set with the byte 0x15 but still stores the block. The tool must
    // neither stop at that byte nor report a failure, and the separate reads at the end confirm
    // that both addresses arrived.
    Rack rack(1, {QStringLiteral("1:set-answer=0x15")});
    QVERIFY(rack.ready());
    const Run ip = cli({QStringLiteral("ip"), rack.port(1), QStringLiteral("10.1.2.3"), QStringLiteral("--backup-dir"),
                        m_work.path()});
    QVERIFY2(ip.status == 0, ip.err.constData());
    const Run mac = cli({QStringLiteral("mac"), rack.port(1), QStringLiteral("02-00-5e-10-00-01"),
                         QStringLiteral("--backup-dir"), m_work.path()});
    QVERIFY2(mac.status == 0, mac.err.constData());
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(1)}).out, QByteArray("10.1.2.3\n"));
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(1)}).out, QByteArray("02:00:5E:10:00:01\n"));
}

// The first signal lets every module finish the section in flight, then
// the table comes and the status tells the signal; a second ends at once.
void TestCli::signalLetsTheSectionInFlightFinish_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("twice");
    // The expected exit codes follow from the number: 128 + 2 = 130 for SIGINT and 128 + 15 = 143
    // for SIGTERM on the usual platforms.
    QTest::newRow("SIGINT") << int(SIGINT) << false;
    QTest::newRow("SIGTERM") << int(SIGTERM) << false;
    QTest::newRow("SIGTERM twice") << int(SIGTERM) << true;
}

void TestCli::signalLetsTheSectionInFlightFinish()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, twice);
    Rack rack(4);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, withLine(readModule(rack.port(1)), kLineCh1Name, "Pump DE")));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));
    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), backups};
    for (int n = 1; n <= 4; ++n)
        arguments << rack.port(n);

    // The process is driven directly, because the signal has to be sent while it runs and cli()
    // returns after its end.
    QProcess process;
    process.start(qEnvironmentVariable("KORVA410_CLI"), arguments);
    // Collects the output over the whole run. QTRY_ evaluates its condition again and again, and
    // each round takes new bytes from the process, so what has been read must be kept for the
    // table check later.
    QByteArray output;
    // Told as its command goes out: the window of CH2 is open now.
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("writing CH2"), kWaitMs);
    ::kill(pid_t(process.processId()), signalNumber);
    // The second signal waits until the tool has reported the first. Two signals of one kind sent
    // in quick succession can merge into one, and the tool would then see a single one.
    if (twice) {
        QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("finishing"), kWaitMs);
        ::kill(pid_t(process.processId()), signalNumber);
    }
    QVERIFY(process.waitForFinished(kWaitMs));
    output += process.readAllStandardOutput();
    // A normal exit means that the tool caught the signal and ended by itself. A process killed by
    // the signal would be reported as a crash, with no table before it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signalNumber);
    // After the second signal the tool must not wait for the modules, so no table is expected.
    // What the modules received is left unchecked in this row, as a section may have been cut off.
    if (twice) {
        QVERIFY2(tableRow(output, 1).isEmpty(), output.constData());
        return;
    }
    const QString name = signalNumber == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM");
    for (int n = 1; n <= 4; ++n) {
        const QStringList row = tableRow(output, n);
        QVERIFY2(row.size() == 6 && row.first() == rack.port(n), output.constData());
        // CH1 was complete when the signal came, since CH2 is written after it. The row must
        // therefore list it as written and give the command that puts the old settings back.
        QVERIFY2(row.last().startsWith(QStringLiteral("failed: stopped by %1; written: CH1").arg(name))
                     && row.last().contains(QLatin1String("; to put it back: korva410-cli write ") + rack.port(n)),
                 qPrintable(row.last()));
        // Every section begun went out whole (the module tells once it has
        // taken the last byte), and none began after the signal.
        QTRY_COMPARE(rack.payloads(n).size(), rack.sets(n).size());
        QCOMPARE(rack.log(n).filter(QStringLiteral("stopped after")), QStringList());
        // The modules run side by side and need not be at the same section when the signal
        // arrives. One may be a section ahead of the other, so up to three sets are allowed; a run
        // that ignored the signal would have six.
        QVERIFY(rack.sets(n).size() <= 3);
    }
    // The backup is made before the first set, so even a stopped run leaves one for each of the
    // four modules.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 4);
}

// An answer without the record markers every module's settings hold is no
// module's settings: nothing is kept or written on it.
void TestCli::answerThatIsNotSettingsIsNotUsed()
{
    Rack rack(2, {QStringLiteral("2:random")});
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, withLine(readModule(rack.port(1)), kLineCh1Name, "Pump DE")));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));

    const Run run = cli({QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), backups, rack.port(1), rack.port(2)});
    QCOMPARE(run.status, 1);
    // Index 5 is the result cell. Module 1 must be finished as usual although the module beside it
    // gives an unusable answer.
    QCOMPARE(tableRow(run.out, 1).value(5), QStringLiteral("ok"));
    QVERIFY2(tableRow(run.out, 2).value(5).startsWith(
                 QLatin1String("failed: the answer to load all does not look like a module's settings")),
             run.out.constData());
    // The tool completes its read and then sends nothing more. The random bytes are judged when
    // all three answers are in, before a set goes out.
    QCOMPARE(rack.commands(2), QStringList({"load all", "network read", "MAC read"}));
    // The one file is module 1's. Random bytes kept as a backup could later be written to a module
    // as if they were its settings.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 1);

    // The write of a single module has to judge the answer in the same way as the clone. The set
    // list checked at the end covers both runs.
    const Run write = cli({QStringLiteral("write"), rack.port(2), file, QStringLiteral("--backup-dir"), backups});
    QCOMPARE(write.status, 1);
    QVERIFY2(write.err.contains("does not look like a module's settings") && write.err.contains("nothing was written"),
             write.err.constData());
    QCOMPARE(rack.sets(2), QStringList());
}

void TestCli::emptyKeepIsAUsageError_data()
{
    QTest::addColumn<QString>("keep");
    // An empty argument, a single comma and a mix of blanks and commas all come to the same thing:
    // the list names nothing. The tool may not take that as "keep nothing", which has to be spelt
    // out.
    QTest::newRow("empty") << QString();
    QTest::newRow("comma") << QStringLiteral(",");
    QTest::newRow("blanks and commas") << QStringLiteral(" , ,");
}

void TestCli::emptyKeepIsAUsageError()
{
    QFETCH(QString, keep);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, readModule(rack.port(1))));
    const qsizetype before = rack.commands(1).size();
    const Run run = cli({QStringLiteral("clone"), file, QStringLiteral("--keep"), keep, QStringLiteral("--backup-dir"),
                         m_work.path(), rack.port(1)});
    QCOMPARE(run.status, 2);
    // The message must name the option and also show the word that does what the user may have
    // meant, "--keep none".
    QVERIFY2(run.err.contains("--keep") && run.err.contains("--keep none"), run.err.constData());
    QCOMPARE(rack.commands(1).size(), before);
}

// A run that would give several modules one serial number, IP or MAC is
// refused before anything is sent, unless allowed; the table shows what each
// module holds afterwards.
void TestCli::cloneGivesNoTwoModulesOneIdentity_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("status");
    // "named" lists the texts that standard error has to contain. "fileIdentity" matters in the
    // rows with status 0: true if the modules must hold the file's serial number and IP
    // afterwards, false if they must still have their own.
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<bool>("fileIdentity");

    QTest::newRow("keep none") << QStringList{"--keep", "none"} << 2
                               << QStringList{"serial number 99999999", "IP address 192.168.0.99",
                                              "MAC address 00:1A:2B:3C:4D:EE"}
                               << false;
    // The list leaves out the serial number, so the file's one would go to three modules. The next
    // row does the same with the MAC address. One shared value is enough for a refusal.
    QTest::newRow("keep slave,ip,mac") << QStringList{"--keep", "slave,ip,mac"} << 2
                                       << QStringList{"same serial number 99999999 from"} << false;
    QTest::newRow("keep serial,slave,ip") << QStringList{"--keep", "serial,slave,ip"} << 2
                                          << QStringList{"same MAC address 00:1A:2B:3C:4D:EE from"} << false;
    QTest::newRow("allowed") << QStringList{"--keep", "none", "--allow-same-identity"} << 0 << QStringList() << true;
    QTest::newRow("kept") << QStringList() << 0 << QStringList() << false;
}

void TestCli::cloneGivesNoTwoModulesOneIdentity()
{
    QFETCH(QStringList, options);
    QFETCH(int, status);
    QFETCH(QStringList, named);
    QFETCH(bool, fileIdentity);
    Rack rack(3);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    // Serial number and IP are new to the rack, while the MAC lines are still module 1's own. Each
    // of the three can be recognised in the messages.
    QVERIFY(writeFile(file, withLine(withLine(readModule(rack.port(1)), kLineSerial, "99999999"), kLineIp4, "99")));
    const qsizetype before = rack.commands(1).size();

    QStringList arguments = QStringList{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), m_work.path()}
                            + options;
    for (int n = 1; n <= 3; ++n)
        arguments << rack.port(n);
    const Run run = cli(arguments);
    QCOMPARE(run.status, status);
    for (const QString &words : named)
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(words), run.err.constData());
    // A refused run may not touch any port. Module 1 has the commands of the read that made the
    // file, so its count is compared; the other two must have none at all.
    if (status != 0) {
        QCOMPARE(rack.commands(1).size(), before);
        QCOMPARE(rack.commands(2), QStringList());
        QCOMPARE(rack.commands(3), QStringList());
        return;
    }
    for (int n = 1; n <= 3; ++n) {
        const QStringList row = tableRow(run.out, n);
        const QString serial = fileIdentity ? QStringLiteral("99999999") : QString::number(21070415 + n - 1);
        const QString ip = fileIdentity ? QStringLiteral("192.168.0.99") : QStringLiteral("192.168.0.%1").arg(40 + n - 1);
        QCOMPARE(row.mid(0, 3), QStringList({rack.port(n), serial, ip}));
        // The table's claim is checked against the module itself by a separate read, so a table
        // that printed the intended values without a look at the module would not be enough.
        QCOMPARE(lines(readModule(rack.port(n))).value(kLineSerial - 1), serial.toLatin1());
    }
}

// A write's commands follow the as-found read with nothing in between, and its
// read-back takes only what it compares: the settings after sections, the
// network and MAC blocks only when they were written. What a clone's table
// says each module holds comes from the read-back where written, from the
// as-found read otherwise. In the arguments, @PORT is the module, @FILE its
// settings with another IP address and @WORK the test's folder.
void TestCli::writesGoStraightOnAndReadBackWhatTheyCompare_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("afterTheRead"); // the commands the module takes after the as-found read
    QTest::addColumn<QStringList>("held");         // a clone's IP and MAC in its table

    // The six commands in the order in which a full write sends them: four channels, AUX and
    // system. The clone rows append to this list.
    const QStringList sections{"channel set", "channel set", "channel set", "channel set", "AUX set", "system set"};
    const QString ownMac = QStringLiteral("00:1A:2B:3C:4D:EE");
    QTest::newRow("clone keeping IP and MAC")
        << QStringList{"clone", "@FILE", "--backup-dir", "@WORK", "@PORT"} << sections + QStringList{"load all"}
        << QStringList{"192.168.0.40", ownMac};
    QTest::newRow("clone writing IP and MAC")
        << QStringList{"clone", "@FILE", "--keep", "serial,slave", "--backup-dir", "@WORK", "@PORT"}
        << sections + QStringList{"network set", "MAC set", "load all", "network read", "MAC read"}
        << QStringList{"192.168.0.77", ownMac};
    // The file's MAC is neither written nor read back. After the load all for CH2 there is a
    // network read but no MAC read.
    QTest::newRow("write of a section and the IP address")
        << QStringList{"write", "@PORT", "@FILE", "--only", "ch2", "--network", "--backup-dir", "@WORK"}
        << QStringList{"channel set", "network set", "load all", "network read"} << QStringList();
    QTest::newRow("write of a section and the clock")
        << QStringList{"write", "@PORT", "@FILE", "--only", "aux", "--clock", "--backup-dir", "@WORK"}
        << QStringList{"AUX set", "clock set", "load all"} << QStringList();
    // No section is written, so the read-back leaves out the load all and asks for the network
    // block alone. The same holds for the MAC below.
    QTest::newRow("ip") << QStringList{"ip", "@PORT", "10.1.2.3", "--backup-dir", "@WORK"}
                        << QStringList{"network set", "network read"} << QStringList();
    QTest::newRow("mac") << QStringList{"mac", "@PORT", "02-00-5e-10-00-01", "--backup-dir", "@WORK"}
                         << QStringList{"MAC set", "MAC read"} << QStringList();
    // Setting the clock is followed by no read at all. The same goes for the clock in the row with
    // AUX, where the load all is there for the AUX record.
    QTest::newRow("clock") << QStringList{"clock", "@PORT", "--backup-dir", "@WORK"} << QStringList{"clock set"}
                           << QStringList();
}

void TestCli::writesGoStraightOnAndReadBackWhatTheyCompare()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, afterTheRead);
    QFETCH(QStringList, held);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    QVERIFY(writeFile(file, withLine(readModule(rack.port(1)), kLineIp4, "77")));
    // The placeholders are replaced wherever they occur inside an argument. The values differ for
    // each run, so the data rows cannot hold them.
    arguments.replaceInStrings(QStringLiteral("@PORT"), rack.port(1));
    arguments.replaceInStrings(QStringLiteral("@FILE"), file);
    arguments.replaceInStrings(QStringLiteral("@WORK"), m_work.path());

    const Run run = cli(arguments);
    QVERIFY2(run.status == 0, run.err.constData());
    const QStringList read{"load all", "network read", "MAC read"};
    // The file's read, then the write's.
    QCOMPARE(rack.commands(1), read + read + afterTheRead);
    // Channel, AUX, system and clock sets are expected to log a whole payload each; network and
    // MAC sets are left out of the count. The row with CH2 and the IP address thus has two sets
    // but one payload.
    QCOMPARE(rack.payloads(1).size(), afterTheRead.filter(QRegularExpression(QStringLiteral("^(channel|AUX|system|clock) set$"))).size());
    if (!held.isEmpty())
        QCOMPARE(tableRow(run.out, 1).mid(2, 2), held);
}

// A plant list of four modules, each with its own file and identity: module 1
// gets two channels changed, module 3 a new slave number, IP and MAC address;
// modules 2 and 4 already hold their rows (4 names its own identity).
void TestCli::planApplyAndApplyAgain()
{
    Rack rack(4);
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    QVERIFY(work.mkpath(QStringLiteral("files")));
    QList<QByteArray> own;
    for (int n = 1; n <= 4; ++n) {
        own += readModule(rack.port(n));
        QVERIFY(!own.last().isEmpty());
    }
    // Built from module 1's own settings, so the plan must find exactly these two lines. The other
    // three files equal what their modules hold.
    const QByteArray first = withLine(withLine(own[0], kLineCh1Name, "Pump DE"), kLineCh3Danger, "2.7");
    const QList<QByteArray> files{first, own[1], own[2], own[3]};
    for (int n = 1; n <= 4; ++n)
        QVERIFY(writeFile(work.filePath(QStringLiteral("files/m%1.dat").arg(n)), files[n - 1]));
    const QString list = work.filePath(QStringLiteral("plant.csv"));
    // Empty cells leave a value to the module. The file names are relative to the list's folder,
    // as the tool is not started there. Fan 4's row repeats what module 4 has already: 21070415 +
    // 3, 7 + 3, 40 + 3 and a MAC ending in F1, so naming an identity must not count as a change.
    QVERIFY(writeFile(list, QStringLiteral("tag,port,file,serial,slave,ip,mac\r\n"
                                           "Pump 1 DE,%1,files/m1.dat,,,,\r\n"
                                           "Pump 2,%2,files/m2.dat,,,,\r\n"
                                           "Fan 3,%3,files/m3.dat,,0,192.168.0.99,02:00:00:00:00:03\r\n"
                                           "Fan 4,%4,files/m4.dat,21070418,10,192.168.0.43,00:1A:2B:3C:4D:F1\r\n")
                                .arg(rack.port(1), rack.port(2), rack.port(3), rack.port(4))
                                .toUtf8()));
    const QString backups = work.filePath(QStringLiteral("backups"));
    const QString report = work.filePath(QStringLiteral("report"));
    const auto modulesOf = [](const Run &run) {
        return QJsonDocument::fromJson(run.out).object().value(QLatin1String("modules")).toArray();
    };

    // plan names exactly the differing settings, and writes nothing.
    const Run plan = cli({QStringLiteral("plan"), list, QStringLiteral("--json")});
    // For plan, 2 means that there is something to change. It gives 0 when nothing differs, as at
    // the end of this test, and 1 when a module or the list cannot be read.
    QVERIFY2(plan.status == 2, QByteArray(plan.out + plan.err).constData());
    // Module 3's row changes the last octet of its IP and so one network line, but all six MAC
    // bytes, from 00:1A:2B:3C:4D:F0 to 02:00:00:00:00:03. The lines are expected in the file's
    // order.
    const QList<QList<int>> changedLines{{kLineCh1Name, kLineCh3Danger}, {}, {kLineSlave, kLineIp4, 120, 121, 122, 123, 124, 125}, {}};
    // The slave number is part of the system record, so changing it means writing the SYSTEM
    // section. The addresses are blocks of their own.
    const QList<QStringList> sections{{"CH1", "CH3"}, {}, {"SYSTEM", "network", "MAC"}, {}};
    const QJsonArray planned = modulesOf(plan);
    QCOMPARE(planned.size(), 4);
    for (int n = 1; n <= 4; ++n) {
        const QJsonObject module = planned.at(n - 1).toObject();
        QList<int> changed;
        for (const QJsonValue &setting : module.value(QLatin1String("settings")).toArray())
            changed += setting.toObject().value(QLatin1String("line")).toInt();
        QCOMPARE(changed, changedLines[n - 1]);
        QCOMPARE(module.value(QLatin1String("sections")).toVariant().toStringList(), sections[n - 1]);
    }
    const Run planText = cli({QStringLiteral("plan"), list});
    QCOMPARE(planText.status, 2);
    QVERIFY2(QString::fromLocal8Bit(planText.out).contains(QRegularExpression(QStringLiteral("\n  CH1 [^\n]*: [^\n]* -> Pump DE\n"))),
             planText.out.constData());
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(rack.sets(n), QStringList());

    // apply writes only those sections and blocks, verifies, and keeps the identities not named.
    const Run apply = cli({QStringLiteral("apply"), list, QStringLiteral("--json"), QStringLiteral("--backup-dir"),
                           backups, QStringLiteral("--report"), report});
    QVERIFY2(apply.status == 0, QByteArray(apply.out + apply.err).constData());
    // Channels 2 and 4, AUX and the system record are not sent, because they do not differ. This
    // is what sets apply apart from a write, which sends all sections.
    QCOMPARE(rack.stored(1), QStringList({"stored channel 1", "stored channel 3"}));
    QCOMPARE(rack.stored(2), QStringList());
    QCOMPARE(rack.stored(3), QStringList({"stored the system record", "stored the network block", "stored the MAC block"}));
    QCOMPARE(rack.stored(4), QStringList());
    QByteArray third = own[2];
    const QMap<int, QByteArray> given{{kLineSlave, "0"}, {kLineIp4, "99"}, {120, "02"}, {121, "00"},
                                      {122, "00"}, {123, "00"}, {124, "00"}, {125, "03"}};
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        third = withLine(third, it.key(), it.value());
    const QList<QByteArray> expected{first, own[1], third, own[3]};
    // Whole files are compared, so a side effect on a setting that was not named would show. For
    // module 3 that includes its serial number, which the row left empty.
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(readModule(rack.port(n)), expected[n - 1]);
    QList<bool> changed;
    for (const QJsonValue &module : modulesOf(apply))
        changed += module.toObject().value(QLatin1String("changed")).toBool();
    QCOMPARE(changed, QList<bool>({true, false, true, false}));
    // Only modules 1 and 3 were written, so only they have a backup. An unchanged module needs no
    // way back.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 2);

    // The report: an index and a page per module, the changes marked, the digest of what the module holds.
    QCOMPARE(QDir(report).entryList({QStringLiteral("*.html")}, QDir::Files).size(), 5);
    // The page's name is made from the row's number and its tag: "Pump 1 DE" in the first row
    // becomes 01-pump-1-de.
    const QString page = QString::fromUtf8(readFile(QDir(report).filePath(QStringLiteral("01-pump-1-de.html"))));
    QCOMPARE(page.count(QLatin1String("<tr class=\"changed\">")), 2);
    // The digest is taken over the bytes of the settings file expected on the module. The page
    // thus proves the state after the run, and anyone with the file can compute it again.
    QVERIFY(page.contains(QString::fromLatin1(QCryptographicHash::hash(first, QCryptographicHash::Sha256).toHex())));
    // The page must refer to nothing on the network, so that it can be opened later without a
    // connection.
    QVERIFY(!page.contains(QLatin1String("http")));
    QVERIFY(readFile(QDir(report).filePath(QStringLiteral("index.html"))).contains("href=\"01-pump-1-de.html\""));
    // The row's slave number 0 (Modbus broadcast) is warned of on Fan 3's page as apply warned of it, and only there.
    const QString warning = QStringLiteral("plant.csv line 4: Slave No.: 0 ");
    QVERIFY2(QString::fromLocal8Bit(apply.err).contains(QLatin1String("warning: ") + warning), apply.err.constData());
    const QString fanPage = QString::fromUtf8(readFile(QDir(report).filePath(QStringLiteral("03-fan-3.html"))));
    QVERIFY2(fanPage.contains(QLatin1String("<li>") + warning), qPrintable(fanPage));
    QVERIFY(!page.contains(QLatin1String("Warnings")));

    // Run again, nothing is written, nothing backed up, and it says so.
    QStringList setsBefore;
    for (int n = 1; n <= 4; ++n)
        setsBefore += rack.sets(n).join(QLatin1Char(','));
    const Run again = cli({QStringLiteral("apply"), list, QStringLiteral("--backup-dir"), backups});
    QVERIFY2(again.status == 0, QByteArray(again.out + again.err).constData());
    QVERIFY2(again.out.contains("4 module(s): 0 changed, 4 unchanged, 0 failed; nothing was written"), again.out.constData());
    for (int n = 1; n <= 4; ++n)
        QCOMPARE(rack.sets(n).join(QLatin1Char(',')), setsBefore.at(n - 1));
    // Still the two files of the first run. A second run that made backups without writing would
    // leave copies of the new state, which could be mistaken for the settings as found.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 2);
    QCOMPARE(cli({QStringLiteral("plan"), list}).status, 0);
}

void TestCli::applyGoesOnPastAModuleThatFails()
{
    Rack rack(2, {QStringLiteral("2:silent")});
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    const QByteArray renamed = withLine(readModule(rack.port(1)), kLineCh1Name, "Pump DE");
    // Both rows of the list use this one file. It holds module 1's identity, but the list names no
    // identity, so a module's own is kept and the new name is the one change for module 1.
    QVERIFY(writeFile(work.filePath(QStringLiteral("m.dat")), renamed));
    const QString list = work.filePath(QStringLiteral("plant.csv"));
    QVERIFY(writeFile(list, QStringLiteral("port,file\n%1,m.dat\n%2,m.dat\n").arg(rack.port(1), rack.port(2)).toUtf8()));

    // A module that does not answer makes plan end with 1, even though module 1 has changes that
    // would by themselves give 2.
    QCOMPARE(cli({QStringLiteral("plan"), list}).status, 1);
    const Run apply = cli({QStringLiteral("apply"), list, QStringLiteral("--backup-dir"), work.filePath("b")});
    QCOMPARE(apply.status, 1);
    const QStringList output = QString::fromLocal8Bit(apply.out).split(QLatin1Char('\n'));
    const qsizetype header = output.indexOf(QRegularExpression(QStringLiteral("port +tag +serial number +changed +written +time +result")));
    QVERIFY2(header >= 0 && output.size() > header + 2, apply.out.constData());
    // The row must end in "ok", so module 1 was written and verified without a remark. The silent
    // module stands after it in the list and gets a row of its own.
    QVERIFY2(output.at(header + 1).startsWith(rack.port(1)) && output.at(header + 1).endsWith(QLatin1String("  ok")),
             qPrintable(output.at(header + 1)));
    QVERIFY2(output.at(header + 2).contains(QLatin1String("failed: no answer to load all")), qPrintable(output.at(header + 2)));
    QVERIFY(readModule(rack.port(1)).startsWith("Pump DE\r\n"));
}

void TestCli::restoreBringsBackTheAsFoundBytes()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    const QByteArray asFound = readModule(rack.port(1));
    // The raw bytes are kept along with the text. Two images can differ where the text of the
    // settings does not, so the comparison after the restore is stricter than one of the files.
    const QByteArray image = rack.lastImage(1);
    QVERIFY(!image.isEmpty());
    QVERIFY(writeFile(work.filePath(QStringLiteral("m.dat")), withLine(asFound, kLineCh2Danger, "3.5")));
    const QString list = work.filePath(QStringLiteral("plant.csv"));
    // The file changes one channel and the row changes IP and slave number. The restore then has a
    // section, the system record and a block to bring back.
    QVERIFY(writeFile(list, QStringLiteral("port,file,ip,slave\n%1,m.dat,192.168.0.99,50\n").arg(rack.port(1)).toUtf8()));
    const QString backups = work.filePath(QStringLiteral("backups"));
    QCOMPARE(cli({QStringLiteral("apply"), list, QStringLiteral("--backup-dir"), backups}).status, 0);
    QVERIFY(readModule(rack.port(1)) != asFound);

    const Run listed = cli({QStringLiteral("restore"), rack.port(1), QStringLiteral("--list"), QStringLiteral("--backup-dir"), backups});
    QCOMPARE(listed.status, 0);
    // The backups are recognised by the serial number at the start of their names, which also
    // drops headings from the output.
    const QStringList backupLines = QString::fromLocal8Bit(listed.out).split(QLatin1Char('\n')).filter(QStringLiteral("21070415_"));
    QCOMPARE(backupLines.size(), 1);
    QVERIFY2(backupLines.first().contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d  "))),
             qPrintable(backupLines.first()));

    // No file is named, so the tool takes the backup from the folder by itself. Only one is there
    // at this point, the one made by apply.
    const Run restore = cli({QStringLiteral("restore"), rack.port(1), QStringLiteral("--backup-dir"), backups});
    QVERIFY2(restore.status == 0, QByteArray(restore.out + restore.err).constData());
    QCOMPARE(readModule(rack.port(1)), asFound);
    // The image comes from the read one line above, not from the restore's own check. It shows the
    // module in the state in which the run left it.
    QCOMPARE(rack.lastImage(1), image);
    // The first three entries are those of apply, which wrote the same three records. The restore
    // adds exactly these again and leaves the other channels and the AUX record alone.
    QCOMPARE(rack.stored(1).mid(3), QStringList({"stored channel 2", "stored the system record", "stored the network block"}));

    // A backup of another module is refused once the module has been read.
    const QString other = work.filePath(QStringLiteral("other.dat"));
    QVERIFY(writeFile(other, withLine(asFound, kLineSerial, "99999999")));
    const Run refused = cli({QStringLiteral("restore"), rack.port(1), other, QStringLiteral("--backup-dir"), backups});
    // The status is 1 and not 2, because the mismatch cannot be known before the module has told
    // its serial number. The arguments by themselves were in order.
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("is a backup of serial number 99999999") && refused.err.contains("nothing was written"),
             refused.err.constData());
    QCOMPARE(readModule(rack.port(1)), asFound);
    // It is taken when asked for: the module's own backup from before its serial number was changed.
    const Run taken = cli({QStringLiteral("restore"), rack.port(1), other, QStringLiteral("--any-serial"),
                           QStringLiteral("--backup-dir"), backups});
    QVERIFY2(taken.status == 0, QByteArray(taken.out + taken.err).constData());
    // With the option the serial number from the backup is written as well, so the module now has
    // the file's. Everything else was equal already.
    QCOMPARE(readModule(rack.port(1)), withLine(asFound, kLineSerial, "99999999"));
}

void TestCli::badPlantListSendsNothing_data()
{
    QTest::addColumn<QByteArray>("list"); // %1: the module's port
    QTest::addColumn<QString>("gist");

    QTest::newRow("an IP address that is not one") << QByteArray("port,file,ip\n%1,m.dat,10.0.0.300\n")
                                                    << "plant.csv line 2, column ip: '10.0.0.300'";
    QTest::newRow("a file that is not there") << QByteArray("port,file\n%1,pump9.dat\n")
                                              << "plant.csv line 2, column file: 'pump9.dat' is not there";
    // The first module's row is good. It must still not be written, because the whole list is
    // checked before any port is used.
    QTest::newRow("a row without its port") << QByteArray("port,file\n%1,m.dat\n,m.dat\n")
                                            << "plant.csv line 3, column port: every module needs a port";
    QTest::newRow("a slave number in the wrong column") << QByteArray("port,file,slave,tag\n%1,m.dat,Pump 3,12\n")
                                                        << "plant.csv line 2, column slave: 'Pump 3'";
    QTest::newRow("an unknown column") << QByteArray("port,file,adress\n%1,m.dat,10.0.0.3\n")
                                       << "plant.csv line 1: unknown column 'adress'";
    // The path is relative. It is found because the tool runs in the work folder in this test.
    QTest::newRow("a port that is a file") << QByteArray("port,file\nm.dat,m.dat\n")
                                           << "plant.csv line 2, column port: m.dat is a file, not a serial port";
    QTest::newRow("a setting that does not convert") << QByteArray("port,file\n%1,bad.dat\n")
                                                     << "plant.csv line 2, column file: ";
    // An empty list stands for a file that is not written at all; init() has emptied the folder,
    // so none is there from an earlier row.
    QTest::newRow("no list") << QByteArray() << "plant.csv: cannot read it";
}

void TestCli::badPlantListSendsNothing()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, gist);
    Rack rack(1);
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    const QByteArray module = readModule(rack.port(1));
    const int commands = int(rack.commands(1).size());
    QVERIFY(writeFile(work.filePath(QStringLiteral("m.dat")), module));
    // The file itself exists and can be read, but the text of CH2's danger line is no number. The
    // mistake is reported under the column that names the file.
    QVERIFY(writeFile(work.filePath(QStringLiteral("bad.dat")), withLine(module, kLineCh2Danger, "2,5x")));
    const QString path = work.filePath(QStringLiteral("plant.csv"));
    if (!list.isEmpty())
        QVERIFY(writeFile(path, QByteArray(list).replace("%1", QFile::encodeName(rack.port(1)))));

    // The same mistake gives 1 from plan and 2 from apply. For plan, 2 already means that modules
    // differ from the list, so it needs another status to say that it could not do its work.
    for (const auto &[verb, status] : {std::pair{QStringLiteral("plan"), 1}, std::pair{QStringLiteral("apply"), 2}}) {
        const Run run = cli({verb, path}, m_work.path());
        QCOMPARE(run.status, status);
        const QString message = QString::fromLocal8Bit(run.err);
        QCOMPARE(message.count(QLatin1Char('\n')), 1);
        QVERIFY2(message.contains(gist), qPrintable(message));
    }
    // Both verbs have run by now, and the module's log has not grown since the read that made the
    // files.
    QCOMPARE(rack.commands(1).size(), commands);
}

// A value from the list's row is named by the row, one from a settings file by
// the file's line; --strict refuses them before any port opens.
void TestCli::unusualRowValuesAreNamedByTheirRow()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QDir work(m_work.path());
    const QByteArray module = readModule(rack.port(1));
    const int commands = int(rack.commands(1).size());
    // The name has 17 characters against the 9 a module keeps, and the slave number in the row
    // below is 0. One unusual value thus comes from the file and one from the list.
    QVERIFY(writeFile(work.filePath(QStringLiteral("m.dat")), withLine(module, kLineCh1Name, "Pump DE long name")));
    const QString list = work.filePath(QStringLiteral("plant.csv"));
    QVERIFY(writeFile(list, QStringLiteral("port,file,slave\n%1,m.dat,0\n").arg(rack.port(1)).toUtf8()));

    const Run run = cli({QStringLiteral("apply"), list, QStringLiteral("--strict")});
    QCOMPARE(run.status, 2);
    const QStringList message = QString::fromLocal8Bit(run.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Both values are reported in the same run, a line each, so the user can correct them together
    // and does not meet the second one on the next try.
    QCOMPARE(message.size(), 2);
    QVERIFY2(message.at(0).contains(QDir::toNativeSeparators(work.filePath(QStringLiteral("m.dat"))) + QLatin1String(" line 1, ")),
             qPrintable(message.at(0)));
    QVERIFY2(message.at(1).startsWith(QLatin1String("korva410-cli apply: plant.csv line 2: Slave No.: 0 ")), qPrintable(message.at(1)));
    QCOMPARE(rack.commands(1).size(), commands);
}

// Provides a main() with an application object that needs no display, so the suite can run on a
// machine without a screen. The generated file included after it is needed because the class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
