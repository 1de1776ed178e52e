#include "module_session.h"

#include "error.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace korva {

namespace {

template <std::size_t N>
QByteArray bytesOf(const std::array<quint8, N> &record)
{
    return QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(N));
}

template <std::size_t N>
void copyFrom(const QByteArray &reply, qsizetype skip, std::span<quint8, N> target)
{
    std::copy_n(reinterpret_cast<const quint8 *>(reply.constData()) + skip, N, target.begin());
}

} // namespace

ModuleSession::ModuleSession(std::unique_ptr<Port> port, QObject *parent)
    : ModuleSession(*port, parent)
{
    m_ownedPort = std::move(port);
}

ModuleSession::ModuleSession(Port &port, QObject *parent)
    : QObject(parent)
    , m_port(&port)
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_replyTimer(kReplyWindowMs, /*singleShot=*/true, this)
    , m_sequencer(port, this)
{
    m_clock.start();
    connect(&m_replyTimer, &EnableTimer::timeout, this, &ModuleSession::onReplyTimer);
    connect(&m_sequencer.timer(), &EnableTimer::timeout, this, &ModuleSession::onSendAllTimer);
    connect(&m_sequencer, &SendAllSequencer::portClosed, this, &ModuleSession::sendAllPortClosed);
    connect(&m_sequencer, &SendAllSequencer::finished, this, &ModuleSession::sendAllFinished);
    connect(m_port, &Port::RxChar, this, &ModuleSession::onRxChar);
    connect(m_port, &Port::ConnectedChanged, this, &ModuleSession::onConnectedChanged);
    connect(m_port, &Port::LineError, this, &ModuleSession::onLineError);
}

ModuleSession::~ModuleSession()
{
    // The port closes with its owner; nothing may reach the session meanwhile.
    m_port->disconnect(this);
    if (m_ownedPort)
        m_ownedPort->Close();
}

void ModuleSession::setTimeSource(std::function<QDateTime()> now) { m_now = std::move(now); }

void ModuleSession::open()
{
    m_port->Open();
}

void ModuleSession::close()
{
    if (!m_port->Connected())
        return;
    dropOpenWindow(Outcome::Cancelled);
    m_port->Close();
}

// Runs a write on the line. When the write finds the device gone (the port
// is closed by then), a send-all run ends at once, so that the write's error
// is the only thing the user is told.
template <typename Write>
void ModuleSession::onLine(Write &&write)
{
    try {
        write();
    } catch (...) {
        if (!m_port->Connected()) {
            dropOpenWindow(Outcome::Failed);
            m_sequencer.stop();
        }
        throw;
    }
}

ModuleRequest *ModuleSession::issue(const QByteArray &command, Operation operation, quint8 channelNumber)
{
    if (!m_port->Connected()) {
        auto *refused = new ModuleRequest(operation, this);
        OperationResult result;
        result.outcome = Outcome::PortClosed;
        result.channel = channelNumber;
        refused->finish(std::move(result));
        return refused;
    }
    onLine([&] { m_port->Write(command); });
    trace(TraceEvent::Kind::Command, command, operation);
    if (operation == ChannelSet)
        m_pendingChannel = channelNumber;
    auto *request = new ModuleRequest(operation, this);
    if (m_state == State::AwaitingReply) {
        OperationResult replaced;
        replaced.outcome = Outcome::Replaced;
        replaced.channel = m_operation == ChannelSet ? m_pendingChannel : 0;
        std::exchange(m_request, nullptr)->finish(std::move(replaced));
    }
    m_replyTimer.setEnabled(true);
    m_replyBuffer.clear();
    m_operation = operation;
    m_request = request;
    m_state = State::AwaitingReply;
    return request;
}

ModuleRequest *ModuleSession::sendChannel(int channelIndex, const ChannelRecord &record)
{
    if (channelIndex < 0 || channelIndex >= int(kChannelCount))
        throw Error(QStringLiteral("there is no channel %1 (1 to %2)").arg(channelIndex + 1).arg(kChannelCount));
    m_channelPayload = record;
    return issue(QByteArray(1, char(kChannelSetCommand)), ChannelSet, static_cast<quint8>(channelIndex + 1));
}

ModuleRequest *ModuleSession::sendAux(const AuxRecord &record)
{
    m_auxPayload = record;
    return issue(QByteArray(1, char(kAuxSetCommand)), AuxSet);
}

