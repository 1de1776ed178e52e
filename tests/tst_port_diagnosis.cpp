// Why a port does not open, in plain words: a pseudo-terminal whose
// permissions forbid opening it, one held by another program, a path that
// does not exist, and a line that goes away while open.
#include "com_port.h"
#include "error.h"
#include "port_diagnosis.h"
#include "port_list.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_terminal.h"

using korva::ComPort;

namespace {

using Terminal = TestTerminal;

// The message of an open of name that fails; empty when it opened.
QString openFailure(const QString &name)
{
    // The port is local, so a device that did open is not kept past the return; the tests rely on
    // this when they open the same terminal again.
    ComPort port;
    // Starting from the port's own settings changes the name alone and leaves the other values as
    // they were.
    korva::LineSettings settings = port.settings();
    settings.portName = name;
    port.applySettings(settings);
    // Only korva::Error counts as a failed open. Any other exception passes through and fails the
    // test.
    try {
        port.Open();
    } catch (const korva::Error &error) {
        return error.message();
    }
    return {};
}

// The helper's path comes from the environment. It is empty when the variable is not set, and the
// tests that start the helper then cannot run it.
QString holderProgram() { return qEnvironmentVariable("KORVA_PORT_HOLDER"); }

} // namespace

// The tests look for fragments of the message and also for the absence of the wrong advice:
// "adduser" belongs to missing group rights only, "in use by" to a held port only.
class TestPortDiagnosis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMissingPathNamesThePortsThatExist();
    void aPortHeldByAnotherProgramNamesIt();
    void aPathThatIsNoTerminalIsNotASerialPort_data();
    void aPathThatIsNoTerminalIsNotASerialPort();
    void aRelativePathIsUsedAsItIs();
    void forbiddingPermissionsNameTheGroupAndHowToJoin();
    void aLostLineSaysConnectReconnects();
};

void TestPortDiagnosis::aMissingPathNamesThePortsThatExist()
{
    const QString missing = QStringLiteral("/dev/ttyKORVA410-missing");
    const QString message = openFailure(missing);
    QVERIFY2(message.startsWith(QStringLiteral("Cannot open serial port %1: ").arg(missing)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("There is no device %1.").arg(missing)), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("adduser")), qPrintable(message));
    const QList<korva::PortInfo> ports = korva::systemPorts();
    // What the message goes on to say depends on the computer running the test, so the same port
    // list is read here and either ending is accepted.
    if (ports.isEmpty()) {
        QVERIFY2(message.endsWith(QLatin1String("This computer reports no serial ports: is the adapter plugged in?")),
                 qPrintable(message));
    } else {
        QVERIFY2(message.contains(QLatin1String("The serial ports on this computer: ")), qPrintable(message));
        for (const korva::PortInfo &port : ports)
            QVERIFY2(message.contains(port.name), qPrintable(port.name));
    }
}

void TestPortDiagnosis::aPortHeldByAnotherProgramNamesIt()
{
    Terminal terminal;
    QVERIFY(terminal.ok());
    QProcess holder;
    // The helper's errors go straight to the test's own output, so its standard output carries
    // only the line awaited below.
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(holderProgram(), {QStringLiteral("hold"), terminal.device});
    QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
    // The helper reports "open" once it holds the device. Trying the port before that line has
    // arrived would be a race that the test could win.
    QTRY_VERIFY_WITH_TIMEOUT(holder.canReadLine(), 20000);
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));

    const QString message = openFailure(terminal.device);
    QVERIFY2(!message.isEmpty(), "a held port opened a second time");
    // The process number comes from QProcess, so the message has to name this very process and not
    // just some holder.
    const QString named = QStringLiteral("in use by process %1 (port_holder)").arg(holder.processId());
    QVERIFY2(message.contains(named), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("adduser")), qPrintable(message)); // not the group advice
    // Spelt through a link, the device is the same one, and as held (even for
    // root, whom the terminal's exclusive mode does not stop).
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("module"));
    QVERIFY(QFile::link(terminal.device, link));
    // For a folder /tmp/ab this spells /tmp/ab/../ab/module. The holder is found only if both the
    // ".." and the link are resolved to the device.
    const QString viaLink = openFailure(links.path() + QLatin1String("/../") + QDir(links.path()).dirName() + QLatin1String("/module"));
    QVERIFY2(viaLink.contains(named), qPrintable(viaLink));
    const QString holderName = korva::portHolder(terminal.device);
    // Only the start is compared, so the holder's description may go on after the program name.
    QVERIFY2(holderName.startsWith(QStringLiteral("process %1 (port_holder)").arg(holder.processId())),
             qPrintable(holderName));

    // Closing its standard input is how the test tells the helper to end. The wait must follow,
    // since the device may stay held until the process is gone.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(20000));
    // Once it has let go, the port opens.
    QVERIFY2(openFailure(terminal.device).isEmpty(), "the port stays held after its holder ended");
}

// Names without a leading slash are completed in the test itself, because its temporary folder
// does not exist yet when these rows are made.
void TestPortDiagnosis::aPathThatIsNoTerminalIsNotASerialPort_data()
{
    QTest::addColumn<QString>("name"); // in the test's folder, or absolute
    QTest::addColumn<QString>("what");
    QTest::newRow("a regular file") << QStringLiteral("settings.dat") << QStringLiteral("a file");
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("a folder");
    QTest::newRow("/dev/null") << QStringLiteral("/dev/null") << QStringLiteral("a device that is no terminal");
}

