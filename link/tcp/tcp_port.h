#pragma once

#include "port.h"
#include "tcp_address.h"

#include <QString>
#include <QTcpSocket>

namespace korva {

// The line to a module behind a serial device server: a raw TCP connection to
// the server's port, named "tcp://HOST:PORT". The server carries the bytes to
// and from the module's serial line unchanged; its own line settings are the
// server's configuration, so the baud rate here is only kept.
//
// Small writes go out at once (no coalescing delay), so a command and its
// payload keep the module's timing. Open connects within a bounded time. A
// connection that drops while open closes the port and raises LineError once.
class TcpPort : public Port
{
    Q_OBJECT
public:
    // The time Open waits for the connection.
    static constexpr int kConnectTimeoutMs = 5000;

    explicit TcpPort(const QString &portName, QObject *parent = nullptr);
    ~TcpPort() override;

    bool Connected() const override { return m_open; }
    void setCustomBaudRate(qint32 baud) override { m_customBaudRate = baud; }
    qint32 customBaudRate() const override { return m_customBaudRate; }
    void Open() override;
    void Close() override;
    QByteArray ReadStr(qint64 count) override;
    void Write(const QByteArray &bytes) override;
    void TransmitChar(char byte) override;
    void Flush() override;
    void CollectArrived() override;

    const QString &portName() const { return m_portName; }
    // Follows the message of a failed open: how to try again (empty: the
    // window's "click "Connect" again").
    void setRetryAdvice(const QString &retry) { m_retryAdvice = retry; }

private:
    void onReadyRead();
    void onDropped();
    // Closes the socket, keeping nothing of what is unsent or unread.
    void shut();
    [[noreturn]] void raise(const QString &what);

    QString m_portName;
    QTcpSocket m_socket{this};
    bool m_open = false;
    // Inside Write/TransmitChar/Flush a failure is raised, not reported as LineError.
    bool m_inWrite = false;
    qint32 m_customBaudRate = 9600;
    QString m_retryAdvice;
};

} // namespace korva