ModuleRequest *ModuleSession::sendSystem(const SystemRecord &record)
{
    m_systemPayload = record;
    return issue(QByteArray(1, char(kSystemSetCommand)), SystemSet);
}

ModuleRequest *ModuleSession::loadAll() { return issue(QByteArray(1, char(kLoadAllCommand)), LoadAll); }

ModuleRequest *ModuleSession::syncClock()
{
    m_clockPayload = makeClockPayload(m_now());
    return issue(QByteArray(1, char(kClockSetCommand)), ClockSet);
}

ModuleRequest *ModuleSession::setNetwork(const NetworkBlock &block)
{
    return issue(FramedCommand(kNetworkCode, block), NetworkSet);
}

ModuleRequest *ModuleSession::loadNetwork() { return issue(ReadRequest(kNetworkCode), NetworkLoad); }

ModuleRequest *ModuleSession::setMac(const MacBlock &block) { return issue(FramedCommand(kMacCode, block), MacSet); }

ModuleRequest *ModuleSession::loadMac() { return issue(ReadRequest(kMacCode), MacLoad); }

void ModuleSession::setSectionStep(SectionStep step) { m_sequencer.setSendSection(std::move(step)); }

void ModuleSession::startSendAll() { m_sequencer.start(); }

void ModuleSession::sendAllStep() { m_sequencer.step(); }

void ModuleSession::onRxChar(int count)
{
    const QByteArray bytes = m_port->ReadStr(count);
    if (bytes.isEmpty())
        return;
    if (m_state != State::AwaitingReply) {
        // No command is waiting for these: they can never be a reply.
        trace(TraceEvent::Kind::Stray, bytes);
        return;
    }
    m_replyBuffer.append(bytes);
    trace(TraceEvent::Kind::Reply, bytes, m_operation);
}

void ModuleSession::dropOpenWindow(Outcome outcome)
{
    if (m_state != State::AwaitingReply)
        return;
    m_replyTimer.setEnabled(false);
    m_state = State::Idle;
    OperationResult result;
    result.outcome = outcome;
    result.channel = m_operation == ChannelSet ? m_pendingChannel : 0;
    result.received = m_replyBuffer.size();
    std::exchange(m_request, nullptr)->finish(std::move(result));
}

void ModuleSession::transmit(const QByteArray &payload)
{
    onLine([&] {
        for (const char byte : payload)
            m_port->TransmitChar(byte);
        m_port->Flush();
    });
}

// The payload a set sends when its window closes; none for the reads and
// for the network and MAC sets.
QByteArray ModuleSession::payloadAtClose(Operation operation) const
{
    switch (operation) {
    case ChannelSet: return QByteArray(1, char(m_pendingChannel)) + bytesOf(m_channelPayload);
    case SystemSet: return bytesOf(m_systemPayload);
    case AuxSet: return bytesOf(m_auxPayload);
    case ClockSet: return bytesOf(m_clockPayload);
    default: return {};
    }
}

void ModuleSession::closeReplyWindow()
{
    // Without a command waiting for its window's close (none issued, or
    // closed or dropped already) nothing is due: no payload, no result.
    if (m_state != State::AwaitingReply)
        return;
    // Bytes that reached the port before the window's end are part of the
    // reply, even when a busy event loop has not reported them yet.
    m_port->CollectArrived();
    if (m_state != State::AwaitingReply)
        return; // the line failed meanwhile, which ended the window
    m_replyTimer.setEnabled(false);
    m_state = State::Idle;
    ModuleRequest *request = std::exchange(m_request, nullptr);
    OperationResult result = resultOfClose();
    // The close is stamped now and told once the payload is on the line, so
    // that tracing adds nothing to the payload's wait.
    std::optional<TraceEvent> closed;
    if (isTraced())
        closed = makeTrace(TraceEvent::Kind::WindowClosed, m_replyBuffer, m_operation, result.outcome);
    const auto tellClosed = [&] {
        if (closed)
            Q_EMIT traced(*std::exchange(closed, std::nullopt));
    };
    if (result.outcome == Outcome::NotReady) {
        tellClosed();
        m_sequencer.windowClosedEmpty();
        request->finish(std::move(result));
        return;
    }
    try {
        const QByteArray payload = payloadAtClose(m_operation);
        if (!payload.isEmpty())
            transmit(payload);
        tellClosed();
        if (!payload.isEmpty()) {
            trace(TraceEvent::Kind::Payload, payload, m_operation);
            result.payload = m_operation == ChannelSet ? payload.mid(1) : payload;
        }
        if (result.done())
            takeLoad(result);
    } catch (const Error &error) {
        tellClosed();
        result.outcome = Outcome::Failed;
        result.error = error.message();
        request->finish(std::move(result));
        throw;
    }
    request->finish(std::move(result));
}

