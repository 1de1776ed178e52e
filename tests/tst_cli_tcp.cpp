// korva410-cli on modules behind a serial device server: ser2net bridges each
// simulated module's pseudo-terminal to a TCP port, and the command line
// reaches it as tcp://127.0.0.1:PORT. The same checks run on the
// pseudo-terminals themselves, as rows of one table.
#include "device_server.h"
#include "support/ends_with_suite.h"
#include "support/file_bytes.h"
#include "support/test_time.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Runs the command-line program as a child process against simulated modules and judges it by exit
// status, output, error text and the files it leaves. A Modules object starts the simulator,
// collects one address per module and, where asked, puts a device server in front; cli() then runs
// one command to its end against those addresses. The two drop tests start the program themselves,
// since they have to kill the device server while it is still writing, and poll the simulator's
// log for the moment to do so. Both executables come from the environment, which initTestCase()
// checks first.
const int kWaitMs = testTimeMs(60000);
constexpr int kLineCh1Name = 1;
constexpr int kLineCh2Danger = 32;
constexpr int kLineCh3Danger = 56;
constexpr int kLineSerial = 115;

// The file with its line-th line (1 is the first) replaced.
QByteArray withLine(const QByteArray &file, int line, const QByteArray &text)
{
    // Splitting takes away only the '\n', so the new text has to bring its own '\r' to end like a
    // CRLF line. The line must exist, as the index is not checked here.
    QList<QByteArray> lines = file.split('\n');
    lines[line - 1] = text + '\r';
    return lines.join('\n');
}

// Trimming drops the '\r', so the result compares with plain text; a line past the end gives an
// empty array.
QByteArray lineOf(const QByteArray &file, int line) { return file.split('\n').value(line - 1).trimmed(); }

// A status of -1 means that the program gave no exit code, so a timeout or crash cannot pass for
// an expected 0, 1 or 2.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// How the modules of a rack are reached.
enum class Reach { Terminals, DeviceServer, SimulatorTcp };

// A rack of simulated modules, reached on their pseudo-terminals or over TCP:
// through a device server, or on the simulator's own TCP ports.
class Modules
{
public:
    Modules(int count, bool behindDeviceServer) : Modules(count, behindDeviceServer ? Reach::DeviceServer : Reach::Terminals) {}
    // A constructor has no result to return, so a failed start is kept as text: check that
    // problem() is empty before using the rack.
    Modules(int count, Reach reach)
    {
        const bool behindDeviceServer = reach == Reach::DeviceServer;
        m_log = QDir(m_dir.path()).filePath(QStringLiteral("exchange.log"));
        m_sim.setProgram(qEnvironmentVariable("KORVA410_SIM"));
        QStringList arguments{QStringLiteral("--count"), QString::number(count), QStringLiteral("--log"), m_log};
        // For the other two reaches the simulator stays on its pseudo-terminals, whose names a
        // device server is then given to bridge.
        if (reach == Reach::SimulatorTcp)
            arguments << QStringLiteral("--tcp") << QStringLiteral("0");
        m_sim.setArguments(arguments);
        endsWithSuite(m_sim);
        m_sim.start();
        m_sim.waitForStarted(10000);
        // The simulator prints one address per line. Two lines may arrive in one piece, so
        // canReadLine() is asked first; waiting for new data would stall on a line that is already
        // here.
        while (m_devices.size() < count && (m_sim.canReadLine() || m_sim.waitForReadyRead(10000)))
            m_devices << QString::fromLocal8Bit(m_sim.readLine()).trimmed();
        if (m_devices.size() != count) {
            m_problem = QStringLiteral("korva410-sim did not start");
            return;
        }
        if (behindDeviceServer) {
            // An empty problem from the device server leaves the rack's own problem empty too,
            // which means ready.
            m_server = std::make_unique<DeviceServer>(m_devices);
            m_problem = m_server->problem();
        }
    }
    ~Modules()
    {
        // The bridge goes before the simulator whose terminals it holds; a simulator that ignores
        // the request to end is killed after ten seconds.
        m_server.reset();
        m_sim.terminate();
        if (!m_sim.waitForFinished(10000))
            m_sim.kill();
    }
    QString problem() const { return m_problem; }
    // Modules count from 1. Without a device server this is the address the simulator printed, a
    // terminal or a TCP one according to the reach.
    QString port(int n) const { return m_server ? m_server->port(n) : m_devices.value(n - 1); }
    // Module n's own pseudo-terminal, whether or not a device server bridges it.
    QString device(int n) const { return m_devices.value(n - 1); }
    // Null unless the rack was made with a device server.
    DeviceServer *server() { return m_server.get(); }
    // The file is read afresh on each call, so a test can poll it while the simulator runs.
    QString log() const { return QString::fromUtf8(readFile(m_log)); }

private:
    // Declared before the process so that it is destroyed after it: the simulator writes its log
    // in this directory.
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_sim;
    QStringList m_devices;
    std::unique_ptr<DeviceServer> m_server;
    QString m_problem;
};