void TestPortDiagnosis::aPathThatIsNoTerminalIsNotASerialPort()
{
    QFETCH(QString, name);
    QFETCH(QString, what);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("settings.dat")));
    // The file is given real content and closed before the open is tried, so it is refused for
    // being a file and for no other reason.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("Pump DE\r\n") > 0);
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const QString path = name.startsWith(QLatin1Char('/')) ? name : dir.filePath(name);

    const QString message = openFailure(path);
    QVERIFY2(message.contains(QStringLiteral("%1 is %2, not a serial port.").arg(path, what)), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("adduser")) && !message.contains(QLatin1String("in use by")),
             qPrintable(message));
}

void TestPortDiagnosis::aRelativePathIsUsedAsItIs()
{
    Terminal terminal;
    QVERIFY(terminal.ok());
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rack")));
    QVERIFY(QFile::link(terminal.device, dir.filePath(QStringLiteral("rack/module1"))));
    // The working directory belongs to the whole process. It is put back before the result is
    // checked, because a failed check returns at once and would leave later tests in a deleted
    // folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // The name has a slash but does not start with one. It opens only when taken relative to the
    // working directory, where rack/module1 leads to the terminal.
    const QString message = openFailure(QStringLiteral("rack/module1"));
    QDir::setCurrent(before);
    QVERIFY2(message.isEmpty(), qPrintable(message));
}

void TestPortDiagnosis::forbiddingPermissionsNameTheGroupAndHowToJoin()
{
    Terminal terminal;
    QVERIFY(terminal.ok());
    const QByteArray device = terminal.device.toLocal8Bit();

    // Permissions do not stop root, so the test takes one of two ways: an ordinary user locks
    // itself out of its own terminal, while root hands the attempt to a child process with fewer
    // rights.
    if (::geteuid() != 0) {
        // The test's own terminal, with every permission taken away.
        QVERIFY(::chmod(device.constData(), 0) == 0);
        // The message is fetched first and the permissions are given back before any check, since
        // a failed check leaves the function.
        const QString message = openFailure(terminal.device);
        ::chmod(device.constData(), 0620);
        QVERIFY2(message.contains(QLatin1String("belongs to you")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("chmod u+rw %1").arg(terminal.device)), qPrintable(message));
        return;
    }

    // As root every device opens: the open is tried by an ordinary user
    // instead, on a terminal that only the group dialout may use, as a serial
    // port is on Debian.
    const group *dialout = ::getgrnam("dialout");
    const passwd *nobody = ::getpwnam("nobody");
    // Both lookups return null when there is no such entry, and the test is then skipped rather
    // than failed.
    if (!dialout || !nobody)
        QSKIP("needs the group dialout and the user nobody to try the open without root's rights");
    // The numbers are copied out because the looked-up records may lie in storage that later
    // lookups overwrite. The child's setup code then needs nothing but these plain values.
    const gid_t groupId = dialout->gr_gid;
    const uid_t userId = nobody->pw_uid;
    const gid_t userGroup = nobody->pw_gid;
    QVERIFY(::chown(device.constData(), 0, groupId) == 0);
    // Read and write for owner and group, nothing for others: the crw-rw---- that the message must
    // quote.
    QVERIFY(::chmod(device.constData(), 0660) == 0);
    if (::access(QFile::encodeName(holderProgram()).constData(), F_OK) != 0)
        QSKIP("the helper program is missing");

    QProcess probe;
    // This runs in the child before the helper starts. The order matters: once setuid has given up
    // root, the groups can no longer be changed. Clearing the extra groups keeps a membership of
    // root's from letting the child in.
    probe.setChildProcessModifier([userId, userGroup] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(userGroup) != 0 || ::setuid(userId) != 0)
            ::_exit(97);
    });
    probe.start(holderProgram(), {QStringLiteral("open"), terminal.device});
    if (!probe.waitForStarted(30000))
        QSKIP(qPrintable(QStringLiteral("the helper cannot run as the user nobody: %1").arg(probe.errorString())));
    QVERIFY(probe.waitForFinished(30000));
    // Exit code 97 is the one the setup code uses when it cannot drop its rights. It says nothing
    // about the port, so the test is skipped.
    if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 97)
        QSKIP("cannot drop to the user nobody here");
    // The helper prints the message of its failed open on standard output, so it is checked here
    // just as openFailure's result is elsewhere.
    const QString message = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             qPrintable(message + QString::fromLocal8Bit(probe.readAllStandardError())));
    QVERIFY2(message.contains(QStringLiteral("may be used by the group dialout (permissions crw-rw----)")),
             qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("your user nobody is not a member of it")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("sudo adduser nobody dialout")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("log out and log in again")), qPrintable(message));
    QVERIFY2(!message.contains(QLatin1String("in use by")), qPrintable(message));
}

void TestPortDiagnosis::aLostLineSaysConnectReconnects()
{
    // Held by pointer so that the terminal can be destroyed in mid-test while the port is still
    // open on it.
    auto terminal = std::make_unique<Terminal>();
    QVERIFY(terminal->ok());
    ComPort port;
    korva::LineSettings settings = port.settings();
    settings.portName = terminal->device;
    port.applySettings(settings);
    port.Open();
    // The spy has to be connected before the terminal goes, or the signal could be missed.
    QSignalSpy lost(&port, &korva::Port::LineError);
    terminal.reset(); // the other end goes away: the line hangs up
    // wait() sees only signals that arrive while it waits. The count covers one that came earlier.
    QVERIFY(lost.wait(20000) || lost.count() == 1);
    const QString message = lost.constFirst().constFirst().toString();
    QVERIFY2(message.contains(QLatin1String("no longer available")), qPrintable(message));
    QVERIFY2(message.endsWith(QLatin1String("click \"Connect\" to reconnect.")), qPrintable(message));
    // The test never closes the port itself: the lost line must have done so.
    QVERIFY(!port.Connected());
}

QTEST_GUILESS_MAIN(TestPortDiagnosis)
#include "tst_port_diagnosis.moc"
