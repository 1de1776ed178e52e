/*
 * Runs each exchange in two halves: issue() writes a command and opens the reply window, and
 * Timer1Timer() finishes it with the bytes onRxChar() collected meanwhile. Section and clock data
 * wait in members until the close, so a second send of the same kind before then replaces what
 * goes out. The network and MAC sets carry their block inside the command, which leaves only a
 * message for the close. All commands share one buffer, one timer and one pending operation.
 */
#include "command_protocol.h"

#include "protocol_messages.h"
#include "packing.h"

#include <algorithm>

namespace korva {

CommandProtocol::CommandProtocol(Port &port, SendAllState &sendAll, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_sendAll(sendAll)
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_timer1(kReplyWindowMs, /*singleShot=*/true, this)
{
}

void CommandProtocol::setTimeSource(std::function<QDateTime()> now) { m_now = std::move(now); }

// The write comes before any state change: if it throws, a window already open keeps its operation
// and its reply bytes.
void CommandProtocol::issue(const QByteArray &command, Operation operation, bool silentWhenClosed, quint8 channelNumber)
{
    if (!m_port.Connected()) {
        if (!silentWhenClosed)
            emit message(msgComPortNotConnect());
        return;
    }
    m_port.Write(command);
    if (operation == ChannelSet)
        m_pendingChannel = channelNumber;
    // A command issued 150 ms into an open window has only the remaining 50 ms for its reply.
    m_timer1.setEnabled(true);
    m_replyBuffer.clear();
    m_pendingOperation = operation;
}

void CommandProtocol::sendChannel(ControlPanel &panel, int tag)
{
    // % keeps the sign in C++, so the second step lifts negative tags into 0..3: -1 gives index 3
    // (channel 4), 6 gives index 2 (channel 3).
    const int index = ((tag % 4) + 4) % 4;
    PackChannel(panel, index, m_channelStaging);
    issue(QByteArray(1, char(kChannelSetCommand)), ChannelSet, false, static_cast<quint8>(index + 1));
}

void CommandProtocol::sendAux(const ControlPanel &panel)
{
    PackAux(panel, m_auxStaging);
    issue(QByteArray(1, char(kAuxSetCommand)), AuxSet);
}

void CommandProtocol::sendSystem(const ControlPanel &panel)
{
    PackSystem(panel, m_systemStaging);
    issue(QByteArray(1, char(kSystemSetCommand)), SystemSet);
}

void CommandProtocol::loadAll() { issue(QByteArray(1, char(kLoadAllCommand)), LoadAll); }

void CommandProtocol::syncClock()
{
    m_clockPayload = makeClockPayload(m_now());
    issue(QByteArray(1, char(kClockSetCommand)), ClockSet);
}

void CommandProtocol::setNetwork(const ControlPanel &panel)
{
    fillNetworkBlock(panel, m_networkBlock);
    issue(FramedCommand(kNetworkCode, m_networkBlock), NetworkSet, /*silentWhenClosed=*/true);
}

void CommandProtocol::loadNetwork() { issue(ReadRequest(kNetworkCode), NetworkLoad, /*silentWhenClosed=*/true); }

void CommandProtocol::setMac(const ControlPanel &panel)
{
    fillMacBlock(panel, m_macBlock);
    issue(FramedCommand(kMacCode, m_macBlock), MacSet, /*silentWhenClosed=*/true);
}

void CommandProtocol::loadMac() { issue(ReadRequest(kMacCode), MacLoad, /*silentWhenClosed=*/true); }

// Bytes that arrive with no window open collect here too, until the next issue() clears them.
void CommandProtocol::onRxChar(int count) { m_replyBuffer.append(m_port.ReadStr(count)); }

void CommandProtocol::cancelReplyWindow() { m_timer1.setEnabled(false); }

void CommandProtocol::transmit(std::span<const quint8> bytes)
{
    for (quint8 byte : bytes)
        m_port.TransmitChar(static_cast<char>(byte));
}

void CommandProtocol::sendOk()
{
    if (!m_sendAll.SendAllRunning)
        emit message(msgSendOk());
}

void CommandProtocol::Timer1Timer()
{
    // Closed before any signal goes out, so that an operation issued from a connected slot opens a
    // new window that stays open.
    m_timer1.setEnabled(false);
    if (m_replyBuffer.isEmpty()) {
        m_sendAll.SendAllAbort = 1;
        emit message(msgNotReady());
        return;
    }
    switch (m_pendingOperation) {
    case ChannelSet:
        m_port.TransmitChar(static_cast<char>(m_pendingChannel));
        transmit(m_channelStaging);
        sendOk();
        break;
    case SystemSet:
        transmit(m_systemStaging);
        sendOk();
        break;
    case AuxSet:
        transmit(m_auxStaging);
        sendOk();
        break;
    case LoadAll:
        finishLoadAll();
        break;
    case ClockSet:
        transmit(m_clockPayload);
        sendOk();
        break;
    case NetworkSet:
    case MacSet:
        // Bypasses sendOk(), so this message appears during a send of all sections as well.
        emit message(msgSendOk());
        break;
    case NetworkLoad:
        finishNetworkLoad();
        break;
    case MacLoad:
        finishMacLoad();
        break;
    default:
        break;
    }
}

void CommandProtocol::finishLoadAll()
{
    const qsizetype size = qsizetype(m_settingsImage.size());
    // 463 bytes leave the image untouched; of 470, the last 6 are ignored.
    if (m_replyBuffer.size() < size) {
        emit message(msgIncompleteAnswer(m_replyBuffer.size(), size));
        return;
    }
    std::copy_n(reinterpret_cast<const quint8 *>(m_replyBuffer.constData()), size, m_settingsImage.begin());
    emit imageLoaded();
    emit message(msgLoadOk());
}

void CommandProtocol::finishNetworkLoad()
{
    // The copy reads up to kReadReplySkip + kNetworkReadBytes, so the minimum must not fall below
    // that sum. A shorter reply keeps the old block and emits nothing.
    if (m_replyBuffer.size() < kNetworkReadMinReply)
        return;
    std::copy_n(reinterpret_cast<const quint8 *>(m_replyBuffer.constData()) + kReadReplySkip, kNetworkReadBytes,
                m_networkBlock.begin());
    emit networkLoaded();
    emit message(msgLoadOk());
}

void CommandProtocol::finishMacLoad()
{
    if (m_replyBuffer.size() < kMacReadMinReply)
        return;
    std::copy_n(reinterpret_cast<const quint8 *>(m_replyBuffer.constData()) + kReadReplySkip, kMacReadBytes,
                m_macBlock.begin());
    emit macLoaded();
    emit message(msgLoadOk());
}

} // namespace korva
