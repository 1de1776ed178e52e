// The line to a module behind a serial device server (raw TCP), against a
// server in the test: the addresses a port name may give, small writes leaving
// at once, received bytes, a refused connection, and a connection that drops
// while open. Each runs on the TcpPort itself and on the serial port class
// given a tcp:// name, as the window and the command line use it.
#include "com_port.h"
#include "error.h"
#include "tcp_address.h"
#include "tcp_port.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <memory>

using korva::ComPort;
using korva::Port;
using korva::TcpAddress;

// The addresses table has a column of this type, and QTest finds a column's type through Qt's
// meta-type system.
Q_DECLARE_METATYPE(TcpAddress)

namespace {

// The longest a blocking wait may take, in milliseconds. A wait ends as soon as its event comes,
// so the length costs time only in a failing run.
constexpr int kWaitMs = 10000;

// A port on name: the TcpPort itself, or the serial port class named so.
std::unique_ptr<Port> portNamed(const QString &name, bool throughComPort)
{
    if (!throughComPort)
        return std::make_unique<korva::TcpPort>(name);
    auto port = std::make_unique<ComPort>();
    // Starts from the settings the new port already has, so that only the port name differs from
    // its defaults.
    korva::LineSettings settings = port->settings();
    settings.portName = name;
    port->applySettings(settings);
    return port;
}

// The device server's side: one connection at a time.
class Server
{
public:
    // Port 0 lets the system pick a free port, so two servers in one test do not collide; name()
    // reads the number back.
    Server() { m_server.listen(QHostAddress::LocalHost, 0); }
    QString name() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The connection the port made, once it is there.
    QTcpSocket *accepted()
    {
        // Waits only until the first connection is there and then keeps returning that same
        // socket, even after it has closed. A later connection is never looked at; a timeout gives
        // null.
        if (!m_peer && m_server.waitForNewConnection(kWaitMs))
            m_peer = m_server.nextPendingConnection();
        return m_peer;
    }
    // What arrives at the server, one read's worth per entry, until count bytes came.
    QList<QByteArray> receive(qsizetype count)
    {
        QList<QByteArray> reads;
        qsizetype got = 0;
        // The order of the conditions matters: accepted() sets m_peer before it is used, and bytes
        // already buffered are taken before waiting, since waitForReadyRead waits for new ones. A
        // timeout or a closed connection ends the loop, and the caller's comparison fails on the
        // short list.
        while (got < count && accepted() && (m_peer->bytesAvailable() > 0 || m_peer->waitForReadyRead(kWaitMs))) {
            reads.append(m_peer->readAll());
            got += reads.last().size();
        }
        return reads;
    }

private:
    QTcpServer m_server;
    // Owned by m_server, which is the parent of the sockets it hands out, so it is not deleted
    // here.
    QTcpSocket *m_peer = nullptr;
};

} // namespace

class TestTcpPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addresses_data();
    void addresses();

    // The name ends in _data, so QTest does not run it as a test; the slots that forward to it
    // give their tests one run per kind of port.
    void lines_data();
    void opensWithoutCoalescingDelay_data() { lines_data(); }
    void opensWithoutCoalescingDelay();
    void payloadLeavesInOneWriteAtFlush_data() { lines_data(); }
    void payloadLeavesInOneWriteAtFlush();
    void receivedBytesArriveThroughRxChar_data() { lines_data(); }
    void receivedBytesArriveThroughRxChar();
    void refusedConnectionNamesTheAddress_data() { lines_data(); }
    void refusedConnectionNamesTheAddress();
    void malformedNameDoesNotConnect_data() { lines_data(); }
    void malformedNameDoesNotConnect();
    void droppedConnectionClosesThePortOnce_data();
    void droppedConnectionClosesThePortOnce();
    void renamedServerReopens();
};

