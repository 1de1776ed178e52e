#include "tcp_port.h"

#include "error.h"
#include "input_waiting.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace korva {

namespace {

// A write that the network has not taken after this long has failed.
constexpr int kWriteTimeoutMs = 5000;

} // namespace

TcpPort::TcpPort(const QString &portName, QObject *parent)
    : Port(parent)
    , m_portName(portName)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpPort::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, &TcpPort::onDropped);
    connect(&m_socket, &QTcpSocket::errorOccurred, this, &TcpPort::onDropped);
}

TcpPort::~TcpPort()
{
    // Nothing may be reported while the port is being torn down.
    disconnect(&m_socket, nullptr, this, nullptr);
    shut();
}

void TcpPort::Open()
{
    if (m_open)
        return;
    QString problem;
    const TcpAddress address = parseTcpAddress(m_portName, &problem);
    if (!problem.isEmpty())
        throw Error(problem + QLatin1Char('.'));
    m_socket.connectToHost(address.host, address.port);
    if (!m_socket.waitForConnected(kConnectTimeoutMs)) {
        const bool timedOut = m_socket.error() == QAbstractSocket::SocketTimeoutError
                              || m_socket.state() != QAbstractSocket::UnconnectedState;
        const QString reason = timedOut ? tr("no connection within %1 s").arg(kConnectTimeoutMs / 1000.0)
                                        : m_socket.errorString();
        shut();
        const QString again = m_retryAdvice.isEmpty() ? tr("click \"Connect\" again") : m_retryAdvice;
        throw Error(tr("Cannot connect to the serial device server %1: %2. Check that the server is on and "
                       "reachable and that %3 is its raw TCP port for the module, then %4.")
                        .arg(address.text(), reason)
                        .arg(address.port)
                        .arg(again));
    }
    // Commands and payloads are a few bytes each: they must leave at once.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_open = true;
    Q_EMIT ConnectedChanged(true);
}

void TcpPort::shut()
{
    // What arrived unread is dropped first, so that closing ends the
    // connection in order and the bytes already written still reach the server.
    if (m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.readAll();
    m_socket.abort();
}

void TcpPort::Close()
{
    if (!m_open)
        return;
    m_open = false;
    shut();
    Q_EMIT ConnectedChanged(false);
}

QByteArray TcpPort::ReadStr(qint64 count)
{
    if (!m_open || count <= 0)
        return {};
    return m_socket.read(count);
}

void TcpPort::Write(const QByteArray &bytes)
{
    if (!m_open)
        throw Error(tr("Cannot write to %1: the port is not open.").arg(m_portName));
    if (bytes.isEmpty())
        return;
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    if (m_socket.write(bytes) != bytes.size())
        raise(tr("Cannot write to %1").arg(m_portName));
    while (m_socket.bytesToWrite() > 0) {
        if (!m_socket.waitForBytesWritten(kWriteTimeoutMs)) {
            if (m_socket.error() == QAbstractSocket::SocketTimeoutError)
                raise(tr("Writing to %1 timed out").arg(m_portName));
            raise(tr("Cannot write to %1").arg(m_portName));
        }
    }
}

void TcpPort::TransmitChar(char byte)
{
    if (!m_open)
        throw Error(tr("Cannot write to %1: the port is not open.").arg(m_portName));
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    // Queued; Flush (or the event loop) hands the queue to the network in one piece.
    if (m_socket.write(&byte, 1) != 1)
        raise(tr("Cannot write to %1").arg(m_portName));
}

void TcpPort::Flush()
{
    if (!m_open)
        throw Error(tr("Cannot write to %1: the port is not open.").arg(m_portName));
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    m_socket.flush();
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        raise(tr("Cannot write to %1").arg(m_portName));
}

void TcpPort::CollectArrived()
{
    if (!m_open || !inputWaiting(m_socket.socketDescriptor()))
        return;
    // Reads what the system holds for the connection and reports it
    // (readyRead, then RxChar) before returning; a connection the server
    // closed is reported as a dropped one.
    m_socket.waitForReadyRead(0);
}

void TcpPort::raise(const QString &what)
{
    const QString reason = m_socket.errorString();
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        m_open = false;
        shut();
        Q_EMIT ConnectedChanged(false);
        throw Error(tr("%1: the connection to the device server is gone (%2). The port has been closed.")
                        .arg(what, reason));
    }
    throw Error(tr("%1: %2.").arg(what, reason));
}

void TcpPort::onReadyRead()
{
    const qint64 waiting = m_socket.bytesAvailable();
    if (m_open && waiting > 0)
        Q_EMIT RxChar(static_cast<int>(std::min<qint64>(waiting, std::numeric_limits<int>::max())));
}

void TcpPort::onDropped()
{
    // Reported once, and not from inside a write, which raises instead; a
    // connection that fails under a write is seen by its raise.
    if (!m_open || m_inWrite)
        return;
    const QAbstractSocket::SocketError error = m_socket.error();
    const bool closedByServer = error == QAbstractSocket::RemoteHostClosedError
                                || error == QAbstractSocket::UnknownSocketError;
    // An error that leaves the connection up is no loss of the line.
    if (m_socket.state() == QAbstractSocket::ConnectedState && !closedByServer
        && error != QAbstractSocket::NetworkError)
        return;
    const QString reason = closedByServer ? tr("the device server closed the connection") : m_socket.errorString();
    m_open = false;
    shut();
    Q_EMIT ConnectedChanged(false);
    Q_EMIT LineError(tr("The connection to the serial device server %1 was lost (%2). The port has been closed. When "
                      "the server is reachable again, click \"Connect\" to reconnect.")
                       .arg(m_portName, reason));
}

} // namespace korva

#include "moc_tcp_port.cpp"
