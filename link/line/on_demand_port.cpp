/*
 * Forwards serial port calls to a line made by the port module, which line() creates on the first
 * Open. Until then the settings and custom baud rate are only stored, reads come back empty and
 * writes raise Error. Once made, the line is given the stored values, and its events come out
 * again as this object's signals. Its failures arrive as text, which check() turns back into
 * Error.
 */
#include "on_demand_port.h"

#include "error.h"
#include "port_library.h"

namespace korva {

namespace {

// Raises the message a call of the module's line returned, if any.
void check(const QString &failure)
{
    if (!failure.isEmpty())
        throw Error(failure);
}

} // namespace

OnDemandPort::OnDemandPort(QObject *parent)
    : OnDemandPort(portLibrary, parent)
{
}

OnDemandPort::OnDemandPort(LibrarySource library, QObject *parent)
    : SerialLine(parent)
    , m_library(std::move(library))
{
}

OnDemandPort::~OnDemandPort()
{
    // The module's port closes without reporting anything.
    m_line.reset();
}

LoadedLine &OnDemandPort::line()
{
    if (!m_line) {
        const PortLibrary *library = nullptr;
        try {
            library = &m_library();
        } catch (const Error &error) {
            throw Error(tr("Cannot open serial port %1: %2").arg(m_settings.portName, error.message()));
        }
        // The callbacks hold a bare this, which stays valid because m_line owns the line and the
        // destructor resets it first.
        m_line = library->createLine({
            .received = [this](int count) { Q_EMIT RxChar(count); },
            .lost = [this](const QString &message) { Q_EMIT LineError(message); },
            .connectedChanged = [this](bool connected) { Q_EMIT ConnectedChanged(connected); },
        });
        check(m_line->applySettings(m_settings));
        check(m_line->setCustomBaudRate(m_customBaudRate));
    }
    return *m_line;
}

bool OnDemandPort::Connected() const
{
    return m_line && m_line->connected();
}

void OnDemandPort::setCustomBaudRate(qint32 baud)
{
    // Stored even without a line, so that line() can hand the rate over when it makes one.
    m_customBaudRate = baud;
    if (m_line)
        check(m_line->setCustomBaudRate(baud));
}

void OnDemandPort::Open()
{
    if (Connected())
        return;
    check(line().open());
}

void OnDemandPort::Close()
{
    if (m_line)
        m_line->close();
}

QByteArray OnDemandPort::ReadStr(qint64 count)
{
    return m_line ? m_line->read(count) : QByteArray();
}

void OnDemandPort::raiseNotOpen() const
{
    throw Error(tr("Cannot write to serial port %1: the port is not open.").arg(m_settings.portName));
}

void OnDemandPort::Write(const QByteArray &bytes)
{
    // Only a line never made is caught here; one made and closed since is left to answer for
    // itself.
    if (!m_line)
        raiseNotOpen();
    check(m_line->write(bytes));
}

void OnDemandPort::TransmitChar(char byte)
{
    if (!m_line)
        raiseNotOpen();
    check(m_line->transmit(byte));
}

void OnDemandPort::Flush()
{
    if (!m_line)
        raiseNotOpen();
    check(m_line->flush());
}

void OnDemandPort::CollectArrived()
{
    if (m_line)
        m_line->collectArrived();
}

void OnDemandPort::applySettings(const LineSettings &settings)
{
    m_settings = settings;
    if (m_line)
        check(m_line->applySettings(settings));
}

QList<PortInfo> OnDemandPort::portChoices() const
{
    // Loads the module but makes no line, so loaded() stays false after a mere listing.
    return m_library().systemPorts();
}

} // namespace korva

#include "moc_on_demand_port.cpp"