// An empty problem marks a name that must parse. The other rows expect a default TcpAddress and a
// piece of the message that gives the reason.
void TestTcpPort::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TcpAddress>("address");
    QTest::addColumn<QString>("problem");

    QTest::newRow("IPv4") << "tcp://127.0.0.1:4001" << TcpAddress{"127.0.0.1", 4001} << QString();
    // The scheme matches in any case, while the host comes back spelled as it was given.
    QTest::newRow("host name, any case") << "TCP://Plant-GW1.example:23" << TcpAddress{"Plant-GW1.example", 23}
                                         << QString();
    // The brackets are not part of the address returned, and 65535 is the highest port allowed.
    QTest::newRow("IPv6") << "tcp://[fe80::1]:65535" << TcpAddress{"fe80::1", 65535} << QString();
    QTest::newRow("no port") << "tcp://10.0.0.5" << TcpAddress{} << "no port is given";
    QTest::newRow("empty port") << "tcp://10.0.0.5:" << TcpAddress{} << "no port is given";
    QTest::newRow("no host") << "tcp://:4001" << TcpAddress{} << "no host is given";
    QTest::newRow("port 0") << "tcp://10.0.0.5:0" << TcpAddress{} << "'0' is not a number from 1 to 65535";
    QTest::newRow("port too large") << "tcp://10.0.0.5:65536" << TcpAddress{}
                                    << "'65536' is not a number from 1 to 65535";
    // The third character is the letter O, so the text must be refused as a whole and not read as
    // 40.
    QTest::newRow("port not a number") << "tcp://10.0.0.5:40O1" << TcpAddress{}
                                       << "'40O1' is not a number from 1 to 65535";
    // A host of digits and dots is judged as an IPv4 address, so it does not pass as a host name.
    QTest::newRow("IPv4 out of range") << "tcp://10.0.0.300:4001" << TcpAddress{}
                                       << "'10.0.0.300' is not an IPv4 address";
    QTest::newRow("IPv4 short") << "tcp://10.0.5:4001" << TcpAddress{} << "'10.0.5' is not an IPv4 address";
    QTest::newRow("bad host name") << "tcp://plant_gw:4001" << TcpAddress{} << "'plant_gw' is not a host name";
    // Without brackets the last colon starts the port: 4001 is split off and fe80::1 is left to
    // fail as a host name.
    QTest::newRow("IPv6 unbracketed") << "tcp://fe80::1:4001" << TcpAddress{} << "'fe80::1' is not a host name";
    QTest::newRow("IPv6 unclosed") << "tcp://[fe80::1:4001" << TcpAddress{} << "'[' before the IPv6 address";
    QTest::newRow("IPv6 malformed") << "tcp://[fe80::g]:4001" << TcpAddress{} << "'fe80::g' is not an IPv6 address";
    // Everything after the colon counts as the port, so a path makes the number invalid.
    QTest::newRow("path after the port") << "tcp://10.0.0.5:4001/x" << TcpAddress{}
                                         << "'4001/x' is not a number from 1 to 65535";
}

void TestTcpPort::addresses()
{
    QFETCH(QString, name);
    QFETCH(TcpAddress, address);
    QFETCH(QString, problem);

    QVERIFY(korva::isTcpPortName(name));
    // Preset to a text that is not empty, so the check for an empty string below shows that a
    // successful parse clears it.
    QString found = QStringLiteral("unset");
    QCOMPARE(korva::parseTcpAddress(name, &found), address);
    if (problem.isEmpty()) {
        QCOMPARE(found, QString());
    } else {
        QVERIFY2(found.startsWith(name + QLatin1String(" is not a device server's address")) && found.contains(problem),
                 qPrintable(found));
    }
}

void TestTcpPort::lines_data()
{
    QTest::addColumn<bool>("throughComPort");
    QTest::newRow("TcpPort") << false;
    QTest::newRow("ComPort named tcp://") << true;
}

