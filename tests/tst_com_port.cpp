// The real serial port against korva410-sim on a pseudo-terminal: opening a
// line without modem-control lines, byte order of Write and TransmitChar, a
// payload of TransmitChar calls leaving in one piece at Flush, delivery of received bytes, line settings reaching the device, failures to
// open, and a terminal that vanishes while open.
#include "com_port.h"
#include "error.h"
#include "simulated_module.h"
#include "simulator_process.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

using korva::ComPort;
using korva::LineSettings;

namespace {

// Collects what arrives the way the window does: ReadStr(count) on each RxChar.
class Receiver : public QObject
{
public:
    explicit Receiver(ComPort &port)
        : m_port(port)
    {
        connect(&port, &ComPort::RxChar, this, [this](int count) {
            counts.append(count);
            const QByteArray got = m_port.ReadStr(count);
            reads.append(got.size());
            bytes.append(got);
        });
    }
    QByteArray bytes;
    QList<int> counts;
    QList<qsizetype> reads;

private:
    ComPort &m_port;
};

QByteArray imageBytes(const korva::SettingsImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

LineSettings on(const ComPort &port, const QString &path)
{
    LineSettings settings = port.settings();
    settings.portName = path;
    return settings;
}

// The device's own settings, read through a second descriptor of it.
bool deviceSettings(const QString &path, termios &settings)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = ::tcgetattr(fd, &settings) == 0;
    ::close(fd);
    return ok;
}

// The module's end of a fresh pseudo-terminal, held by the test itself.
class TerminalEnd
{
public:
    TerminalEnd()
    {
        m_fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd >= 0 && (::grantpt(m_fd) != 0 || ::unlockpt(m_fd) != 0)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~TerminalEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TerminalEnd(const TerminalEnd &) = delete;
    TerminalEnd &operator=(const TerminalEnd &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The device the host opens.
    QString devicePath() const { return QString::fromLocal8Bit(::ptsname(m_fd)); }
    // True when bytes wait at this end, after waiting up to timeoutMs.
    bool readable(int timeoutMs) const
    {
        pollfd fd{m_fd, POLLIN, 0};
        return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0;
    }
    bool write(const QByteArray &bytes) const { return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }
    // One read of what waits.
    QByteArray readOnce() const
    {
        char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        return n > 0 ? QByteArray(buffer, n) : QByteArray();
    }

private:
    int m_fd = -1;
};

} // namespace

class TestComPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaultsAre115200EightNoneOne();
    void defaultPortIsThePlatformsOwn();
    void portNamesSortNumbersByValue_data();
    void portNamesSortNumbersByValue();
    void openErrorMessages();

    void opensATerminalWithoutModemLines();
    void openAndCloseTwiceChangeNothing();
    void loadAllArrivesThroughRxChar();
    void arrivedBytesAreCollectedWithoutTheEventLoop_data();
    void arrivedBytesAreCollectedWithoutTheEventLoop();
    void bytesTakenBeforeTheirNotificationAreNoLineError();
    void transmitCharKeepsCallOrder();
    void payloadLeavesInOneWriteAtFlush();
    void settingsReachTheDevice();
    void renameInSettingsReopens();
    void openOfAMissingPortNamesIt();
    void closedPortRefusesWrites();
    void vanishedTerminalClosesThePort_data();
    void vanishedTerminalClosesThePort();
};

void TestComPort::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("KORVA410_SIM"))
        QFAIL("KORVA410_SIM must name the korva410-sim executable (CTest sets it)");
}

