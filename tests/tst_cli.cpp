// korva410-cli end to end, against racks of korva410-sim modules.
#include "support/test_time.h"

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

namespace {

const int kWaitMs = testTimeMs(60000);

// Settings-file lines (1 is the first).
constexpr int kLineCh1Name = 1;
constexpr int kLineCh2Danger = 32;
constexpr int kLineCh3Danger = 56;
constexpr int kLineSlave = 110;
constexpr int kLineSerial = 115;
constexpr int kLineIp4 = 119;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QList<QByteArray> lines(const QByteArray &file)
{
    QList<QByteArray> list = file.split('\n');
    list.removeLast(); // after the last line end
    for (QByteArray &line : list)
        line.chop(1); // CR
    return list;
}

QByteArray joined(const QList<QByteArray> &list)
{
    QByteArray bytes;
    for (const QByteArray &line : list)
        bytes += line + "\r\n";
    return bytes;
}

QByteArray withLine(const QByteArray &file, int line, const QByteArray &text)
{
    QList<QByteArray> list = lines(file);
    list[line - 1] = text;
    return joined(list);
}

// The identity the simulator gives module n of a rack, as file lines.
QMap<int, QByteArray> identityOf(int n)
{
    QMap<int, QByteArray> lines{{kLineSerial, QByteArray::number(21070415 + n - 1)},
                                {kLineSlave, QByteArray::number(7 + n - 1)},
                                {116, "192"}, {117, "168"}, {118, "0"},
                                {kLineIp4, QByteArray::number(40 + n - 1)},
                                {120, "00"}, {121, "1A"}, {122, "2B"}, {123, "3C"}};
    const int tail = 0x4DEE + n - 1;
    lines.insert(124, QByteArray::number(tail >> 8, 16).toUpper().rightJustified(2, '0'));
    lines.insert(125, QByteArray::number(tail & 0xFF, 16).toUpper().rightJustified(2, '0'));
    return lines;
}

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// A rack of simulated modules: dir/module1 ... dir/moduleN, with an exchange log.
class Rack
{
public:
    Rack(int count, const QStringList &faults = {})
        : m_count(count)
    {
        QStringList arguments{QStringLiteral("--count"), QString::number(count), QStringLiteral("--link-dir"),
                              m_dir.path(), QStringLiteral("--log"), logPath()};
        for (const QString &fault : faults)
            arguments << QStringLiteral("--fault") << fault;
        m_process.setProgram(qEnvironmentVariable("KORVA410_SIM"));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        m_process.waitForStarted(10000);
        int printed = 0;
        while (printed < count && m_process.waitForReadyRead(10000)) {
            while (m_process.canReadLine()) {
                m_process.readLine();
                ++printed;
            }
        }
        m_ready = printed == count;
    }
    ~Rack()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }
    QString port(int n) const { return QDir(m_dir.path()).filePath(QStringLiteral("module%1").arg(n)); }
    QString logPath() const { return QDir(m_dir.path()).filePath(QStringLiteral("exchange.log")); }
    // The log lines of module n (all of them for a rack of one).
    QStringList log(int n) const
    {
        const QString prefix = m_count == 1 ? QString() : QStringLiteral("module%1: ").arg(n);
        QStringList result;
        for (const QString &line : QString::fromUtf8(readFile(logPath())).split(QLatin1Char('\n'))) {
            if (line.startsWith(prefix))
                result += line.mid(prefix.size());
        }
        return result;
    }
    // The commands module n took, in order ("load all", "channel set", ...).
    QStringList commands(int n) const
    {
        static const QRegularExpression command(QStringLiteral("<- [0-9A-F ]+ \\((.*)\\)$"));
        QStringList result;
        for (const QString &line : log(n)) {
            const QRegularExpressionMatch match = command.match(line);
            if (match.hasMatch() && !match.captured(1).contains(QLatin1String("payload")))
                result += match.captured(1);
        }
        return result;
    }
    // Every load-all answer of module n, in hex.
    QStringList loadAnswers(int n) const
    {
        QStringList result;
        for (const QString &line : log(n)) {
            if (line.contains(QLatin1String("(464 bytes)")))
                result += line.section(QLatin1String("-> "), 1);
        }
        return result;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_count = 0;
    bool m_ready = false;
};

} // namespace

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void readThenWriteLeavesTheModuleByteIdentical();
    void writeOfABadValueSendsNothing();
    void writeStopsAtTheFirstUnansweredSection();
    void diff_data();
    void diff();
    void cloneKeepsEachModulesIdentity();
    void cloneGoesOnPastFailedModules();
    void portProblems_data();
    void portProblems();
    void ipMacAndClock();

