#include "module_session.h"

#include "error.h"
#include "protocol_messages.h"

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
    connect(&m_sequencer, &SendAllSequencer::message, this, &ModuleSession::message);
    connect(&m_sequencer, &SendAllSequencer::finished, this, &ModuleSession::sendAllFinished);
    connect(this, &ModuleSession::windowClosedEmpty, &m_sequencer, &SendAllSequencer::windowClosedEmpty);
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

void ModuleSession::issue(const QByteArray &command, Operation operation, bool silentWhenClosed, quint8 channelNumber)
{
    if (!m_port->Connected()) {
        if (!silentWhenClosed)
            Q_EMIT message(msgComPortNotConnect());
        Q_EMIT finished(operation, Outcome::PortClosed);
        return;
    }
    onLine([&] { m_port->Write(command); });
    trace(TraceEvent::Kind::Command, command, operation);
    if (operation == ChannelSet)
        m_pendingChannel = channelNumber;
    if (m_operationPending && m_replyTimer.isEnabled())
        Q_EMIT finished(Operation(m_pendingOperation), Outcome::Replaced);
    m_replyTimer.setEnabled(true);
    m_replyBuffer.clear();
    m_pendingOperation = qint32(operation);
    m_operationPending = true;
}

void ModuleSession::sendChannel(int channelIndex, const ChannelRecord &record)
{
    if (channelIndex < 0 || channelIndex >= int(kChannelCount))
        throw Error(QStringLiteral("there is no channel %1 (1 to %2)").arg(channelIndex + 1).arg(kChannelCount));
    m_channelPayload = record;
    issue(QByteArray(1, char(kChannelSetCommand)), ChannelSet, false, static_cast<quint8>(channelIndex + 1));
}

void ModuleSession::sendAux(const AuxRecord &record)
{
    m_auxPayload = record;
    issue(QByteArray(1, char(kAuxSetCommand)), AuxSet);
}

void ModuleSession::sendSystem(const SystemRecord &record)
{
    m_systemPayload = record;
    issue(QByteArray(1, char(kSystemSetCommand)), SystemSet);
}

void ModuleSession::loadAll() { issue(QByteArray(1, char(kLoadAllCommand)), LoadAll); }

void ModuleSession::syncClock()
{
    m_clockPayload = makeClockPayload(m_now());
    issue(QByteArray(1, char(kClockSetCommand)), ClockSet);
}

void ModuleSession::setNetwork(const NetworkBlock &block)
{
    issue(FramedCommand(kNetworkCode, block), NetworkSet, /*silentWhenClosed=*/true);
}

void ModuleSession::loadNetwork() { issue(ReadRequest(kNetworkCode), NetworkLoad, /*silentWhenClosed=*/true); }

void ModuleSession::setMac(const MacBlock &block)
{
    issue(FramedCommand(kMacCode, block), MacSet, /*silentWhenClosed=*/true);
}

void ModuleSession::loadMac() { issue(ReadRequest(kMacCode), MacLoad, /*silentWhenClosed=*/true); }

void ModuleSession::setSectionStep(SectionStep step) { m_sequencer.setSendSection(std::move(step)); }

void ModuleSession::startSendAll() { m_sequencer.start(); }

void ModuleSession::sendAllStep() { m_sequencer.step(); }

void ModuleSession::onRxChar(int count)
{
    const QByteArray bytes = m_port->ReadStr(count);
    if (bytes.isEmpty())
        return;
    if (!m_replyTimer.isEnabled()) {
        // No command is waiting for these: they can never be a reply.
        trace(TraceEvent::Kind::Stray, bytes);
        return;
    }
    m_replyBuffer.append(bytes);
    trace(TraceEvent::Kind::Reply, bytes, Operation(m_pendingOperation));
}

