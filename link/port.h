#pragma once

#include <QByteArray>
#include <QObject>

namespace korva {

// The serial line as the command protocol sees it. The real port (ComPort,
// over QSerialPort) and the scriptable fake of the tests both implement it.
//
// Every operation runs on the GUI thread. RxChar is raised there whenever bytes
// have arrived, with the number of bytes waiting (at least 1).
class Port : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~Port() override = default;

    // True exactly from a successful Open to the next Close.
    virtual bool Connected() const = 0;
    // The speed the line uses while the chosen baud rate is "Custom".
    virtual void setCustomBaudRate(qint32 baud) = 0;
    virtual qint32 customBaudRate() const = 0;
    // Opens the port with its line settings; nothing when already open.
    // Raises korva::Error (naming the port and the system's reason) on failure
    // and leaves the port closed.
    virtual void Open() = 0;
    // Discards what is not yet sent or read and closes; nothing when closed.
    virtual void Close() = 0;
    // The bytes already waiting, at most count of them, without waiting.
    virtual QByteArray ReadStr(qint64 count) = 0;
    // Writes all bytes in order and returns once written; raises korva::Error.
    virtual void Write(const QByteArray &bytes) = 0;
    // Queues one byte for the line and returns without waiting for it to go
    // out. Consecutive calls go out in call order. Raises korva::Error when
    // refused.
    virtual void TransmitChar(char byte) = 0;
    // Hands the bytes queued by TransmitChar to the line at once, in one write
    // where the line allows, without waiting for them to go out. A payload of
    // TransmitChar calls is followed by one Flush. Bytes left queued go out
    // from the event loop all the same. Raises korva::Error when refused.
    virtual void Flush() {}
    // Takes in the bytes that have already reached the port but have not been
    // reported yet (a busy event loop has not got to them), and reports them
    // through RxChar before returning; nothing when none wait. Never waits.
    virtual void CollectArrived() {}

Q_SIGNALS:
    void RxChar(int count);
    // The line failed while open (the device vanished, a read or write error
    // outside of Write/TransmitChar). The port is closed by then; message
    // names the port and the system's reason.
    void LineError(const QString &message);
    // The port was opened or closed, for whatever reason: Open, Close, a
    // write that found the device gone, a line error, a change of port.
    void ConnectedChanged(bool connected);
};

} // namespace korva
