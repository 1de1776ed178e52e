// The window's serial port, which loads the port module when it is first
// opened: the module found and driven on a pseudo-terminal, a module that is
// missing or broken reported at the open (never a crash), and the window
// program itself linking none of the port libraries.
#include "error.h"
#include "on_demand_port.h"
#include "port_library.h"
#include "test_terminal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using korva::OnDemandPort;
using korva::PortLibrary;

namespace {

// An upper bound in milliseconds, not a delay: the waits that use it end as soon as their
// condition is met.
constexpr int kWaitMs = 10000;

// The module as the build made it, or an Error saying why it did not load.
const PortLibrary &builtModule()
{
    QString problem;
    const PortLibrary *library = korva::loadPortLibrary({QStringLiteral(KORVA_PORT_MODULE_DIR)}, &problem);
    if (!library)
        throw korva::Error(problem);
    return *library;
}

} // namespace

class TestOnDemandPort : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theModuleDrivesTheLineOnceOpened();
    void aModuleThatDoesNotLoadSaysWhy_data();
    void aModuleThatDoesNotLoadSaysWhy();
    void aPortWhoseModuleDoesNotLoadFailsToOpenAndStaysClosed();
    void theWindowProgramLinksNoPortLibrary();
};

// Follows one port from unloaded to open to closed. Settings are applied before the module exists,
// and the name read back after the open shows that they were carried over.
void TestOnDemandPort::theModuleDrivesTheLineOnceOpened()
{
    TestTerminal terminal;
    QVERIFY(terminal.ok());
    OnDemandPort port(builtModule);
    korva::LineSettings settings = port.settings();
    settings.portName = terminal.device;
    port.applySettings(settings);
    QVERIFY(!port.loaded());
    // Reading before the open gives an empty result and no error, unlike writing to a closed port,
    // which throws at the end of this test.
    QCOMPARE(port.ReadStr(10), QByteArray());

    // The spies must be attached before Open(), or the signal that reports the connection would be
    // missed.
    QSignalSpy opened(&port, &korva::Port::ConnectedChanged);
    QSignalSpy received(&port, &korva::Port::RxChar);
    port.setCustomBaudRate(115200);
    port.Open();
    QVERIFY(port.loaded());
    QVERIFY(port.Connected());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toBool(), true);
    QCOMPARE(port.settings().portName, terminal.device);

    // The module's end: bytes from the module arrive, bytes to it leave.
    QCOMPARE(::write(terminal.master, "\x02\x23", 2), 2);
    QVERIFY(received.wait(kWaitMs));
    QByteArray got;
    // The bytes may come in pieces, so each retry adds what has arrived so far. The macro
    // evaluates the expression once more after the match; by then the read returns nothing and got
    // stays as it is.
    QTRY_COMPARE_WITH_TIMEOUT(got += port.ReadStr(16), QByteArray("\x02\x23"), kWaitMs);
    port.TransmitChar('\x24');
    port.Write(QByteArray("\x01\x02", 2));
    // The next read expects the three bytes in a single call, so they have to be pushed out first.
    // They must also keep the order of the calls, the single character ahead of the block.
    port.Flush();
    char sent[3] = {};
    QCOMPARE(::read(terminal.master, sent, 3), 3);
    QCOMPARE(QByteArray(sent, 3), QByteArray("\x24\x01\x02", 3));

    port.Close();
    QVERIFY(!port.Connected());
    // One signal per change of state: true from the open, false from the close, and no others in
    // between.
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(1).at(0).toBool(), false);
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.Write(QByteArray("x")));
}

// Empty contents mean that no file is created. An empty reason means that the wording is not
// checked, just that the message names the module's path.
void TestOnDemandPort::aModuleThatDoesNotLoadSaysWhy_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("does not exist");
    QTest::newRow("not a library") << QByteArray("not a module\n") << QString();
}

void TestOnDemandPort::aModuleThatDoesNotLoadSaysWhy()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString modulePath = folder.filePath(QStringLiteral(KORVA_PORT_MODULE_NAME));
    // The file object lives in this inner block so that it is closed, and its contents are on
    // disk, before the loader looks at the path.
    if (!contents.isEmpty()) {
        QFile broken(modulePath);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(contents);
    }
    QString problem;
    QCOMPARE(korva::loadPortLibrary({folder.path()}, &problem), nullptr);
    QVERIFY2(problem.contains(modulePath), qPrintable(problem));
    if (!reason.isEmpty())
        QVERIFY2(problem.contains(reason), qPrintable(problem));
}

void TestOnDemandPort::aPortWhoseModuleDoesNotLoadFailsToOpenAndStaysClosed()
{
    // Stands in for builtModule with a loader that fails each time, so the test needs neither a
    // module nor a device.
    OnDemandPort port([]() -> const PortLibrary & { throw korva::Error(QStringLiteral("module missing")); });
    korva::LineSettings settings = port.settings();
    settings.portName = QStringLiteral("/dev/ttyUSB7");
    port.applySettings(settings);
    QSignalSpy changed(&port, &korva::Port::ConnectedChanged);
    try {
        port.Open();
        QFAIL("the open did not fail");
    } catch (const korva::Error &error) {
        // The port puts its own name in front of the loader's message, so the user learns both
        // which port failed and why.
        QCOMPARE(error.message(), QStringLiteral("Cannot open serial port /dev/ttyUSB7: module missing"));
    }
    QVERIFY(!port.Connected());
    QVERIFY(!port.loaded());
    // A failed open is not a change of state, so no signal may be sent.
    QCOMPARE(changed.count(), 0);
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.TransmitChar('\x23'));
    // Listing the ports needs the module too, so it throws as well. Close() on a port that never
    // opened must simply return.
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.portChoices());
    port.Close();
    QVERIFY(!port.Connected());
}

void TestOnDemandPort::theWindowProgramLinksNoPortLibrary()
{
    const QString readelf = QStandardPaths::findExecutable(QStringLiteral("readelf"));
    if (readelf.isEmpty())
        QSKIP("readelf is not installed (Debian package binutils)");
    QProcess dump;
    // The path of the program comes from the environment. readelf prints the libraries that the
    // program asks for at start, so a library loaded later at run time does not appear.
    dump.start(readelf, {QStringLiteral("--dynamic"), qEnvironmentVariable("KORVA410_APP")});
    QVERIFY(dump.waitForFinished(kWaitMs));
    QCOMPARE(dump.exitCode(), 0);
    const QString needed = QString::fromLocal8Bit(dump.readAllStandardOutput());
    // This line guards the two after it: finding Widgets proves that the dump really describes the
    // window program, since an empty dump would also lack the two other names.
    QVERIFY2(needed.contains(QStringLiteral("libQt6Widgets")), qPrintable(needed));
    QVERIFY2(!needed.contains(QStringLiteral("libQt6SerialPort")), qPrintable(needed));
    QVERIFY2(!needed.contains(QStringLiteral("libQt6Network")), qPrintable(needed));
}

// Creates an application object without a GUI, which the signal waits and the process call rely
// on.
QTEST_GUILESS_MAIN(TestOnDemandPort)
#include "tst_on_demand_port.moc"
