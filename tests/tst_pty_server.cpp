// The simulated module's pseudo-terminal as programs meet it: the exclusive
// mode a client sets ends with the client, however it goes away, and holds
// while it stays.
#include "pty_server.h"
#include "simulated_module.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using korva::PtyServer;
using korva::SimulatedModule;

namespace {

int openDevice(const PtyServer &server)
{
    return ::open(QFile::encodeName(server.devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// The terminal's exclusive mode as seen through fd: 1 set, 0 clear, -1 unknown.
int exclusiveThrough(int fd)
{
    int set = 0;
    return ::ioctl(fd, TIOCGEXCL, &set) == 0 ? (set != 0) : -1;
}

// Opens the device as a checking program would and reads the mode; -2 when
// the open itself is refused (as it is for a normal user under the mode).
int exclusiveSeenByANewOpen(const PtyServer &server)
{
    const int fd = openDevice(server);
    if (fd < 0)
        return -2;
    const int set = exclusiveThrough(fd);
    ::close(fd);
    return set;
}

// What waits at fd now, without waiting.
QByteArray readAvailable(int fd)
{
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

enum class Leaving { Closes, IsKilled, Exits };

} // namespace

Q_DECLARE_METATYPE(Leaving)

class TestPtyServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exclusiveModeEndsWithItsClient_data();
    void exclusiveModeEndsWithItsClient();
    void exclusiveModeHoldsWhileItsClientStays();
    void normalUserOpensAfterTheLockHolderLeft();
    void pacedAnswerComesOverTheLineInPieces_data();
    void pacedAnswerComesOverTheLineInPieces();
    void answersWhileLookingForHolders();
    void aRackTakesOneInotifyInstance();
};

void TestPtyServer::exclusiveModeEndsWithItsClient_data()
{
    QTest::addColumn<Leaving>("leaving");
    QTest::newRow("client closes the device") << Leaving::Closes;
    QTest::newRow("client is killed") << Leaving::IsKilled;
    QTest::newRow("client exits without closing") << Leaving::Exits;
}

void TestPtyServer::exclusiveModeEndsWithItsClient()
{
    QFETCH(Leaving, leaving);
    SimulatedModule module;
    PtyServer server(module);
    QVERIFY2(server.open(), qPrintable(server.errorString()));
    QSignalSpy counted(&server, &PtyServer::clientCountChanged);

    if (leaving == Leaving::Closes) {
        const int fd = openDevice(server);
        QVERIFY(fd >= 0);
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        QCOMPARE(exclusiveThrough(fd), 1);
        QTRY_COMPARE(server.clientCount(), 1);
        ::close(fd);
    } else {
        int ready[2];
        int go[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(go), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Holds nothing of the server's, opens in exclusive mode, says so,
            // waits for the word, then goes without closing (or is killed
            // while it waits).
            for (int inherited = 3; inherited < 1024; ++inherited) {
                if (inherited != ready[1] && inherited != go[0])
                    ::close(inherited);
            }
            const int fd = openDevice(server);
            const char locked = (fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0) ? 'L' : 'F';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &locked, 1);
            char word = 0;
            n = ::read(go[0], &word, 1);
            ::_exit(0);
        }
        auto reap = qScopeGuard([child] {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        });
        ::close(ready[1]);
        ::close(go[0]);
        char locked = 0;
        QCOMPARE(::read(ready[0], &locked, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(locked, 'L');
        QCOMPARE(exclusiveSeenByANewOpen(server) != 0, true); // set (or refused, for a normal user)
        QTRY_COMPARE(server.clientCount(), 1);
        if (leaving == Leaving::IsKilled)
            ::kill(child, SIGKILL);
        else
            QCOMPARE(::write(go[1], "g", 1), ssize_t(1));
        ::close(go[1]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        reap.dismiss();
    }

    QTRY_COMPARE(server.clientCount(), 0);
    QCOMPARE(counted.last().at(0).toInt(), 0);
    QCOMPARE(exclusiveSeenByANewOpen(server), 0);
}

void TestPtyServer::exclusiveModeHoldsWhileItsClientStays()
{
    SimulatedModule module;
    PtyServer server(module);
    QVERIFY2(server.open(), qPrintable(server.errorString()));
    const int client = openDevice(server);
    QVERIFY(client >= 0);
    QCOMPARE(::ioctl(client, TIOCEXCL), 0);
    QTRY_COMPARE(server.clientCount(), 1);

    // Another program (one that may, such as root) comes and goes.
    if (::geteuid() == 0) {
        const int other = openDevice(server);
        QVERIFY(other >= 0);
        QTRY_COMPARE(server.clientCount(), 2);
        ::close(other);
        QTRY_COMPARE(server.clientCount(), 1);
    }
    QCOMPARE(exclusiveThrough(client), 1);
    ::close(client);
    QTRY_COMPARE(server.clientCount(), 0);
    QCOMPARE(exclusiveSeenByANewOpen(server), 0);
}

// What a user meets: the exclusive mode binds normal users only, so as root
// the second open runs as an unprivileged user.
void TestPtyServer::normalUserOpensAfterTheLockHolderLeft()
{
    SimulatedModule module;
    PtyServer server(module);
    QVERIFY2(server.open(), qPrintable(server.errorString()));
    const bool asRoot = ::geteuid() == 0;
    QString setpriv;
    if (asRoot) {
        setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty())
            QSKIP("running as root, whom the exclusive mode does not bind, and setpriv is not there to open the "
                  "device as an unprivileged user");
        // A pseudo-terminal belongs to its creator; let the other user at it.
        QVERIFY(QFile::setPermissions(server.devicePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                               | QFile::WriteOther));
    }
    const auto opensAsNormalUser = [&] {
        if (!asRoot)
            return exclusiveSeenByANewOpen(server) != -2;
        QProcess open;
        open.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c",
                             "exec 3<>\"$0\"", server.devicePath()});
        return open.waitForFinished(30000) && open.exitStatus() == QProcess::NormalExit && open.exitCode() == 0;
    };
    QVERIFY(opensAsNormalUser());
    QTRY_COMPARE(server.clientCount(), 0);

    const int client = openDevice(server);
    QVERIFY(client >= 0);
    QCOMPARE(::ioctl(client, TIOCEXCL), 0);
    QTRY_COMPARE(server.clientCount(), 1);
    QVERIFY(!opensAsNormalUser()); // the mode does bind while its client stays
    QTRY_COMPARE(server.clientCount(), 1);
    ::close(client);
    QTRY_COMPARE(server.clientCount(), 0);
    QVERIFY(opensAsNormalUser());
}

// At a line rate the module's answer comes a few bytes at a time, as over a
// serial line, and whole; a module that leaves the line in the middle of an
// answer hangs up once the half it sent has crossed the line. (A slow rate, so
// that the answer spans half a second: a busy machine cannot run it together.)
void TestPtyServer::pacedAnswerComesOverTheLineInPieces_data()
{
    QTest::addColumn<int>("vanishAt");
    QTest::addColumn<int>("expected"); // the answer's bytes that arrive
    QTest::newRow("load all answered whole") << -1 << 464;
    QTest::newRow("module leaves the line halfway") << 1 << 232;
}

void TestPtyServer::pacedAnswerComesOverTheLineInPieces()
{
    QFETCH(int, vanishAt);
    QFETCH(int, expected);
    korva::FaultOptions options;
    options.vanishAtCommand = vanishAt;
    SimulatedModule module(options);
    PtyServer server(module);
    server.setBaudRate(9600);
    QVERIFY2(server.open(), qPrintable(server.errorString()));
    QObject::connect(&module, &SimulatedModule::vanished, &server, &PtyServer::closeWhenSent);
    QSignalSpy closed(&server, &PtyServer::closed);
    const int client = openDevice(server);
    QVERIFY(client >= 0);
    termios settings{};
    ::tcgetattr(client, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(client, TCSANOW, &settings);

    QByteArray received;
    int reads = 0;
    QSocketNotifier readable(client, QSocketNotifier::Read);
    QObject::connect(&readable, &QSocketNotifier::activated, [&] {
        char buffer[1024];
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) { // hung up
            readable.setEnabled(false);
            return;
        }
        received.append(buffer, n);
        ++reads;
    });
    const char loadAll = 0x23;
    QCOMPARE(::write(client, &loadAll, 1), ssize_t(1));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), qsizetype(expected), 10000);
    QVERIFY2(reads > 1, qPrintable(QString::number(reads)));
    QCOMPARE(received, QByteArray(reinterpret_cast<const char *>(module.image().data()), expected));
    if (vanishAt > 0)
        QTRY_COMPARE(closed.size(), 1);
    else
        QCOMPARE(closed.size(), 0);
    ::close(client);
}