void TestComPort::defaultsAre115200EightNoneOne()
{
    ComPort port;
    QVERIFY(!port.Connected());
    const LineSettings &s = port.settings();
    QCOMPARE(s.baudRate, 115200);
    QCOMPARE(s.dataBits, QSerialPort::Data8);
    QCOMPARE(s.parity, QSerialPort::NoParity);
    QCOMPARE(s.stopBits, QSerialPort::OneStop);
    QCOMPARE(s.flowControl, QSerialPort::NoFlowControl);
    QCOMPARE(port.effectiveBaudRate(), 115200);
    port.setCustomBaudRate(57600);
    QCOMPARE(port.customBaudRate(), 57600);
    QCOMPARE(port.effectiveBaudRate(), 115200); // not chosen: no effect
    LineSettings custom = s;
    custom.baudRate = LineSettings::CustomBaud;
    port.applySettings(custom);
    QCOMPARE(port.effectiveBaudRate(), 57600);
    QVERIFY(!port.Connected());
}

// The start-up port is decided once, in main; a port made anywhere else
// starts on the platform's default, whatever the environment says.
void TestComPort::defaultPortIsThePlatformsOwn()
{
    const QByteArray saved = qgetenv("KORVA410_PORT");
    const auto restore = qScopeGuard([&saved] {
        if (saved.isNull())
            qunsetenv("KORVA410_PORT");
        else
            qputenv("KORVA410_PORT", saved);
    });
    qputenv("KORVA410_PORT", "/dev/ttyUSB3");
#ifdef Q_OS_WIN
    const QString platformDefault = QStringLiteral("COM1");
#else
    const QString platformDefault = QStringLiteral("/dev/ttyS0");
#endif
    QCOMPARE(korva::defaultPortName(), platformDefault);
    QCOMPARE(ComPort().settings().portName, platformDefault);
    QCOMPARE(korva::LineSettings().portName, platformDefault);
}

void TestComPort::portNamesSortNumbersByValue_data()
{
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("higher");
    QTest::newRow("COM2 < COM10") << "COM2" << "COM10";
    QTest::newRow("COM1 < COM2") << "COM1" << "COM2";
    QTest::newRow("ttyS9 < ttyS10") << "/dev/ttyS9" << "/dev/ttyS10";
    QTest::newRow("ttyS10 < ttyUSB0") << "/dev/ttyS10" << "/dev/ttyUSB0";
    QTest::newRow("ttyUSB0 < ttyUSB0a") << "/dev/ttyUSB0" << "/dev/ttyUSB0a";
}

void TestComPort::portNamesSortNumbersByValue()
{
    QFETCH(QString, lower);
    QFETCH(QString, higher);
    QVERIFY(ComPort::portNameLess(lower, higher));
    QVERIFY(!ComPort::portNameLess(higher, lower));
    QVERIFY(!ComPort::portNameLess(lower, lower));

    const QStringList listed = ComPort::availablePorts();
    QVERIFY(std::is_sorted(listed.begin(), listed.end(), ComPort::portNameLess));
}

void TestComPort::openErrorMessages()
{
    const QString denied = ComPort::openErrorMessage(QStringLiteral("/dev/ttyUSB0"), QSerialPort::PermissionError,
                                                     QStringLiteral("Permission denied"));
    QVERIFY2(denied.contains(QLatin1String("/dev/ttyUSB0")), qPrintable(denied));
    QVERIFY2(denied.contains(QLatin1String("Permission denied")), qPrintable(denied));
    QVERIFY2(denied.contains(QLatin1String("dialout")), qPrintable(denied));
    QVERIFY2(denied.contains(QLatin1String("log in again")), qPrintable(denied));

    const QString missing = ComPort::openErrorMessage(QStringLiteral("COM7"), QSerialPort::DeviceNotFoundError,
                                                      QStringLiteral("No such file or directory"));
    QVERIFY2(missing.contains(QLatin1String("COM7")), qPrintable(missing));
    QVERIFY2(!missing.contains(QLatin1String("dialout")), qPrintable(missing));
}

void TestComPort::opensATerminalWithoutModemLines()
{
    SimulatorProcess sim;
    QVERIFY(!sim.path().isEmpty());
    ComPort port;
    port.applySettings(on(port, sim.path()));
    // A pseudo-terminal refuses DTR and RTS ("Inappropriate ioctl for device");
    // the port opens all the same.
    port.Open();
    QVERIFY(port.Connected());
    port.Close();
    QVERIFY(!port.Connected());
}