private:
    Run cli(const QStringList &arguments);
    QByteArray readModule(const QString &port);

    QTemporaryDir m_work;
};

void TestCli::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KORVA410_SIM") || qEnvironmentVariableIsEmpty("KORVA410_CLI"))
        QFAIL("KORVA410_SIM and KORVA410_CLI must name the executables (CTest sets them)");
}

void TestCli::init()
{
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

Run TestCli::cli(const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("KORVA410_CLI"), arguments);
    Run run;
    if (!process.waitForFinished(kWaitMs))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray TestCli::readModule(const QString &port)
{
    const Run run = cli({QStringLiteral("read"), port});
    return run.status == 0 ? run.out : QByteArray();
}

void TestCli::readThenWriteLeavesTheModuleByteIdentical()
{
    Rack rack(1);
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));
    QCOMPARE(cli({QStringLiteral("read"), rack.port(1), QStringLiteral("-o"), file}).status, 0);
    QCOMPARE(lines(readFile(file)).size(), 125);

    const Run write = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--network"),
                           QStringLiteral("--mac"), QStringLiteral("--backup-dir"), backups});
    QVERIFY2(write.status == 0, write.err.constData());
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
    const int commandsBefore = int(rack.commands(1).size());
    const QString bad = QDir(m_work.path()).filePath(QStringLiteral("bad.dat"));
    QVERIFY(writeFile(bad, withLine(readFile(good), kLineCh2Danger, "7,1x")));

    const Run run = cli({QStringLiteral("write"), rack.port(1), bad, QStringLiteral("--backup-dir"), m_work.path()});
    QCOMPARE(run.status, 2);
    const QString message = QString::fromLocal8Bit(run.err);
    QVERIFY2(message.contains(QLatin1String("line 32")) && message.contains(QLatin1String("CH2"))
                 && message.contains(QLatin1String("7,1x")),
             qPrintable(message));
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
    QCOMPARE(rack.commands(1).size(), 3);

    const Run run = cli({QStringLiteral("write"), rack.port(1), file, QStringLiteral("--backup-dir"), m_work.path()});
    QCOMPARE(run.status, 1);
    const QString message = QString::fromLocal8Bit(run.err);
    QVERIFY2(message.contains(rack.port(1)) && message.contains(QLatin1String("no answer"))
                 && message.contains(QLatin1String("CH2")),
             qPrintable(message));
    QCOMPARE(rack.commands(1).mid(3), QStringList({"load all", "network read", "MAC read", "channel set",
                                                   "channel set"}));
}

void TestCli::diff_data()
{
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
    QCOMPARE(run.status, status);
    const QString output = QString::fromLocal8Bit(run.out);
    if (status == 0)
        QCOMPARE(output.trimmed(), QString());
    else
        QCOMPARE(output.trimmed().count(QLatin1Char('\n')), 0); // one differing setting, one line
    for (const QString &word : shown)
        QVERIFY2(output.contains(word), qPrintable(output));

    const Run json = cli({QStringLiteral("diff"), QStringLiteral("--json"), original, changed});
    QCOMPARE(json.status, status);
    const QJsonArray differences = QJsonDocument::fromJson(json.out).object().value(QStringLiteral("differences")).toArray();
    QCOMPARE(differences.size(), status == 0 ? 0 : 1);
}

