#include "com_port.h"

#include "error.h"
#include "input_waiting.h"
#include "port_diagnosis.h"
#include "port_list.h"

#include <QEvent>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QSerialPortInfo>
#include <QtGlobal>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace korva {

bool ComPort::portNameLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare numbers by value: without leading zeros, the longer is larger.
            QString ta = a.mid(i, ei - i);
            QString tb = b.mid(j, ej - j);
            while (ta.size() > 1 && ta.startsWith(QLatin1Char('0')))
                ta.remove(0, 1);
            while (tb.size() > 1 && tb.startsWith(QLatin1Char('0')))
                tb.remove(0, 1);
            if (ta.size() != tb.size())
                return ta.size() < tb.size();
            if (ta != tb)
                return ta < tb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

namespace {

// True when the open line has hung up: the device was removed, or the other
// end of a pseudo-terminal was closed.
bool lineHungUp([[maybe_unused]] const QSerialPort &port)
{
#ifdef Q_OS_UNIX
    pollfd fd{};
    fd.fd = static_cast<int>(port.handle());
    fd.events = POLLIN;
    if (fd.fd < 0)
        return false;
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

} // namespace

ComPort::ComPort(QObject *parent)
    : SerialLine(parent)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &ComPort::onErrorOccurred);
    connect(&m_port, &QSerialPort::readyRead, this, &ComPort::onReadyRead);
}

ComPort::~ComPort()
{
    // The port must not report anything while it is being torn down.
    disconnect(&m_port, nullptr, this, nullptr);
    if (m_port.isOpen())
        m_port.close();
}

bool ComPort::Connected() const
{
    return m_remote ? m_remote->Connected() : m_port.isOpen();
}

void ComPort::setCustomBaudRate(qint32 baud)
{
    m_customBaudRate = baud;
    if (m_remote)
        m_remote->setCustomBaudRate(baud);
    if (m_port.isOpen() && m_settings.baudRate == LineSettings::CustomBaud && !m_port.setBaudRate(baud))
        raise(tr("Cannot set the baud rate %1").arg(baud));
}

qint32 ComPort::customBaudRate() const
{
    return m_customBaudRate;
}

qint32 ComPort::effectiveBaudRate() const
{
    return m_settings.baudRate == LineSettings::CustomBaud ? m_customBaudRate : m_settings.baudRate;
}

QString ComPort::openErrorMessage(const QString &portName, QSerialPort::SerialPortError error,
                                  const QString &reason, const QString &retry)
{
    return tr("Cannot open serial port %1: %2.").arg(portName, reason) + explainOpenFailure(portName, error, retry);
}

void ComPort::openRemote()
{
    auto remote = std::make_unique<TcpPort>(m_settings.portName, this);
    remote->setCustomBaudRate(m_customBaudRate);
    remote->setRetryAdvice(m_retryAdvice);
    remote->Open();
    connect(remote.get(), &Port::RxChar, this, &Port::RxChar);
    connect(remote.get(), &Port::LineError, this, &Port::LineError);
    // Open and Close report here; a dropped connection reports through the line.
    connect(remote.get(), &Port::ConnectedChanged, this, [this](bool connected) {
        if (!connected)
            Q_EMIT ConnectedChanged(false);
    });
    m_remote = std::move(remote);
    Q_EMIT ConnectedChanged(true);
}