// How the window that closes now ends, decided once, before its payload goes
// out: an empty reply is no answer; a load's answer shorter than its data is
// short, and nothing of it is taken.
OperationResult ModuleSession::resultOfClose() const
{
    OperationResult result;
    result.channel = m_operation == ChannelSet ? m_pendingChannel : 0;
    result.received = m_replyBuffer.size();
    switch (m_operation) {
    case LoadAll: result.expected = qsizetype(kImageSize); break;
    case NetworkLoad: result.expected = kNetworkReadMinReply; break;
    case MacLoad: result.expected = kMacReadMinReply; break;
    default: break;
    }
    if (result.received == 0)
        result.outcome = Outcome::NotReady;
    else if (result.received < result.expected)
        result.outcome = Outcome::ShortReply;
    return result;
}

// A load's data from the reply, into the session and the result.
void ModuleSession::takeLoad(OperationResult &result)
{
    switch (m_operation) {
    case LoadAll:
        copyFrom(m_replyBuffer, 0, std::span<quint8, kImageSize>(m_settingsImage));
        m_imageLoadedSinceOpen = true;
        result.image = m_settingsImage;
        Q_EMIT imageLoaded(m_settingsImage);
        break;
    case NetworkLoad:
        copyFrom(m_replyBuffer, kReadReplySkip, std::span<quint8, kNetworkReadBytes>(m_networkBlock.data(), kNetworkReadBytes));
        result.network = m_networkBlock;
        Q_EMIT networkLoaded(m_networkBlock);
        break;
    case MacLoad:
        copyFrom(m_replyBuffer, kReadReplySkip, std::span<quint8, kMacReadBytes>(m_macBlock.data(), kMacReadBytes));
        result.mac = m_macBlock;
        Q_EMIT macLoaded(m_macBlock);
        break;
    default: break;
    }
}

void ModuleSession::onReplyTimer()
{
    if (m_manualTiming)
        return;
    try {
        closeReplyWindow();
    } catch (const Error &e) {
        Q_EMIT failed(e.message());
    }
}

void ModuleSession::onSendAllTimer()
{
    if (m_manualTiming)
        return;
    try {
        sendAllStep();
    } catch (const Error &e) {
        Q_EMIT failed(e.message());
    }
}

void ModuleSession::onConnectedChanged(bool connected)
{
    if (!connected)
        m_imageLoadedSinceOpen = false;
    Q_EMIT connectionChanged(connected);
}

// The line went away under an open port: the port is closed by now. The open
// window and a send-all run end at once, and the line's error is the one
// thing said about it.
void ModuleSession::onLineError(const QString &text)
{
    dropOpenWindow(Outcome::Failed);
    m_sequencer.stop();
    TraceEvent event = makeTrace(TraceEvent::Kind::LineLost, {}, m_operation, Outcome::Failed);
    event.text = text;
    Q_EMIT traced(event);
    Q_EMIT lineLost(text);
}

TraceEvent ModuleSession::makeTrace(TraceEvent::Kind kind, const QByteArray &bytes, Operation operation,
                                    Outcome outcome) const
{
    TraceEvent event;
    event.kind = kind;
    event.time = QDateTime::currentDateTime();
    event.elapsedNs = m_clock.nsecsElapsed();
    event.bytes = bytes;
    event.operation = operation;
    event.outcome = outcome;
    return event;
}

bool ModuleSession::isTraced() const { return receivers(SIGNAL(traced(korva::TraceEvent))) > 0; }

void ModuleSession::trace(TraceEvent::Kind kind, const QByteArray &bytes, Operation operation, Outcome outcome)
{
    if (isTraced())
        Q_EMIT traced(makeTrace(kind, bytes, operation, outcome));
}

} // namespace korva

#include "moc_module_session.cpp"