void ModuleSession::dropOpenWindow(Outcome outcome)
{
    if (!m_replyTimer.isEnabled())
        return;
    m_replyTimer.setEnabled(false);
    if (m_operationPending) {
        m_operationPending = false;
        Q_EMIT finished(Operation(m_pendingOperation), outcome);
    }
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
    // closed or dropped already) nothing is due: no payload, no message.
    if (!m_operationPending)
        return;
    m_replyTimer.setEnabled(false);
    const auto operation = Operation(m_pendingOperation);
    const bool pending = std::exchange(m_operationPending, false);
    // The close is stamped now and told once the payload is on the line, so
    // that tracing adds nothing to the payload's wait.
    std::optional<TraceEvent> closed;
    if (isTraced())
        closed = makeTrace(TraceEvent::Kind::WindowClosed, m_replyBuffer, operation, outcomeOfClose(operation));
    const auto tellClosed = [&] {
        if (closed)
            Q_EMIT traced(*std::exchange(closed, std::nullopt));
    };
    if (m_replyBuffer.isEmpty()) {
        tellClosed();
        Q_EMIT windowClosedEmpty();
        Q_EMIT message(msgNotReady());
        if (pending)
            Q_EMIT finished(operation, Outcome::NotReady);
        return;
    }
    Outcome outcome = Outcome::Done;
    try {
        const QByteArray payload = payloadAtClose(operation);
        if (!payload.isEmpty())
            transmit(payload);
        tellClosed();
        if (!payload.isEmpty())
            trace(TraceEvent::Kind::Payload, payload, operation);
        if (operation == LoadAll)
            outcome = finishLoadAll();
        else if (operation == NetworkLoad || operation == MacLoad)
            outcome = finishBlockLoad(operation);
    } catch (...) {
        tellClosed();
        if (pending)
            Q_EMIT finished(operation, Outcome::Failed);
        throw;
    }
    if (outcome == Outcome::Done)
        reportDone(operation);
    if (pending)
        Q_EMIT finished(operation, outcome);
}

// " Send OK " of a section is held back while a send-all run lasts; the
// network and MAC sets always say it.
void ModuleSession::reportDone(Operation operation)
{
    switch (operation) {
    case LoadAll:
    case NetworkLoad:
    case MacLoad: Q_EMIT message(msgLoadOk()); break;
    case NetworkSet:
    case MacSet: Q_EMIT message(msgSendOk()); break;
    default:
        if (!m_sequencer.isRunning())
            Q_EMIT message(msgSendOk());
        break;
    }
}

// How the window that closes now ends, told before its payload goes out.
Outcome ModuleSession::outcomeOfClose(Operation operation) const
{
    const qsizetype got = m_replyBuffer.size();
    if (got == 0)
        return Outcome::NotReady;
    switch (operation) {
    case LoadAll: return got < qsizetype(kImageSize) ? Outcome::ShortReply : Outcome::Done;
    case NetworkLoad: return got < kNetworkReadMinReply ? Outcome::ShortReply : Outcome::Done;
    case MacLoad: return got < kMacReadMinReply ? Outcome::ShortReply : Outcome::Done;
    default: return Outcome::Done;
    }
}

Outcome ModuleSession::finishLoadAll()
{
    const qsizetype size = qsizetype(m_settingsImage.size());
    if (m_replyBuffer.size() < size) {
        Q_EMIT message(msgIncompleteAnswer(m_replyBuffer.size(), size));
        return Outcome::ShortReply;
    }
    copyFrom(m_replyBuffer, 0, std::span<quint8, kImageSize>(m_settingsImage));
    m_imageLoadedSinceOpen = true;
    Q_EMIT imageLoaded(m_settingsImage);
    return Outcome::Done;
}

// A short network or MAC answer is ignored without a word.
Outcome ModuleSession::finishBlockLoad(Operation operation)
{
    if (operation == NetworkLoad) {
        if (m_replyBuffer.size() < kNetworkReadMinReply)
            return Outcome::ShortReply;
        copyFrom(m_replyBuffer, kReadReplySkip, std::span<quint8, kNetworkReadBytes>(m_networkBlock.data(), kNetworkReadBytes));
        Q_EMIT networkLoaded(m_networkBlock);
    } else {
        if (m_replyBuffer.size() < kMacReadMinReply)
            return Outcome::ShortReply;
        copyFrom(m_replyBuffer, kReadReplySkip, std::span<quint8, kMacReadBytes>(m_macBlock.data(), kMacReadBytes));
        Q_EMIT macLoaded(m_macBlock);
    }
    return Outcome::Done;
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
    TraceEvent event = makeTrace(TraceEvent::Kind::LineLost, {}, Operation(m_pendingOperation), Outcome::Failed);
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
