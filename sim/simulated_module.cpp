/*
 * Plays a module's end of a serial conversation, one byte at a time. receive() stamps the arrival
 * time and feeds takeByte(), which follows m_state through a set command with its payload, a
 * framed block or a two-byte read request. Complete input changes the settings image, the network
 * or MAC block, or the clock. Replies pass through answers(), which may withhold them, and
 * answer(), which may garble, delay or cut them as the fault options say. One timer, restarted
 * while more bytes are due, ends an exchange that stops midway.
 */
#include "simulated_module.h"

#include "line_rate.h"
#include "settings_fields.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace korva {

namespace {

// The command codes and the two start codes count only as the first byte in the Idle state; inside
// a payload or frame the same values are plain data.
constexpr quint8 LoadAll = 0x23;
constexpr quint8 ChannelSet = 0x24;
constexpr quint8 SystemSet = 0x25;
constexpr quint8 AuxSet = 0x26;
constexpr quint8 ClockSet = 0x40;
constexpr quint8 FrameStart = 0x02;
constexpr quint8 ReadStart = 0x06;
constexpr quint8 NetworkCode = 0x81;
constexpr quint8 MacCode = 0x91;
// The parts of the blocks that a read request returns.
constexpr qsizetype NetworkReadBytes = 22;
// bytesOf() copies this many bytes without a check, so it must not exceed the size of the MAC
// block.
constexpr qsizetype MacReadBytes = 7;

QString commandName(quint8 command)
{
    switch (command) {
    case LoadAll: return QStringLiteral("load all");
    case ChannelSet: return QStringLiteral("channel set");
    case SystemSet: return QStringLiteral("system set");
    case AuxSet: return QStringLiteral("AUX set");
    case ClockSet: return QStringLiteral("clock set");
    default: return QStringLiteral("command %1").arg(command, 2, 16, QLatin1Char('0'));
    }
}

QString blockName(quint8 code)
{
    switch (code) {
    case NetworkCode: return QStringLiteral("network");
    case MacCode: return QStringLiteral("MAC");
    default: return QStringLiteral("unknown block %1").arg(code, 2, 16, QLatin1Char('0'));
    }
}

// A channel payload is one byte longer than its record because the channel number comes first.
// startCommand() asks only for the four set commands, so the 0 never becomes m_needed.
qsizetype payloadSize(quint8 command)
{
    switch (command) {
    case ChannelSet: return 1 + static_cast<qsizetype>(kChannelRecordSize);
    case SystemSet: return static_cast<qsizetype>(kSystemRecordSize);
    case AuxSet: return static_cast<qsizetype>(kAuxRecordSize);
    case ClockSet: return static_cast<qsizetype>(SimulatedModule::ClockPayloadSize);
    default: return 0;
    }
}

// Makes a copy, so a reply that waits out its delay keeps the bytes it was built from even if the
// block is set meanwhile.
template <std::size_t N>
QByteArray bytesOf(const std::array<quint8, N> &block, qsizetype count = static_cast<qsizetype>(N))
{
    return QByteArray(reinterpret_cast<const char *>(block.data()), count);
}

// Checks no bounds: callers rely on m_needed or the frame length having fixed the size of bytes
// beforehand.
void copyInto(quint8 *target, const QByteArray &bytes, qsizetype from, qsizetype count)
{
    std::copy_n(reinterpret_cast<const quint8 *>(bytes.constData()) + from, count, target);
}

QByteArray sectionBytes(const SettingsImage &image, std::size_t offset, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(image.data() + offset), qsizetype(size));
}

} // namespace

QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