// Blocks until the program ends. If it cannot start or overruns kWaitMs, the result keeps status
// -1 with no output, and destroying the QProcess ends whatever still runs.
Run cli(const QStringList &arguments)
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

} // namespace

// Lets Qt Test store a Reach in a data column. It stands outside the unnamed namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(Reach)

class TestCliTcp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void lines_data();
    // Qt Test finds a test's rows by the name with _data added, so each test that shares the table
    // needs its own forwarder.
    void readWriteAndClone_data() { lines_data(); }
    void readWriteAndClone();
    void connectionDroppedMidWrite();
    void planAndApply_data() { lines_data(); }
    void planAndApply();
    void connectionDroppedMidApply();
    void unreachableAndMalformedAddresses_data();
    void unreachableAndMalformedAddresses();

private:
    // Shared by all tests and rows, which overwrite each other's files of the same name. The drop
    // tests count their backups and so use directories of their own.
    QTemporaryDir m_work;
};

void TestCliTcp::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KORVA410_SIM") || qEnvironmentVariableIsEmpty("KORVA410_CLI"))
        QFAIL("KORVA410_SIM and KORVA410_CLI must name the executables (CTest sets them)");
    // Without the device server the suite fails, it does not skip.
    const QString missing = DeviceServer({}).problem();
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void TestCliTcp::lines_data()
{
    QTest::addColumn<Reach>("reach");
    QTest::newRow("pseudo-terminals") << Reach::Terminals;
    QTest::newRow("device server (ser2net)") << Reach::DeviceServer;
    QTest::newRow("the simulator's own TCP ports") << Reach::SimulatorTcp;
}

void TestCliTcp::readWriteAndClone()
{
    QFETCH(Reach, reach);
    Modules modules(2, reach);
    QVERIFY2(modules.problem().isEmpty(), qPrintable(modules.problem()));
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("module.dat"));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("backups"));

    const Run read = cli({QStringLiteral("read"), modules.port(1), QStringLiteral("-o"), file});
    QVERIFY2(read.status == 0, read.err.constData());
    const QByteArray asRead = readFile(file);
    QCOMPARE(asRead.count('\n'), 125);

    // Written back whole, the module reads as it was.
    const Run write = cli({QStringLiteral("write"), modules.port(1), file, QStringLiteral("--network"),
                           QStringLiteral("--mac"), QStringLiteral("--backup-dir"), backups});
    QVERIFY2(write.status == 0, write.err.constData());
    // Without -o the file comes on standard output, and is compared byte for byte.
    QCOMPARE(cli({QStringLiteral("read"), modules.port(1)}).out, asRead);

    // One file to both, each keeping its identity.
    const QString renamed = QDir(m_work.path()).filePath(QStringLiteral("renamed.dat"));
    QVERIFY(writeFile(renamed, withLine(asRead, kLineCh1Name, "Pump DE")));
    const Run clone = cli({QStringLiteral("clone"), renamed, modules.port(1), modules.port(2),
                           QStringLiteral("--backup-dir"), backups});
    QVERIFY2(clone.status == 0, QByteArray(clone.out + clone.err).constData());
    const QByteArray first = cli({QStringLiteral("read"), modules.port(1)}).out;
    const QByteArray second = cli({QStringLiteral("read"), modules.port(2)}).out;
    QCOMPARE(lineOf(first, kLineCh1Name), QByteArray("Pump DE"));
    QCOMPARE(lineOf(second, kLineCh1Name), QByteArray("Pump DE"));
    // The cloned file was read from module 1 and carries its serial number; module 2 still showing
    // 21070416 proves that the number was not copied along.
    QCOMPARE(lineOf(first, kLineSerial), QByteArray("21070415"));
    QCOMPARE(lineOf(second, kLineSerial), QByteArray("21070416"));
}