// Who holds a device is looked up in every process's descriptors, which
// takes long on a busy machine: the module answers meanwhile. A client opens
// the device and asks for the settings while the look is held up.
void TestPtyServer::answersWhileLookingForHolders()
{
    QSemaphore entered;
    QSemaphore release;
    PtyServer::setCensusGate([&entered, &release] {
        entered.release();
        release.acquire();
    });
    SimulatedModule module;
    PtyServer server(module);
    QVERIFY(server.open());
    const int fd = openDevice(server);
    QVERIFY(fd >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(entered.available(), 1, 10000);

    QCOMPARE(::write(fd, "\x23", 1), ssize_t(1));
    QByteArray answer;
    QTRY_COMPARE_WITH_TIMEOUT((answer += readAvailable(fd)).size(), qsizetype(module.image().size()), 10000);
    QCOMPARE(entered.available(), 1); // still held up

    PtyServer::setCensusGate({});
    release.release();
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 1, 10000);
    ::close(fd);
    QTRY_COMPARE_WITH_TIMEOUT(server.clientCount(), 0, 10000);
}

// Instances are few per user (128 by default): a simulator serving a rack of
// hundreds of modules must not take one per module, or the modules past the
// limit, and every other simulator of the user, stop clearing the mode.
void TestPtyServer::aRackTakesOneInotifyInstance()
{
    const auto instancesHeld = [] {
        int held = 0;
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QString &fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[64] = {};
            const QByteArray path = QFile::encodeName(descriptors.filePath(fd));
            if (::readlink(path.constData(), target, sizeof target - 1) > 0)
                held += QByteArrayView(target) == "anon_inode:inotify";
        }
        return held;
    };
    const int before = instancesHeld();
    std::vector<std::unique_ptr<SimulatedModule>> modules;
    std::vector<std::unique_ptr<PtyServer>> rack;
    for (int i = 0; i < 3; ++i) {
        modules.push_back(std::make_unique<SimulatedModule>());
        rack.push_back(std::make_unique<PtyServer>(*modules.back()));
        QVERIFY2(rack.back()->open(), qPrintable(rack.back()->errorString()));
        QCOMPARE(rack.back()->clientCount(), 0);
    }
    QCOMPARE(instancesHeld(), before + 1);

    // Each still hears of its own device only.
    const int client = openDevice(*rack[1]);
    QVERIFY(client >= 0);
    QTRY_COMPARE(rack[1]->clientCount(), 1);
    QCOMPARE(rack[0]->clientCount(), 0);
    QCOMPARE(rack[2]->clientCount(), 0);
    rack[0]->close();
    ::close(client);
    QTRY_COMPARE(rack[1]->clientCount(), 0);

    rack.clear();
    QCOMPARE(instancesHeld(), before);
}

QTEST_GUILESS_MAIN(TestPtyServer)
#include "tst_pty_server.moc"
