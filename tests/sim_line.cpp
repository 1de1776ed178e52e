/*
 * Puts a recording wrapper over the real serial port and starts the processes at its far end: the
 * simulator and, on request, a device server between the two. A factory builds a line, starts it
 * and hands it over only when the start succeeded. Host calls pass through the wrapper, whose log
 * and time of the last write serve calls() and settle().
 */
#include "sim_line.h"

#include "com_port.h"
#include "device_server.h"
#include "module_session.h"
#include "simulated_module.h"
#include "simulator_process.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

namespace {

// Forwards every operation to the port under it and records the host's Write
// and TransmitChar calls (its Flush calls are forwarded, not recorded).
class RecordingPort : public korva::Port
{
public:
    explicit RecordingPort(korva::Port &inner) : m_inner(inner)
    {
        // The signals are relayed as well, so a listener connected to this wrapper hears what the
        // inner port reports.
        connect(&m_inner, &Port::RxChar, this, &Port::RxChar);
        connect(&m_inner, &Port::LineError, this, &Port::LineError);
        connect(&m_inner, &Port::ConnectedChanged, this, &Port::ConnectedChanged);
    }

    QList<PortCall> calls;
    // Milliseconds since the last Write, or -1 before the first.
    qint64 sinceLastWrite() const { return m_lastWrite.isValid() ? m_lastWrite.elapsed() : -1; }

    bool Connected() const override { return m_inner.Connected(); }
    void setCustomBaudRate(qint32 baud) override { m_inner.setCustomBaudRate(baud); }
    qint32 customBaudRate() const override { return m_inner.customBaudRate(); }
    void Open() override { m_inner.Open(); }
    void Close() override { m_inner.Close(); }
    QByteArray ReadStr(qint64 count) override { return m_inner.ReadStr(count); }
    void Write(const QByteArray &bytes) override
    {
        // Forwarded before it is logged: when the inner port throws, the call leaves no record and
        // the timer keeps its earlier start.
        m_inner.Write(bytes);
        calls.append({PortCall::Write, bytes});
        m_lastWrite.start();
    }
    void TransmitChar(char byte) override
    {
        m_inner.TransmitChar(byte);
        calls.append({PortCall::Transmit, QByteArray(1, byte)});
    }
    void Flush() override { m_inner.Flush(); }
    void CollectArrived() override { m_inner.CollectArrived(); }

private:
    korva::Port &m_inner;
    QElapsedTimer m_lastWrite;
};

class SimLine : public LineUnderTest
{
public:
    bool start(bool throughDeviceServer)
    {
        const QString program = qEnvironmentVariable("KORVA410_SIM");
        if (program.isEmpty() || !QFileInfo(program).isExecutable())
            return false;
        m_simulator = std::make_unique<SimulatorProcess>();
        if (m_simulator->path().isEmpty())
            return false;
        // Starts from the port's present settings, so that only the port name is changed.
        korva::LineSettings settings = m_com.settings();
        settings.portName = m_simulator->path();
        if (throughDeviceServer) {
            m_server = std::make_unique<DeviceServer>(QStringList{m_simulator->path()});
            if (!m_server->problem().isEmpty())
                return false;
            settings.portName = m_server->port(1);
        }
        m_com.applySettings(settings);
        return true;
    }

    korva::Port &port() override { return m_recording; }
    QList<PortCall> calls() const override { return m_recording.calls; }
    bool answer(const QByteArray &prefix, const QByteArray &reply, int delayMs) override
    {
        // Nothing is scripted here. True means that the module gives this reply by itself, so any
        // delay is refused.
        return delayMs == 0 && isOwnAnswer(prefix, reply);
    }
    bool answerOnce(const QByteArray &prefix, const QByteArray &reply, int delayMs) override
    {
        return answer(prefix, reply, delayMs);
    }
    bool settle() override
    {
        // Before the first write there is nothing to wait for. With a window of 200 ms, a call
        // made 150 ms after the last Write waits about 50 ms more; a TransmitChar does not restart
        // the count.
        return QTest::qWaitFor([this] {
            const qint64 since = m_recording.sinceLastWrite();
            return since < 0 || since >= korva::ModuleSession::kReplyWindowMs;
        });
    }

private:
    static bool isOwnAnswer(const QByteArray &prefix, const QByteArray &reply)
    {
        // The empty prefix is refused here because its first byte is read next.
        if (reply != QByteArray(1, static_cast<char>(korva::SimulatedModule::Ack)) || prefix.isEmpty())
            return false;
        const quint8 lead = static_cast<quint8>(prefix.at(0));
        // The prefix 24 alone passes, but 24 with another byte after it does not; a prefix that
        // begins with 02 passes at any length.
        const bool sectionOrClock = prefix.size() == 1 && (lead == 0x24 || lead == 0x25 || lead == 0x26 || lead == 0x40);
        const bool framedSet = lead == 0x02;
        return sectionOrClock || framedSet;
    }

    // Members are destroyed in reverse order: the recorder, the port, the server and last the
    // simulator.
    std::unique_ptr<SimulatorProcess> m_simulator; // outlives the port on its terminal
    std::unique_ptr<DeviceServer> m_server; // between the two, when there is one
    korva::ComPort m_com;
    // Must stay below m_com, which it refers to and connects to while it is being built.
    RecordingPort m_recording{m_com};
};

} // namespace

std::unique_ptr<LineUnderTest> makeSimLine()
{
    auto line = std::make_unique<SimLine>();
    if (!line->start(false))
        return nullptr;
    return line;
}

std::unique_ptr<LineUnderTest> makeDeviceServerLine()
{
    auto line = std::make_unique<SimLine>();
    if (!line->start(true))
        return nullptr;
    return line;
}

QString deviceServerProblem()
{
    // The server object is made just to ask for its problem and is gone when the call returns.
    return DeviceServer({}).problem();
}