void TestCli::cloneKeepsEachModulesIdentity()
{
    Rack rack(4);
    QVERIFY(rack.ready());
    QByteArray source = readModule(rack.port(1));
    source = withLine(source, kLineCh1Name, "Pump DE");
    source = withLine(source, kLineCh3Danger, "2.7");
    source = withLine(source, kLineSerial, "99999999");
    source = withLine(source, kLineIp4, "99");
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, source));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));

    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), backups};
    for (int n = 1; n <= 4; ++n)
        arguments << rack.port(n);
    const Run run = cli(arguments);
    QVERIFY2(run.status == 0, run.out + run.err);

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
    QVERIFY(rack.ready());
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("rack.dat"));
    QVERIFY(writeFile(file, withLine(readModule(rack.port(1)), kLineCh1Name, "Pump DE")));

    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"), m_work.path()};
    for (int n = 1; n <= 4; ++n)
        arguments << rack.port(n);
    const Run run = cli(arguments);
    QCOMPARE(run.status, 1);
    // The table at the end: one row per port, in the order given.
    const QStringList output = QString::fromLocal8Bit(run.out).split(QLatin1Char('\n'));
    const qsizetype header = output.lastIndexOf(QRegularExpression(QStringLiteral("^port +serial number +time +result$")));
    QVERIFY2(header >= 0 && output.size() > header + 4, run.out.constData());
    const auto rowOf = [&output, &rack, header](int n) {
        const QString row = output.at(header + n);
        return row.startsWith(rack.port(n) + QLatin1Char(' ')) ? row : QString();
    };
    QVERIFY2(rowOf(1).contains(QLatin1String("  ok")), qPrintable(rowOf(1)));
    QVERIFY2(rowOf(2).contains(QLatin1String("failed: no answer to load all")), qPrintable(rowOf(2)));
    QVERIFY2(rowOf(3).contains(QLatin1String("failed: the device vanished")), qPrintable(rowOf(3)));
    QVERIFY2(rowOf(4).contains(QLatin1String("  ok")), qPrintable(rowOf(4)));
    QVERIFY(readModule(rack.port(4)).startsWith("Pump DE\r\n"));
}

void TestCli::portProblems_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such port") << QString() << QStringLiteral("/dev/korva-none") << QStringLiteral("no such port");
    QTest::newRow("silent") << QStringLiteral("1:silent") << QString()
                            << QStringLiteral("no answer to load all within 200 ms");
    QTest::newRow("short load") << QStringLiteral("1:short-load=100") << QString()
                                << QStringLiteral("incomplete answer to load all");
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
    const QString target = port.isEmpty() ? rack.port(1) : port;
    const Run run = cli({QStringLiteral("read"), target});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QByteArray());
    const QString error = QString::fromLocal8Bit(run.err);
    QCOMPARE(error.count(QLatin1Char('\n')), 1);
    QVERIFY2(error.contains(target + QLatin1String(": ") + message), qPrintable(error));
}

void TestCli::ipMacAndClock()
{
    Rack rack(2);
    QVERIFY(rack.ready());
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2)}).out, QByteArray("192.168.0.41\n"));
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2)}).out, QByteArray("00:1A:2B:3C:4D:EF\n"));

    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2), QStringLiteral("10.1.2.3"), QStringLiteral("--backup-dir"),
                  m_work.path()}).status, 0);
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2), QStringLiteral("02-00-5e-10-00-01"),
                  QStringLiteral("--backup-dir"), m_work.path()}).status, 0);
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2)}).out, QByteArray("10.1.2.3\n"));
    QCOMPARE(cli({QStringLiteral("mac"), rack.port(2)}).out, QByteArray("02:00:5E:10:00:01\n"));
    QCOMPARE(cli({QStringLiteral("ip"), rack.port(2), QStringLiteral("10.1.2.300")}).status, 2);

    QCOMPARE(cli({QStringLiteral("clock"), rack.port(2), QStringLiteral("--backup-dir"), m_work.path()}).status, 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QVERIFY(rack.log(2).filter(QStringLiteral("clock set to %1").arg(today)).size() == 1);
    // A backup before each write: IP, MAC, clock.
    QCOMPARE(QDir(m_work.path()).entryList(QDir::Files).size(), 3);
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