void TestComPort::openAndCloseTwiceChangeNothing()
{
    SimulatorProcess sim;
    ComPort port;
    port.Close(); // closed: nothing
    port.applySettings(on(port, sim.path()));
    port.Open();
    port.Open(); // open: nothing, no error
    QVERIFY(port.Connected());
    Receiver receiver(port);
    port.Write(QByteArray(1, '\x23'));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.bytes.size(), 464, 10000);
    port.Close();
    port.Close();
    QVERIFY(!port.Connected());
}

void TestComPort::loadAllArrivesThroughRxChar()
{
    SimulatorProcess sim;
    ComPort port;
    port.applySettings(on(port, sim.path()));
    port.Open();
    Receiver receiver(port);
    port.Write(QByteArray(1, '\x23'));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.bytes.size(), 464, 10000);
    QCOMPARE(receiver.bytes, imageBytes(korva::SimulatedModule::factoryImage()));
    QVERIFY(!receiver.counts.isEmpty());
    for (qsizetype i = 0; i < receiver.counts.size(); ++i) {
        QVERIFY(receiver.counts.at(i) >= 1);
        // The bytes already waiting, as many as announced.
        QCOMPARE(receiver.reads.at(i), qsizetype(receiver.counts.at(i)));
    }
}

void TestComPort::arrivedBytesAreCollectedWithoutTheEventLoop_data()
{
    QTest::addColumn<bool>("tcp");
    QTest::newRow("pseudo-terminal") << false;
    QTest::newRow("device server") << true;
}

// Bytes that have reached the port are taken in and reported when the port
// is asked, before the event loop gets to them: what the close of a reply
// window does on a busy machine.
void TestComPort::arrivedBytesAreCollectedWithoutTheEventLoop()
{
    QFETCH(bool, tcp);
    const QByteArray sent = imageBytes(korva::SimulatedModule::factoryImage());
    TerminalEnd end;
    QTcpServer server;
    ComPort port;
    if (tcp) {
        QVERIFY(server.listen(QHostAddress::LocalHost));
        port.applySettings(on(port, QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort())));
    } else {
        QVERIFY(end.isOpen());
        port.applySettings(on(port, end.devicePath()));
    }
    port.Open();
    Receiver receiver(port);
    if (tcp) {
        QVERIFY(server.waitForNewConnection(10000));
        QTcpSocket *peer = server.nextPendingConnection();
        QVERIFY(peer);
        peer->write(sent);
        QVERIFY(peer->waitForBytesWritten(10000));
    } else {
        QVERIFY(end.write(sent));
    }
    // No event is processed from here on.
    const QDeadlineTimer deadline(10000);
    while (receiver.bytes.size() < sent.size() && !deadline.hasExpired())
        port.CollectArrived();
    QCOMPARE(receiver.bytes, sent);
    QVERIFY(port.Connected());
}