void TestCliTcp::connectionDroppedMidWrite()
{
    Modules modules(1, true);
    QVERIFY2(modules.problem().isEmpty(), qPrintable(modules.problem()));
    const QString file = QDir(m_work.path()).filePath(QStringLiteral("drop.dat"));
    const QString backups = QDir(m_work.path()).filePath(QStringLiteral("drop-backups"));
    QCOMPARE(cli({QStringLiteral("read"), modules.port(1), QStringLiteral("-o"), file}).status, 0);

    QProcess write;
    // Started directly, as cli() would return only after the write had ended.
    write.start(qEnvironmentVariable("KORVA410_CLI"),
                {QStringLiteral("write"), modules.port(1), file, QStringLiteral("--backup-dir"), backups});
    // The device server loses power once the module has taken its first section.
    QTRY_VERIFY_WITH_TIMEOUT(modules.log().contains(QLatin1String("(channel set)")), kWaitMs);
    modules.server()->kill();
    QVERIFY(write.waitForFinished(kWaitMs));
    // A broken exchange ends with 1, unlike the 2 expected for an address that cannot be opened.
    QCOMPARE(write.exitCode(), 1);
    const QString message = QString::fromLocal8Bit(write.readAllStandardError());
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.contains(modules.port(1)), qPrintable(message));
    // The module as found was kept before the first section went out.
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 1);
}

// A plant list of two modules, one to change: plan, apply, plan again.
void TestCliTcp::planAndApply()
{
    QFETCH(Reach, reach);
    Modules modules(2, reach);
    QVERIFY2(modules.problem().isEmpty(), qPrintable(modules.problem()));
    const QDir work(m_work.path());
    const QByteArray first = cli({QStringLiteral("read"), modules.port(1)}).out;
    const QByteArray second = cli({QStringLiteral("read"), modules.port(2)}).out;
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    // Only first.dat differs from its module, which is where "1 changed, 1 unchanged" comes from
    // below.
    QVERIFY(writeFile(work.filePath(QStringLiteral("first.dat")), withLine(first, kLineCh1Name, "Pump DE")));
    QVERIFY(writeFile(work.filePath(QStringLiteral("second.dat")), second));
    const QString list = work.filePath(QStringLiteral("plant.csv"));
    // The list names the data files without a directory, and the program is not started in this
    // one, so it has to look for them beside the list.
    QVERIFY(writeFile(list, QStringLiteral("port,file\n%1,first.dat\n%2,second.dat\n")
                                .arg(modules.port(1), modules.port(2)).toUtf8()));

    // Plan ends with 2 while a module differs from its file, and with 0 once apply has brought
    // them into line.
    QCOMPARE(cli({QStringLiteral("plan"), list}).status, 2);
    const Run apply = cli({QStringLiteral("apply"), list, QStringLiteral("--backup-dir"), work.filePath(QStringLiteral("b"))});
    QVERIFY2(apply.status == 0, QByteArray(apply.out + apply.err).constData());
    QVERIFY2(apply.out.contains("2 module(s): 1 changed, 1 unchanged, 0 failed"), apply.out.constData());
    QCOMPARE(cli({QStringLiteral("plan"), list}).status, 0);
    QCOMPARE(cli({QStringLiteral("read"), modules.port(1)}).out, withLine(first, kLineCh1Name, "Pump DE"));
    QCOMPARE(cli({QStringLiteral("read"), modules.port(2)}).out, second);
}

