#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace korva {

// Serves a simulated module's line on a raw TCP port of 127.0.0.1, as a
// serial device server does: the bytes of the connection go to the module's
// terminal and the module's answers (paced as on its line) come back, both
// unchanged. The terminal is held open from the start, so a connection costs
// no open of the device. One connection at a time: a newer one replaces the
// one before.
class TcpBridge : public QObject
{
    Q_OBJECT
public:
    explicit TcpBridge(QObject *parent = nullptr);
    ~TcpBridge() override;

    // Opens device (the module's terminal) and listens on port (0: any free
    // one). False, with a reason in errorString(), on failure.
    bool start(const QString &device, quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    void onConnection();
    void onDeviceReadable();
    void onClientReadable();
    void dropClient();

    int m_device = -1;
    int m_listener = -1;
    int m_client = -1;
    quint16 m_port = 0;
    QSocketNotifier *m_deviceReadable = nullptr;
    QSocketNotifier *m_deviceWritable = nullptr;
    QSocketNotifier *m_listenerReadable = nullptr;
    QSocketNotifier *m_clientReadable = nullptr;
    QSocketNotifier *m_clientWritable = nullptr;
    QByteArray m_toDevice;
    QByteArray m_toClient;
    QString m_error;
};

} // namespace korva