void ComPort::Open()
{
    if (Connected())
        return;
    if (isTcpPortName(m_settings.portName)) {
        // A connection that dropped is replaced by a new one.
        m_remote.reset();
        openRemote();
        return;
    }
    m_remote.reset();
    // Every spelling of one device opens, and locks, the device itself.
    m_port.setPortName(portDevice(m_settings.portName));
    m_port.clearError();
    // The line settings are taken before the open, which applies them all.
    m_port.setBaudRate(effectiveBaudRate());
    m_port.setDataBits(m_settings.dataBits);
    m_port.setStopBits(m_settings.stopBits);
    m_port.setParity(m_settings.parity);
    m_port.setFlowControl(m_settings.flowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString reason = m_port.errorString();
        if (m_port.isOpen())
            m_port.close();
        throw Error(openErrorMessage(m_settings.portName, error, reason, m_retryAdvice));
    }
    try {
        setModemLinesInactive();
    } catch (...) {
        m_port.close();
        throw;
    }
#ifdef Q_OS_UNIX
    // The event loop can tell of bytes that CollectArrived has taken in by
    // the time the notice is handled; the read it makes then finds nothing,
    // which the serial port would report as a read error. Such a notice is
    // dropped here; a line that hung up is still told.
    const QList<QSocketNotifier *> notifiers = m_port.findChildren<QSocketNotifier *>();
    for (QSocketNotifier *notifier : notifiers) {
        if (notifier->type() == QSocketNotifier::Read)
            notifier->installEventFilter(this);
    }
#endif
    Q_EMIT ConnectedChanged(true);
}

bool ComPort::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::SockAct && m_port.isOpen() && !inputWaiting(m_port.handle()))
        return true;
    return SerialLine::eventFilter(watched, event);
}

void ComPort::setModemLinesInactive()
{
    // A line without modem-control lines (a pseudo-terminal, some adapters)
    // refuses these with "Inappropriate ioctl for device"; it is used as it is.
    const auto tolerate = [this](bool ok, const char *line) {
        if (ok || m_port.error() == QSerialPort::UnsupportedOperationError) {
            m_port.clearError();
            return;
        }
        raise(tr("Cannot set %1 inactive").arg(QLatin1String(line)));
    };
    tolerate(m_port.setDataTerminalReady(false), "DTR");
    // Under hardware flow control the port drives RTS itself.
    if (m_settings.flowControl != QSerialPort::HardwareControl)
        tolerate(m_port.setRequestToSend(false), "RTS");
}

void ComPort::Close()
{
    if (m_remote) {
        // Closed by the line's own signal, which is passed on.
        m_remote->Close();
        m_remote.reset();
        return;
    }
    if (!m_port.isOpen())
        return;
    m_port.clear(QSerialPort::AllDirections);
    m_port.close();
    Q_EMIT ConnectedChanged(false);
}

QByteArray ComPort::ReadStr(qint64 count)
{
    if (m_remote)
        return m_remote->ReadStr(count);
    if (!m_port.isOpen() || count <= 0)
        return {};
    return m_port.read(count);
}

void ComPort::Write(const QByteArray &bytes)
{
    if (m_remote)
        return m_remote->Write(bytes);
    if (!m_port.isOpen())
        throw Error(tr("Cannot write to serial port %1: the port is not open.").arg(m_settings.portName));
    if (bytes.isEmpty())
        return;
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    if (m_port.write(bytes) != bytes.size())
        raise(tr("Cannot write to serial port %1").arg(m_settings.portName));
    // Ten bits a byte at the line's speed, twice over, and a second to spare.
    const qint64 baud = std::max<qint64>(effectiveBaudRate(), 50);
    const int timeoutMs = static_cast<int>(std::min<qint64>(1000 + bytes.size() * 20 * 1000 / baud, 60000));
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(timeoutMs)) {
            if (m_port.error() == QSerialPort::TimeoutError)
                raise(tr("Writing to serial port %1 timed out").arg(m_settings.portName));
            raise(tr("Cannot write to serial port %1").arg(m_settings.portName));
        }
    }
}

void ComPort::TransmitChar(char byte)
{
    if (m_remote)
        return m_remote->TransmitChar(byte);
    if (!m_port.isOpen())
        throw Error(tr("Cannot write to serial port %1: the port is not open.").arg(m_settings.portName));
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    // Queued behind whatever is still waiting; Flush (or the event loop) hands
    // the queue to the line, so a payload leaves in one piece.
    if (m_port.write(&byte, 1) != 1)
        raise(tr("Cannot write to serial port %1").arg(m_settings.portName));
}

