// The port module's entry point: ComPort and the system's port list behind
// the plain interfaces of port_library.h. Everything else in the module stays
// hidden inside it.
#include "com_port.h"
#include "error.h"
#include "port_library.h"
#include "port_list.h"

namespace korva {

namespace {

// The message of the Error that step raises; empty when it is done.
template <typename Step>
QString failureOf(Step &&step)
{
    try {
        step();
    } catch (const Error &error) {
        return error.message();
    }
    return {};
}

class ModuleLine final : public LoadedLine
{
public:
    explicit ModuleLine(LineEvents events)
    {
        QObject::connect(&m_port, &Port::RxChar, &m_port, events.received);
        QObject::connect(&m_port, &Port::LineError, &m_port, events.lost);
        QObject::connect(&m_port, &Port::ConnectedChanged, &m_port, events.connectedChanged);
    }
    ~ModuleLine() override
    {
        // Closed on the way out without a word to the owner.
        m_port.disconnect();
    }

    bool connected() const override { return m_port.Connected(); }
    QString open() override { return failureOf([this] { m_port.Open(); }); }
    void close() override { m_port.Close(); }
    QByteArray read(qint64 count) override { return m_port.ReadStr(count); }
    QString write(const QByteArray &bytes) override { return failureOf([&] { m_port.Write(bytes); }); }
    QString transmit(char byte) override { return failureOf([&] { m_port.TransmitChar(byte); }); }
    QString flush() override { return failureOf([this] { m_port.Flush(); }); }
    void collectArrived() override { m_port.CollectArrived(); }
    QString setCustomBaudRate(qint32 baud) override { return failureOf([&] { m_port.setCustomBaudRate(baud); }); }
    QString applySettings(const LineSettings &settings) override
    {
        return failureOf([&] { m_port.applySettings(settings); });
    }

private:
    ComPort m_port;
};

class ModuleLibrary final : public PortLibrary
{
public:
    std::unique_ptr<LoadedLine> createLine(LineEvents events) const override
    {
        return std::make_unique<ModuleLine>(std::move(events));
    }
    QList<PortInfo> systemPorts() const override { return korva::systemPorts(); }
};

} // namespace

} // namespace korva

extern "C" Q_DECL_EXPORT const korva::PortLibrary *korva_port_library(int version)
{
    static const korva::ModuleLibrary library;
    return version == korva::kPortLibraryVersion ? &library : nullptr;
}
