#pragma once

#include "serial_line.h"
#include "tcp_port.h"

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <memory>

namespace korva {

// The real serial line, over QSerialPort.
//
// The line is watched through the event loop (no polling): RxChar is raised on
// the owning thread whenever bytes have arrived. DTR and RTS are held inactive
// while the port is open; a device without modem-control lines (a
// pseudo-terminal) is accepted all the same. A device that vanishes while open
// closes the port and raises LineError.
//
// A port named "tcp://HOST:PORT" is a module behind a serial device server:
// the line then runs over a TcpPort, and the serial settings are the server's
// (kept here, not applied).
class ComPort : public SerialLine
{
    Q_OBJECT
public:
    explicit ComPort(QObject *parent = nullptr);
    ~ComPort() override;

    bool Connected() const override;
    void setCustomBaudRate(qint32 baud) override;
    qint32 customBaudRate() const override;
    void Open() override;
    void Close() override;
    QByteArray ReadStr(qint64 count) override;
    void Write(const QByteArray &bytes) override;
    void TransmitChar(char byte) override;
    void Flush() override;
    void CollectArrived() override;

    const LineSettings &settings() const override { return m_settings; }
    // Unlike Close, a change of name lets bytes already written leave for the
    // old device.
    void applySettings(const LineSettings &settings) override;
    // systemPorts().
    QList<PortInfo> portChoices() const override;

    // The speed the line runs at with the current settings.
    qint32 effectiveBaudRate() const;

    // The serial ports the system reports, by device name ("COM3",
    // "/dev/ttyUSB0"), sorted by name with numbers in numeric order.
    static QStringList availablePorts();
    // The order of availablePorts: "COM2" before "COM10".
    static bool portNameLess(const QString &a, const QString &b);

    // The message of a failed open, naming the port and the system's reason,
    // then why in plain words (see explainOpenFailure).
    static QString openErrorMessage(const QString &portName, QSerialPort::SerialPortError error,
                                    const QString &reason, const QString &retry = {});
    // How the message of a failed open tells the user to try again (see
    // explainOpenFailure); empty, as it starts: the window's words.
    void setRetryAdvice(const QString &retry) { m_retryAdvice = retry; }

protected:
    // Drops a notice of bytes to read that finds none waiting (see Open).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void onReadyRead();
    void setModemLinesInactive();
    [[noreturn]] void raise(const QString &what);
    // The line to a device server for a tcp:// name, made and opened.
    void openRemote();

    // A child, so that the open port moves with this object to another thread
    // (its notifiers with it).
    QSerialPort m_port{this};
    // The line while the port is named tcp://HOST:PORT and open (or dropped).
    std::unique_ptr<TcpPort> m_remote;
    LineSettings m_settings;
    // The component's own default; the window writes 115200 before every open.
    qint32 m_customBaudRate = 9600;
    // Inside Write/TransmitChar/Flush a failure is raised, not reported as LineError.
    bool m_inWrite = false;
    QString m_retryAdvice;
};

} // namespace korva