// The event loop sees bytes waiting on two ports at once; handling the first
// takes in the second's (as the close of a reply window does) before the
// second's own notice is handled, which then finds nothing to read. That is
// no line error: both ports stay open with every byte reported once.
void TestComPort::bytesTakenBeforeTheirNotificationAreNoLineError()
{
    const QByteArray sent = imageBytes(korva::SimulatedModule::factoryImage());
    TerminalEnd ends[2];
    ComPort ports[2];
    std::unique_ptr<Receiver> receivers[2];
    // A second descriptor of each device, opened before the port locks it:
    // it tells when the bytes have arrived, and never reads them.
    int watches[2] = {-1, -1};
    const auto closeWatches = qScopeGuard([&watches] {
        for (const int fd : watches) {
            if (fd >= 0)
                ::close(fd);
        }
    });
    QStringList lineErrors;
    for (int i = 0; i < 2; ++i) {
        QVERIFY(ends[i].isOpen());
        watches[i] = ::open(QFile::encodeName(ends[i].devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(watches[i] >= 0);
        ports[i].applySettings(on(ports[i], ends[i].devicePath()));
        ports[i].Open();
        receivers[i] = std::make_unique<Receiver>(ports[i]);
        connect(&ports[i], &ComPort::LineError, this, [&lineErrors](const QString &text) { lineErrors += text; });
    }
    bool collected = false;
    for (int i = 0; i < 2; ++i) {
        connect(&ports[i], &ComPort::RxChar, this, [&ports, &collected, i] {
            if (!std::exchange(collected, true))
                ports[1 - i].CollectArrived();
        });
    }
    for (const TerminalEnd &end : ends)
        QVERIFY(end.write(sent));
    // Both have arrived before the event loop looks at the ports.
    for (const int watch : watches) {
        pollfd fd{watch, POLLIN, 0};
        QVERIFY(::poll(&fd, 1, 10000) > 0 && (fd.revents & POLLIN) != 0);
    }
    QTRY_VERIFY(receivers[0]->bytes.size() >= sent.size() && receivers[1]->bytes.size() >= sent.size());
    QVERIFY(collected);
    QVERIFY2(lineErrors.isEmpty(), qPrintable(lineErrors.join(QLatin1Char('\n'))));
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(receivers[i]->bytes, sent);
        QVERIFY(ports[i].Connected());
    }
}

void TestComPort::transmitCharKeepsCallOrder()
{
    SimulatorProcess sim;
    ComPort port;
    port.applySettings(on(port, sim.path()));
    port.Open();
    Receiver receiver(port);

    port.Write(QByteArray(1, '\x24'));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.bytes.size(), 1, 10000);
    QByteArray record;
    for (int i = 0; i < 96; ++i)
        record.append(static_cast<char>((i * 7 + 3) & 0xFF));
    port.TransmitChar('\x02');
    for (const char byte : std::as_const(record))
        port.TransmitChar(byte);
    // Read the module's image back: channel 2 holds the record as sent.
    port.Write(QByteArray(1, '\x23'));
    QTRY_COMPARE_WITH_TIMEOUT(receiver.bytes.size(), 1 + 464, 10000);
    QCOMPARE(receiver.bytes.mid(1 + 132, 96), record);
}

void TestComPort::payloadLeavesInOneWriteAtFlush()
{
    TerminalEnd module;
    if (!module.isOpen())
        QSKIP("no pseudo-terminal here");
    ComPort port;
    port.applySettings(on(port, module.devicePath()));
    port.Open();

    QByteArray payload(1, '\x03');
    for (int i = 0; i < 96; ++i)
        payload.append(static_cast<char>((i * 11 + 5) & 0xFF));
    for (const char byte : std::as_const(payload))
        port.TransmitChar(byte);
    // Queued, not yet on the line.
    QVERIFY(!module.readable(20));
    port.Flush();
    QVERIFY(module.readable(5000));
    // Handed over in one write, the payload arrives in one piece.
    QCOMPARE(module.readOnce(), payload);
    QVERIFY(!module.readable(20));
}