// The device server loses power while apply writes: one error for the
// module, and the as-found backup to put it back with.
void TestCliTcp::connectionDroppedMidApply()
{
    Modules modules(1, true);
    QVERIFY2(modules.problem().isEmpty(), qPrintable(modules.problem()));
    const QDir work(m_work.path());
    const QString backups = work.filePath(QStringLiteral("apply-backups"));
    const QByteArray asFound = cli({QStringLiteral("read"), modules.port(1)}).out;
    QByteArray changed = withLine(asFound, kLineCh1Name, "Pump DE");
    // Changes in three channels leave apply more to write after the first section shows in the
    // log, so the drop falls within its work.
    changed = withLine(withLine(changed, kLineCh2Danger, "3.5"), kLineCh3Danger, "4.5");
    QVERIFY(writeFile(work.filePath(QStringLiteral("drop.dat")), changed));
    const QString list = work.filePath(QStringLiteral("drop.csv"));
    QVERIFY(writeFile(list, QStringLiteral("port,file\n%1,drop.dat\n").arg(modules.port(1)).toUtf8()));

    QProcess apply;
    apply.start(qEnvironmentVariable("KORVA410_CLI"),
                {QStringLiteral("apply"), list, QStringLiteral("--json"), QStringLiteral("--backup-dir"), backups});
    QTRY_VERIFY_WITH_TIMEOUT(modules.log().contains(QLatin1String("(channel set)")), kWaitMs);
    modules.server()->kill();
    QVERIFY(apply.waitForFinished(kWaitMs));
    QCOMPARE(apply.exitCode(), 1);
    // With --json the failure is told in the output alone.
    QCOMPARE(apply.readAllStandardError(), QByteArray());
    // Output that is not the expected JSON yields an empty object here, and the comparison with
    // "failed" then fails.
    const QJsonObject module = QJsonDocument::fromJson(apply.readAllStandardOutput())
                                   .object().value(QLatin1String("modules")).toArray().at(0).toObject();
    QCOMPARE(module.value(QLatin1String("result")).toString(), QStringLiteral("failed"));
    QVERIFY2(module.value(QLatin1String("error")).toString().startsWith(modules.port(1) + QLatin1String(": ")),
             qPrintable(module.value(QLatin1String("error")).toString()));
    QCOMPARE(QDir(backups).entryList(QDir::Files).size(), 1);

    // Put back from that backup, on the module's own line, once the module
    // has taken or given up the payload the drop cut off.
    const auto settled = [&modules] {
        // One copy of the log serves all three counts, so they belong to the same moment. One
        // "(channel set)" with no outcome gives 1 against 0, not settled; a "given up" makes it 1
        // against 1.
        const QString log = modules.log();
        return log.count(QLatin1String("(channel set)"))
               == log.count(QLatin1String("stored channel")) + log.count(QLatin1String("given up"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kWaitMs);
    // The device server is dead, so port(1) would lead nowhere; device(1) still reaches the
    // module.
    const Run restore = cli({QStringLiteral("restore"), modules.device(1), QStringLiteral("--backup-dir"), backups});
    QVERIFY2(restore.status == 0, QByteArray(restore.out + restore.err).constData());
    QCOMPARE(cli({QStringLiteral("read"), modules.device(1)}).out, asFound);
}

void TestCliTcp::unreachableAndMalformedAddresses_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("gist");

    // The empty address tells the test to find a dead port itself, since none is known when the
    // table is built.
    QTest::newRow("nothing listens") << QString() << "refused";
    QTest::newRow("IPv4 out of range") << "tcp://10.0.0.300:4001" << "'10.0.0.300' is not an IPv4 address";
    QTest::newRow("no port") << "tcp://10.0.0.5" << "no port is given";
}

void TestCliTcp::unreachableAndMalformedAddresses()
{
    QFETCH(QString, port);
    QFETCH(QString, gist);
    if (port.isEmpty()) {
        // A port on which nothing listens: taken from a device server that is gone.
        Modules modules(1, true);
        QVERIFY2(modules.problem().isEmpty(), qPrintable(modules.problem()));
        // The address is copied out first, because the rack is gone at the end of this block.
        port = modules.port(1);
        modules.server()->kill();
    }
    const Run run = cli({QStringLiteral("read"), port});
    QCOMPARE(run.status, 2);
    const QString message = QString::fromLocal8Bit(run.err);
    // One newline means one line of error text, with no usage help or second report after it.
    QCOMPARE(message.count(QLatin1Char('\n')), 1);
    QVERIFY2(message.contains(gist), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestCliTcp)

#include "tst_cli_tcp.moc"