void TestTcpPort::opensWithoutCoalescingDelay()
{
    QFETCH(bool, throughComPort);
    Server server;
    const auto port = portNamed(server.name(), throughComPort);
    QSignalSpy changes(port.get(), &Port::ConnectedChanged);
    port->Open();
    QVERIFY(port->Connected());
    // The signal must have come by the time Open returns, as no event loop runs in the test before
    // this check.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), true);
    QVERIFY(server.accepted());

    // Found through the object tree, so the socket has to stay a descendant of the port, also when
    // ComPort opens it.
    const auto *socket = port->findChild<QTcpSocket *>();
    QVERIFY(socket);
    // Starts at 0, so only a value read from the system can pass. A nonzero TCP_NODELAY means a
    // small write does not wait for earlier data to be acknowledged.
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    QCOMPARE(::getsockopt(static_cast<int>(socket->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    QVERIFY(noDelay != 0);

    port->Open(); // already open: nothing
    port->Close();
    // The second Close must be silent like the second Open: the two signals counted are true from
    // the first Open and false from the first Close.
    port->Close();
    QVERIFY(!port->Connected());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(changes.last().first().toBool(), false);
}

void TestTcpPort::payloadLeavesInOneWriteAtFlush()
{
    QFETCH(bool, throughComPort);
    Server server;
    const auto port = portNamed(server.name(), throughComPort);
    port->Open();
    // No Flush follows, and the server's blocking wait does not run the port's events, so Write
    // itself has to get the byte out.
    port->Write(QByteArray("\x24", 1));
    QCOMPARE(server.receive(1), QList<QByteArray>({QByteArray("\x24", 1)}));

    QByteArray payload;
    // The values are k * 7 modulo 256, for example 3 at k = 37 (259 - 256). All 97 differ, because
    // 7 and 256 share no factor, so a lost or swapped byte shows. The first is a zero byte, which
    // must not end the payload.
    for (int k = 0; k < 97; ++k)
        payload += char(k * 7);
    for (const char byte : std::as_const(payload))
        port->TransmitChar(byte);
    port->Flush();
    // The whole payload in call order, handed to the network in one piece.
    QCOMPARE(server.receive(payload.size()), QList<QByteArray>({payload}));
}

void TestTcpPort::receivedBytesArriveThroughRxChar()
{
    QFETCH(bool, throughComPort);
    Server server;
    const auto port = portNamed(server.name(), throughComPort);
    port->Open();
    QByteArray received;
    // The signal gives the number of bytes to read. The answer may come in several signals, so the
    // pieces are appended.
    QObject::connect(port.get(), &Port::RxChar, port.get(), [&](int count) { received += port->ReadStr(count); });
    QVERIFY(server.accepted());
    const QByteArray answer(464, '\x5A');
    server.accepted()->write(answer);
    // The retry loop runs the event loop, which the port's socket needs to notice incoming data.
    QTRY_COMPARE_WITH_TIMEOUT(received, answer, kWaitMs);
}

void TestTcpPort::refusedConnectionNamesTheAddress()
{
    QFETCH(bool, throughComPort);
    QString name;
    {
        // Listening once gives a valid port number; leaving the block closes the server, so nobody
        // listens there when the port connects.
        Server closed;
        name = closed.name();
    }
    const auto port = portNamed(name, throughComPort);
    QSignalSpy changes(port.get(), &Port::ConnectedChanged);
    try {
        port->Open();
        QFAIL("a refused connection opened");
    } catch (const korva::Error &error) {
        const QString address = name.mid(6);
        QVERIFY2(error.message().contains(QLatin1String("serial device server ") + address)
                     && error.message().contains(QLatin1String("refused")),
                 qPrintable(error.message()));
    }
    QVERIFY(!port->Connected());
    // The port never opened, so there is no change to report, not even a false.
    QCOMPARE(changes.size(), 0);
    QVERIFY_THROWS_EXCEPTION(korva::Error, port->Write("x"));
}

void TestTcpPort::malformedNameDoesNotConnect()
{
    QFETCH(bool, throughComPort);
    // Naming the port must not raise even for a malformed address, since this line stands outside
    // the try; the parser's reason comes up in Open.
    const auto port = portNamed(QStringLiteral("tcp://10.0.0.300:4001"), throughComPort);
    try {
        port->Open();
        QFAIL("a malformed address opened");
    } catch (const korva::Error &error) {
        QVERIFY2(error.message().contains(QLatin1String("'10.0.0.300' is not an IPv4 address")),
                 qPrintable(error.message()));
    }
    QVERIFY(!port->Connected());
}

void TestTcpPort::droppedConnectionClosesThePortOnce_data()
{
    QTest::addColumn<bool>("throughComPort");
    QTest::addColumn<bool>("reset");
    QTest::newRow("TcpPort, server closes") << false << false;
    QTest::newRow("TcpPort, server resets") << false << true;
    QTest::newRow("ComPort, server closes") << true << false;
    QTest::newRow("ComPort, server resets") << true << true;
}

void TestTcpPort::droppedConnectionClosesThePortOnce()
{
    QFETCH(bool, throughComPort);
    QFETCH(bool, reset);
    Server server;
    const auto port = portNamed(server.name(), throughComPort);
    port->Open();
    // Both spies are made after Open, so they count only what the drop causes.
    QSignalSpy lineErrors(port.get(), &Port::LineError);
    QSignalSpy changes(port.get(), &Port::ConnectedChanged);
    QVERIFY(server.accepted());
    if (reset) {
        // Unread bytes at close make the server's system reset the connection.
        port->Write("unread");
        // Waits until the bytes have reached the server but leaves them unread, which is what the
        // abort needs.
        QVERIFY(server.accepted()->waitForReadyRead(kWaitMs));
        server.accepted()->abort();
    } else {
        server.accepted()->disconnectFromHost();
    }
    // The spy's wait runs the event loop, through which the port learns that the connection is
    // gone.
    QVERIFY(lineErrors.wait(kWaitMs));
    QVERIFY(!lineErrors.wait(100)); // a second report would come at once
    QCOMPARE(lineErrors.size(), 1);
    const QString message = lineErrors.first().first().toString();
    QVERIFY2(message.contains(server.name()) && message.contains(QLatin1String("The port has been closed")),
             qPrintable(message));
    QVERIFY(!port->Connected());
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toBool(), false);
    QVERIFY_THROWS_EXCEPTION(korva::Error, port->Write("x"));

    // The server is back: the port opens again.
    port->Open();
    // The server still listens, so the system completes the new connection, although accepted()
    // would go on returning the old socket.
    QVERIFY(port->Connected());
}

// Applying settings with another server's name to an open port must move the connection there: the
// port is connected again without a call to Open, and the next bytes reach the second server.
void TestTcpPort::renamedServerReopens()
{
    Server first;
    Server second;
    ComPort port;
    korva::LineSettings settings = port.settings();
    settings.portName = first.name();
    port.applySettings(settings);
    port.Open();
    QVERIFY(first.accepted());
    settings.portName = second.name();
    port.applySettings(settings);
    QVERIFY(port.Connected());
    QVERIFY(second.accepted());
    port.Write("abc");
    QCOMPARE(second.receive(3), QList<QByteArray>({"abc"}));
}

// Sockets and signal spies need an application object with an event loop, but no display.
QTEST_GUILESS_MAIN(TestTcpPort)

#include "tst_tcp_port.moc"