void TestComPort::settingsReachTheDevice()
{
    SimulatorProcess sim;
    termios probe{};
    if (!deviceSettings(sim.path(), probe))
        QSKIP("the terminal's device cannot be opened a second time here");

    ComPort port;
    LineSettings settings = on(port, sim.path());
    settings.baudRate = 9600;
    port.applySettings(settings);
    port.Open();
    termios line{};
    QVERIFY(deviceSettings(sim.path(), line));
    QCOMPARE(cfgetospeed(&line), speed_t(B9600));
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));

    // Custom means the custom baud rate, on an open port at once.
    settings.baudRate = LineSettings::CustomBaud;
    port.setCustomBaudRate(57600);
    port.applySettings(settings);
    QVERIFY(deviceSettings(sim.path(), line));
    QCOMPARE(cfgetospeed(&line), speed_t(B57600));
    port.setCustomBaudRate(115200);
    QVERIFY(deviceSettings(sim.path(), line));
    QCOMPARE(cfgetospeed(&line), speed_t(B115200));

    settings.baudRate = 19200;
    settings.stopBits = QSerialPort::TwoStop;
    port.applySettings(settings);
    QVERIFY(port.Connected());
    QVERIFY(deviceSettings(sim.path(), line));
    QCOMPARE(cfgetospeed(&line), speed_t(B19200));
    QCOMPARE(line.c_cflag & CSTOPB, tcflag_t(CSTOPB));

    // A pseudo-terminal carries 8 data bits without parity only: the refusal
    // names what was refused, and the port stays open as it was.
    settings.dataBits = QSerialPort::Data7;
    try {
        port.applySettings(settings);
        QFAIL("a pseudo-terminal took 7 data bits");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(QLatin1String("data bits 7")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(sim.path()), qPrintable(error.message()));
    }
    QVERIFY(port.Connected());
    QVERIFY(deviceSettings(sim.path(), line));
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
}

void TestComPort::renameInSettingsReopens()
{
    SimulatorProcess first;
    SimulatorProcess second({QStringLiteral("--short-load"), QStringLiteral("10")});
    ComPort port;
    port.applySettings(on(port, first.path()));
    port.Open();
    Receiver receiver(port);

    port.applySettings(on(port, second.path()));
    QVERIFY(port.Connected());
    QCOMPARE(port.settings().portName, second.path());
    port.Write(QByteArray(1, '\x23'));
    // Ten bytes: the second simulator answers.
    QTRY_COMPARE_WITH_TIMEOUT(receiver.bytes.size(), 10, 10000);

    const QString missing = QStringLiteral("/dev/ttyKORVA410-missing");
    try {
        port.applySettings(on(port, missing));
        QFAIL("a missing port was opened");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
    }
    QVERIFY(!port.Connected());
    QCOMPARE(port.settings().portName, missing);
}

void TestComPort::openOfAMissingPortNamesIt()
{
    ComPort port;
    const QString missing = QStringLiteral("/dev/ttyKORVA410-missing");
    port.applySettings(on(port, missing));
    try {
        port.Open();
        QFAIL("a missing port was opened");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(missing), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("No such file")), qPrintable(error.message()));
    }
    QVERIFY(!port.Connected());
}

void TestComPort::closedPortRefusesWrites()
{
    ComPort port;
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.Write(QByteArray(1, '\x23')));
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.TransmitChar('\x23'));
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.Flush());
    QVERIFY(port.ReadStr(10).isEmpty());
}

void TestComPort::vanishedTerminalClosesThePort_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("vanishes mid-exchange") << false;
    QTest::newRow("simulator killed") << true;
}

void TestComPort::vanishedTerminalClosesThePort()
{
    QFETCH(bool, killed);
    SimulatorProcess sim(killed ? QStringList() : QStringList{QStringLiteral("--vanish-at"), QStringLiteral("1")});
    ComPort port;
    port.applySettings(on(port, sim.path()));
    port.Open();
    QSignalSpy lineErrors(&port, &ComPort::LineError);
    if (killed)
        sim.process().kill();
    else
        port.Write(QByteArray(1, '\x23'));
    QVERIFY(lineErrors.wait(10000));
    QCOMPARE(lineErrors.count(), 1);
    QVERIFY(!port.Connected());
    const QString message = lineErrors.at(0).at(0).toString();
    QVERIFY2(message.contains(sim.path()), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("no longer available")), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("hung up")), qPrintable(message));
    // Closed for good: nothing more is reported, writes are refused.
    QVERIFY(!lineErrors.wait(300));
    QVERIFY_THROWS_EXCEPTION(korva::Error, port.Write(QByteArray(1, '\x23')));
}

QTEST_GUILESS_MAIN(TestComPort)
#include "tst_com_port.moc"