void ComPort::Flush()
{
    if (m_remote)
        return m_remote->Flush();
    if (!m_port.isOpen())
        throw Error(tr("Cannot write to serial port %1: the port is not open.").arg(m_settings.portName));
    m_inWrite = true;
    const auto done = qScopeGuard([this] { m_inWrite = false; });
    // As much of the queue as the line takes now, in one write; the rest
    // follows from the event loop in order.
    m_port.flush();
    if (m_port.error() == QSerialPort::WriteError || m_port.error() == QSerialPort::ResourceError)
        raise(tr("Cannot write to serial port %1").arg(m_settings.portName));
}

void ComPort::CollectArrived()
{
    if (m_remote)
        return m_remote->CollectArrived();
    if (!m_port.isOpen() || !inputWaiting(m_port.handle()))
        return;
    // Reads what the system holds for the port into its buffer and reports
    // it (readyRead, then RxChar) before returning; a line that hung up is
    // reported as any line error.
    m_port.waitForReadyRead(0);
}

void ComPort::raise(const QString &what)
{
    const QString reason = m_port.errorString();
    const bool gone = m_port.isOpen()
        && (m_port.error() == QSerialPort::ResourceError || lineHungUp(m_port));
    m_port.clearError();
    if (gone) {
        m_port.close();
        Q_EMIT ConnectedChanged(false);
        throw Error(tr("%1: the device is gone (%2). The port has been closed.").arg(what, reason));
    }
    throw Error(tr("%1: %2.").arg(what, reason));
}

void ComPort::applySettings(const LineSettings &settings)
{
    const bool renamed = settings.portName != m_settings.portName;
    m_settings = settings;
    if (!Connected())
        return;
    if (renamed) {
        if (m_remote) {
            Close();
        } else {
            // What was already written (a payload that just went out) still
            // reaches the old port's device: only the input is discarded.
            while (m_port.bytesToWrite() > 0 && m_port.waitForBytesWritten(1000)) {
            }
            m_port.clear(QSerialPort::Input);
            m_port.close();
            Q_EMIT ConnectedChanged(false);
        }
        Open();
        return;
    }
    // A device server's line settings are its own configuration.
    if (m_remote)
        return;
    // Each setting is tried; the ones the device refuses are named. (A
    // pseudo-terminal, for one, carries 8 data bits without parity only.)
    QStringList refused;
    if (!m_port.setBaudRate(effectiveBaudRate()))
        refused << tr("baud rate %1").arg(effectiveBaudRate());
    if (!m_port.setDataBits(m_settings.dataBits))
        refused << tr("data bits %1").arg(m_settings.dataBits);
    if (!m_port.setStopBits(m_settings.stopBits))
        refused << tr("stop bits");
    if (!m_port.setParity(m_settings.parity))
        refused << tr("parity");
    if (!m_port.setFlowControl(m_settings.flowControl))
        refused << tr("flow control");
    if (!refused.isEmpty())
        raise(tr("Serial port %1 refuses the %2").arg(m_settings.portName, refused.join(QLatin1String(", "))));
    setModemLinesInactive();
}

QList<PortInfo> ComPort::portChoices() const
{
    return systemPorts();
}

QStringList ComPort::availablePorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
#ifdef Q_OS_WIN
        names << info.portName();
#else
        names << info.systemLocation();
#endif
    }
    std::sort(names.begin(), names.end(), portNameLess);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void ComPort::onReadyRead()
{
    const qint64 waiting = m_port.bytesAvailable();
    if (waiting > 0)
        Q_EMIT RxChar(static_cast<int>(std::min<qint64>(waiting, std::numeric_limits<int>::max())));
}

void ComPort::onErrorOccurred(QSerialPort::SerialPortError error)
{
    if (m_inWrite || !m_port.isOpen())
        return;
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        break;
    default:
        return;
    }
    // A line that hung up reads as end of file, which QSerialPort reports as a
    // read error with a stale reason; say what happened instead.
    const QString reason = lineHungUp(m_port)
        ? tr("the line hung up: the device was removed or its other end was closed")
        : m_port.errorString();
    m_port.clearError();
    m_port.close();
    Q_EMIT ConnectedChanged(false);
    Q_EMIT LineError(tr("The serial port %1 is no longer available (%2). The port has been closed.")
                       .arg(m_settings.portName, reason)
                   + lineLostAdvice());
}

} // namespace korva

#include "moc_com_port.cpp"