SimulatedModule::SimulatedModule(FaultOptions options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_image(factoryImage())
    , m_network(factoryNetworkBlock())
    , m_mac(factoryMacBlock())
    , m_random(options.randomSeed)
{
    m_payloadTimer.setSingleShot(true);
    connect(&m_payloadTimer, &QTimer::timeout, this, &SimulatedModule::giveUp);
    // Arrival stamps and log times both come from this clock, so it has to run before the first
    // byte or log line.
    m_clockSinceStart.start();
}

// A byte time of 0 turns off the check in checkInOnePiece().
void SimulatedModule::setLineRate(int baud)
{
    m_byteNs = byteNanoseconds(baud);
}

// All bytes of one call share one arrival time, so the piece check sees gaps between calls, not
// between single bytes.
void SimulatedModule::receive(const QByteArray &bytes)
{
    m_arrivedNs = m_clockSinceStart.nsecsElapsed();
    for (const char byte : bytes)
        takeByte(static_cast<quint8>(byte));
}

void SimulatedModule::takeByte(quint8 byte)
{
    switch (m_state) {
    case State::Gone:
        return;
    case State::Idle:
        startCommand(byte);
        return;
    case State::Payload:
        // Empty only at the first payload byte, whose time opens the span that checkInOnePiece()
        // measures.
        if (m_payload.isEmpty())
            m_firstByteNs = m_arrivedNs;
        m_payload.append(static_cast<char>(byte));
        if (m_payload.size() == m_needed)
            finishPayload();
        else
            expectMore(State::Payload);
        return;
    case State::FrameLength:
        m_frameLength = byte;
        expectMore(State::FrameCode);
        return;
    case State::FrameCode:
        m_frameCode = byte;
        // An empty frame must skip FrameData, which appends before it compares: the sum byte would
        // be taken as data and the size would already be past 0.
        expectMore(m_frameLength == 0 ? State::FrameSum : State::FrameData);
        return;
    case State::FrameData:
        m_frameData.append(static_cast<char>(byte));
        expectMore(m_frameData.size() == m_frameLength ? State::FrameSum : State::FrameData);
        return;
    case State::FrameSum: {
        m_payloadTimer.stop();
        // Set before finishFrame(), because answer() may put the module in the Gone state there
        // and a later change to Idle would undo that.
        m_state = State::Idle;
        // A frame counts as a command only once its sum byte is in, so one that is given up uses
        // up nothing of answerLimit.
        ++m_commandCount;
        QByteArray frame;
        frame.append(static_cast<char>(FrameStart));
        frame.append(static_cast<char>(m_frameLength));
        frame.append(static_cast<char>(m_frameCode));
        frame.append(m_frameData);
        frame.append(static_cast<char>(byte));
        log(QStringLiteral("<- %1 (%2 set)").arg(hexBytes(frame), blockName(m_frameCode)));
        // The size includes start, length, code and sum, four bytes beyond the data, to match
        // m_firstByteNs, which was taken at the start byte.
        checkInOnePiece(QStringLiteral("%1 set frame").arg(blockName(m_frameCode)), frame.size());
        // finishFrame() takes the sent sum from the last byte of m_payload.
        m_payload = frame;
        finishFrame();
        return;
    }
    case State::ReadCode:
        m_payloadTimer.stop();
        m_state = State::Idle;
        finishReadRequest(byte);
        return;
    }
}

void SimulatedModule::startCommand(quint8 byte)
{
    switch (byte) {
    case LoadAll: {
        ++m_commandCount;
        log(QStringLiteral("<- %1 (load all)").arg(hexBytes(QByteArray(1, static_cast<char>(byte)))));
        QByteArray reply = bytesOf(m_image);
        if (m_options.shortLoadBytes >= 0)
            reply.truncate(m_options.shortLoadBytes);
        if (answers(byte))
            answer(reply);
        return;
    }
    case ChannelSet:
    case SystemSet:
    case AuxSet:
    case ClockSet:
        ++m_commandCount;
        log(QStringLiteral("<- %1 (%2)").arg(hexBytes(QByteArray(1, static_cast<char>(byte))), commandName(byte)));
        // Without an answer the state stays Idle, so payload bytes sent regardless are each read
        // as a new command.
        if (!answers(byte))
            return;
        answer(QByteArray(1, static_cast<char>(m_options.setAnswer >= 0 ? m_options.setAnswer : Ack)));
        m_command = byte;
        m_needed = payloadSize(byte);
        m_payload.clear();
        expectMore(State::Payload);
        return;
    case FrameStart:
        // A frame is sent without waiting for an answer, so its time on the line runs from this
        // byte.
        m_firstByteNs = m_arrivedNs;
        m_frameData.clear();
        expectMore(State::FrameLength);
        return;
    case ReadStart:
        expectMore(State::ReadCode);
        return;
    // Leaves the state and the command count as they are.
    default:
        log(QStringLiteral("<- %1 ignored: not a command").arg(hexBytes(QByteArray(1, static_cast<char>(byte)))));
        return;
    }
}

// Stores a complete payload and sends nothing back: the only answer to a set command follows its
// first byte. A sender learns of a dropped or forgotten record only by loading the settings again.
void SimulatedModule::finishPayload()
{
    m_payloadTimer.stop();
    m_state = State::Idle;
    log(QStringLiteral("<- %1 (%2 payload, %3 bytes)").arg(hexBytes(m_payload), commandName(m_command)).arg(m_payload.size()));
    checkInOnePiece(QStringLiteral("%1 payload").arg(commandName(m_command)), m_payload.size());
    if (m_command == m_options.forgottenCommand) {
        log(QStringLiteral("   forgets the %1 payload").arg(commandName(m_command)));
        return;
    }
    switch (m_command) {
    case ChannelSet: {
        const int channel = static_cast<quint8>(m_payload.at(0));
        // Checked before channelOffset() is used, since the copy below writes straight into the
        // image. Channels count from 1.
        if (channel < 1 || channel > static_cast<int>(kChannelCount)) {
            log(QStringLiteral("   channel number %1 is not 1 to 4; record dropped").arg(channel));
            return;
        }
        copyInto(m_image.data() + channelOffset(static_cast<std::size_t>(channel)), m_payload, 1,
                 static_cast<qsizetype>(kChannelRecordSize));
        log(QStringLiteral("   stored channel %1").arg(channel));
        return;
    }
    case SystemSet: {
        // An empty serial number leaves the one the module has.
        const QByteArray serial = sectionBytes(m_image, kSystemOffset + kSerialNumberField.offset,
                                               byteCount(kSerialNumberField));
        copyInto(m_image.data() + kSystemOffset, m_payload, 0, static_cast<qsizetype>(kSystemRecordSize));
        // The first byte alone decides: a field that starts with 0 counts as empty whatever
        // follows. The old serial number was copied out above because the record has overwritten
        // it by now.
        const bool keepSerial = m_payload.at(qsizetype(kSerialNumberField.offset)) == 0 && !m_options.storeEmptySerial;
        if (keepSerial)
            copyInto(m_image.data() + kSystemOffset + kSerialNumberField.offset, serial, 0, serial.size());
        log(keepSerial ? QStringLiteral("   stored the system record, keeping its serial number (none was sent)")
                       : QStringLiteral("   stored the system record"));
        return;
    }
    case AuxSet:
        copyInto(m_image.data() + kAuxOffset, m_payload, 0, static_cast<qsizetype>(kAuxRecordSize));
        log(QStringLiteral("   stored the AUX record"));
        return;
    case ClockSet:
        // Kept as it came, even when it is no valid time; clockTime() judges it at each call.
        m_clock = m_payload;
        log(QStringLiteral("   clock set to %1").arg(clockTime().isValid()
                                                        ? clockTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                        : QStringLiteral("an invalid time")));
        return;
    default:
        return;
    }
}

// Stores a block only if the frame may be answered, its sum is right, and its code and length both
// fit. The exact length also keeps the copies within their blocks.
void SimulatedModule::finishFrame()
{
    quint8 sum = 0;
    // Covers the data only, not start, length or code, and keeps the low eight bits: FF 02 sums to
    // 01.
    for (const char c : std::as_const(m_frameData))
        sum = static_cast<quint8>(sum + static_cast<quint8>(c));
    const quint8 sent = static_cast<quint8>(m_payload.back());
    const bool sumRight = sum == sent;
    const bool network = m_frameCode == NetworkCode && m_frameLength == NetworkBlockSize;
    const bool mac = m_frameCode == MacCode && m_frameLength == MacBlockSize;
    if (!answers(FrameStart, m_frameCode))
        return;
    if (!sumRight) {
        log(QStringLiteral("   sum %1 is wrong (the data sums to %2); block not stored")
                .arg(sent, 2, 16, QLatin1Char('0'))
                .arg(sum, 2, 16, QLatin1Char('0')));
    } else if (network) {
        copyInto(m_network.data(), m_frameData, 0, static_cast<qsizetype>(NetworkBlockSize));
        log(QStringLiteral("   stored the network block"));
    } else if (mac) {
        copyInto(m_mac.data(), m_frameData, 0, static_cast<qsizetype>(MacBlockSize));
        log(QStringLiteral("   stored the MAC block"));
    } else {
        log(QStringLiteral("   %1 bytes for %2: not a block this module keeps; not stored")
                .arg(m_frameLength)
                .arg(blockName(m_frameCode)));
    }
    // setAnswer replaces the reply, not the decision, so an Ack can go out for a block that was
    // not stored.
    const int own = sumRight && (network || mac) ? Ack : Nak;
    answer(QByteArray(1, static_cast<char>(m_options.setAnswer >= 0 ? m_options.setAnswer : own)));
}

void SimulatedModule::finishReadRequest(quint8 code)
{
    ++m_commandCount;
    const QByteArray request = QByteArray(1, static_cast<char>(ReadStart)) + QByteArray(1, static_cast<char>(code));
    log(QStringLiteral("<- %1 (%2 read)").arg(hexBytes(request), blockName(code)));
    QByteArray reply;
    if (code == NetworkCode || code == MacCode) {
        const QByteArray block = code == NetworkCode ? bytesOf(m_network, NetworkReadBytes) : bytesOf(m_mac, MacReadBytes);
        reply.append(static_cast<char>(ReadStart));
        // The reply is start, size, code and block, with no sum: a MAC read returns 06 07 91 and
        // seven bytes, ten in all.
        reply.append(static_cast<char>(block.size()));
        reply.append(static_cast<char>(code));
        reply.append(block);
    } else {
        reply.append(static_cast<char>(Nak));
    }
    if (answers(ReadStart, code))
        answer(reply);
}

// Callers count the command first, so a limit of 2 answers the first and second and refuses the
// third. ignoredCommand is compared with both bytes: 0x81 silences network reads and network set
// frames alike.
bool SimulatedModule::answers(quint8 lead, int code)
{
    QString why;
    if (m_options.silent)
        why = QStringLiteral("silent");
    else if (m_options.answerLimit >= 0 && m_commandCount > m_options.answerLimit)
        why = QStringLiteral("answers only the first %1 commands").arg(m_options.answerLimit);
    else if (m_options.ignoredCommand >= 0 && (m_options.ignoredCommand == lead || m_options.ignoredCommand == code))
        why = QStringLiteral("ignores %1").arg(m_options.ignoredCommand, 2, 16, QLatin1Char('0'));
    if (why.isEmpty())
        return true;
    log(QStringLiteral("   no answer (%1)").arg(why));
    return false;
}

void SimulatedModule::answer(const QByteArray &bytes)
{
    QByteArray reply = bytes;
    if (m_options.randomReplies) {
        // Only the values change; the reply keeps its length.
        for (char &c : reply)
            c = static_cast<char>(m_random.bounded(256));
    }
    const bool vanishNow = m_options.vanishAtCommand >= 0 && m_commandCount == m_options.vanishAtCommand;
    if (vanishNow) {
        // Half, rounded down: a 25-byte network reply stops after 12 bytes, and a one-byte answer
        // vanishes entirely, which is why the sending step tests for an empty reply.
        reply.truncate(reply.size() / 2);
        m_payloadTimer.stop();
        m_state = State::Gone;
    }
    // Captures reply by value because a delayed call runs after this method has returned.
    const auto send = [this, reply, vanishNow] {
        if (!reply.isEmpty()) {
            log(QStringLiteral("-> %1 (%2 bytes)").arg(hexBytes(reply)).arg(reply.size()));
            Q_EMIT output(reply);
        }
        if (vanishNow) {
            log(QStringLiteral("   leaving the line in the middle of the exchange"));
            Q_EMIT vanished();
        }
    };
    // With this as context, Qt drops the pending call if the module is destroyed first.
    if (m_options.replyDelayMs > 0)
        QTimer::singleShot(m_options.replyDelayMs, this, send);
    else
        send();
}

// Each call restarts the timer, so the limit applies to the gap before the next byte, not to the
// whole exchange.
void SimulatedModule::expectMore(State state)
{
    m_state = state;
    // The first byte of a payload comes only after the (possibly delayed) answer.
    m_payloadTimer.start(m_options.replyDelayMs + m_options.payloadTimeoutMs);
}

// Stores and answers nothing. The partial bytes stay behind until the next set command or frame
// clears them.
void SimulatedModule::giveUp()
{
    if (m_state == State::Idle || m_state == State::Gone)
        return;
    if (m_state == State::Payload) {
        log(QStringLiteral("   %1 payload stopped after %2 of %3 bytes; given up")
                .arg(commandName(m_command))
                .arg(m_payload.size())
                .arg(m_needed));
    } else {
        log(QStringLiteral("   frame or read request stopped before its end; given up"));
    }
    m_state = State::Idle;
}

// Only logs; the data is handled the same either way. The limit leaves one byte time to spare: at
// 1 ms a byte, seven bytes in one piece span about 6 ms, and only more than 7 ms is reported.
void SimulatedModule::checkInOnePiece(const QString &what, qsizetype bytes)
{
    if (m_byteNs == 0)
        return;
    // Sent in one piece, the last byte follows the first within the bytes'
    // time on the line.
    const qint64 took = m_arrivedNs - m_firstByteNs;
    const qint64 onLine = bytes * m_byteNs;
    if (took <= onLine)
        return;
    log(QStringLiteral("   the %1 came in pieces: %2 bytes over %3 ms, %4 ms on the line")
            .arg(what)
            .arg(bytes)
            .arg(double(took) / 1e6, 0, 'f', 1)
            .arg(double(onLine) / 1e6, 0, 'f', 1));
}

// Reads twelve bytes as decimal digits, two each for year, month, day, hour, minute and second: 2
// 5 0 3 1 4 0 9 3 0 0 0 is 2025-03-14 09:30:00. The bytes are values 0 to 9, so ASCII digits fail.
// Returns an invalid time when no clock was set.
QDateTime SimulatedModule::clockTime() const
{
    if (m_clock.size() < 12)
        return {};
    int digits[12];
    for (int i = 0; i < 12; ++i) {
        digits[i] = static_cast<quint8>(m_clock.at(i));
        if (digits[i] > 9)
            return {};
    }
    const auto pair = [&digits](int i) { return digits[i] * 10 + digits[i + 1]; };
    const QDate date(2000 + pair(0), pair(2), pair(4));
    const QTime time(pair(6), pair(8), pair(10));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

void SimulatedModule::log(const QString &text)
{
    const double seconds = static_cast<double>(m_clockSinceStart.elapsed()) / 1000.0;
    // The text goes in last, so a percent sign in it is not taken for a placeholder. 1234 ms shows
    // as 1.234, padded to nine characters.
    Q_EMIT logged(QStringLiteral("[%1] %2").arg(seconds, 9, 'f', 3).arg(text));
}

} // namespace korva

#include "moc_simulated_module.cpp"
