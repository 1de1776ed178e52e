/*
 * Interprets a byte string as steps against a ModuleSession wired to an in-memory port, and makes
 * such byte strings from a seed. The runner decodes one step at a time, copies the session's
 * loaded blocks, plays the step and then compares the session with what the port recorded. The
 * port's hooks share one buffer with the checks: a command write empties it and a read inside an
 * open window adds to it, so at a close it must equal the session's reply. The generator has to
 * lay out operands exactly as the runner decodes them.
 */
#include "module_exchanges.h"

#include "error.h"
#include "module_session.h"
#include "result_message.h"
#include "section_send.h"

#include <QRandomGenerator>

#include <memory>

using korva::ModuleSession;
using korva::Operation;
using korva::Outcome;

namespace {

// The port as the program plays it: bytes from the module arrive when the
// program says, announced with the count it says; writes may be refused; the
// device may vanish.
class ProgramPort : public korva::Port
{
public:
    bool refuseWrites = false;
    bool goneOnNextWrite = false; // the device is gone: the next write finds it so
    QByteArray waiting;
    QByteArray transmitted; // TransmitChar bytes, taken by the checks
    std::function<void(const QByteArray &)> onRead;
    std::function<void(const QByteArray &)> onWrite;

    bool Connected() const override { return m_open; }
    void setCustomBaudRate(qint32 baud) override { m_baud = baud; }
    qint32 customBaudRate() const override { return m_baud; }
    void Open() override
    {
        if (m_open)
            return;
        m_open = true;
        // Opening brings the device back, so a disappearance still pending from before does not
        // hit the first write after a reopen.
        goneOnNextWrite = false;
        Q_EMIT ConnectedChanged(true);
    }
    void Close() override
    {
        if (!m_open)
            return;
        m_open = false;
        // Bytes nobody read are lost with the connection; a reopened port starts with nothing
        // waiting.
        waiting.clear();
        Q_EMIT ConnectedChanged(false);
    }
    QByteArray ReadStr(qint64 count) override
    {
        // Gives at most what is waiting: asked for 10 with 4 there, it returns 4. A negative count
        // is clamped to 0 and reads nothing.
        const QByteArray bytes = waiting.left(qMax<qint64>(0, count));
        waiting.remove(0, bytes.size());
        if (onRead)
            onRead(bytes);
        return bytes;
    }
    void Write(const QByteArray &bytes) override
    {
        // The refusal comes before the hook, so a refused command neither empties the received
        // bytes nor counts as an exchange.
        refuseIfNeeded();
        if (onWrite)
            onWrite(bytes);
    }
    // Payload bytes do not pass through onWrite: sending them leaves the received bytes alone and
    // adds no exchange.
    void TransmitChar(char byte) override
    {
        refuseIfNeeded();
        transmitted.append(byte);
    }

    // The announced count is passed on as given, whether or not it matches the bytes. On a closed
    // port both the bytes and the signal are dropped.
    void arrive(const QByteArray &bytes, int announced)
    {
        if (!m_open)
            return;
        waiting.append(bytes);
        Q_EMIT RxChar(announced);
    }
    void vanish()
    {
        if (!m_open)
            return;
        // Closes first, so whoever handles the line error already finds the port disconnected.
        Close();
        Q_EMIT LineError(QStringLiteral("The device vanished"));
    }

private:
    // Called before every write; returns quietly when the write may go ahead. A vanished device
    // wins over a plain refusal: with both flags set the port closes, while a refusal alone leaves
    // it open.
    void refuseIfNeeded()
    {
        if (!m_open)
            throw korva::Error(QStringLiteral("The port is closed"));
        if (goneOnNextWrite) {
            Close();
            throw korva::Error(QStringLiteral("The device is gone"));
        }
        if (refuseWrites)
            throw korva::Error(QStringLiteral("Write refused"));
    }

    bool m_open = false;
    qint32 m_baud = 9600;
};

// Reads the program from front to back and never past its end: a missing byte reads as 0 and a
// block comes back short. Any byte string is therefore a playable program.
class Program
{
public:
    explicit Program(const QByteArray &bytes) : m_bytes(bytes) {}
    bool atEnd() const { return m_at >= m_bytes.size(); }
    quint8 byte() { return atEnd() ? 0 : quint8(m_bytes[m_at++]); }
    int word() { return byte() | (byte() << 8); }
    QByteArray take(qsizetype n)
    {
        const QByteArray bytes = m_bytes.mid(m_at, n);
        m_at += bytes.size();
        return bytes;
    }

private:
    QByteArray m_bytes;
    qsizetype m_at = 0;
};

// The order matters to randomModuleProgram: it draws operations from SendChannel through LoadMac
// and the rare steps from ClosePort up to StepCount. A new step belongs inside the range it should
// be drawn from, and StepCount stays last because it is the divisor that maps bytes to steps.
enum Step : quint8 {
    SendChannel, SendAux, SendSystem, LoadAll, SyncClock, SetNetwork, LoadNetwork, SetMac, LoadMac,
    Arrive, ArriveMiscounted, CountWithoutBytes, CloseWindow, ClosePort, OpenPort, Vanish, ToggleRefusal,
    GoneOnNextWrite, CancelWindow, StartSendAll, SendAllStep, StepCount
};

// Fills a fixed-size block from the program. If the program ends early, the rest keeps the zeros
// of the initialisation: with 5 bytes left, the first 5 elements are set and the others are 0.
template <typename Block>
Block blockFrom(Program &program)
{
    Block block{};
    const QByteArray bytes = program.take(qsizetype(block.size()));
    std::copy(bytes.cbegin(), bytes.cend(), block.begin());
    return block;
}

QByteArray bytesOf(const auto &block)
{
    return QByteArray(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
}

// The exact payload length for each operation that sends one. The 0 for the others makes any
// payload after them a fault while the port is still connected.
qsizetype payloadSize(Operation operation)
{
    switch (operation) {
    case Operation::ChannelSet: return 97;
    case Operation::SystemSet: return 36;
    case Operation::AuxSet: return 40;
    case Operation::ClockSet: return 13;
    default: return 0;
    }
}

} // namespace

QString runModuleExchanges(const QByteArray &bytes, ModuleExchangeCounts *counts)
{
    ModuleExchangeCounts local;
    ModuleExchangeCounts &count = counts ? *counts : local;
    Program program(bytes);

    ProgramPort port;
    ModuleSession session(port);
    session.setManualTiming(true);
    // A fixed clock keeps a run dependent on the program alone, so a finding can be replayed.
    session.setTimeSource([] { return QDateTime(QDate(2026, 12, 16), QTime(1, 2, 3)); });

    QByteArray received; // taken by the session inside a window since the last command
    port.onWrite = [&](const QByteArray &) {
        received.clear();
        ++count.exchanges;
    };
    // Bytes read while no window is open belong to no reply and are left out of the comparison at
    // the close.
    port.onRead = [&](const QByteArray &read) {
        if (session.isWindowOpen())
            received += read;
    };
    int messages = 0; // what the user is told in one step: messages, errors raised or reported, a lost line
    QObject::connect(&session, &ModuleSession::sendAllPortClosed, [&] { ++messages; });
    QObject::connect(&session, &ModuleSession::failed, [&](const QString &) { ++messages; });
    QObject::connect(&session, &ModuleSession::lineLost, [&](const QString &) { ++messages; });
    long long finished = 0;
    // An operation is asked for once its call returns; a call that raises
    // (its command was refused) asked for nothing. Each request ends once,
    // with what the window would say of it.
    long long asked = 0;
    const auto issue = [&](auto &&call) {
        korva::ModuleRequest *request = call();
        // Counted before the callback is attached, so finished could not overtake asked even if
        // the callback ran at once.
        ++asked;
        request->whenDone(&session, [&](const korva::OperationResult &result) {
            ++finished;
            if (!korva::resultMessage(result, {.sendAllRunning = session.sendAllRunning()}).isEmpty())
                ++messages;
        });
    };
    // For steps the user starts directly: a refused command counts as the one message of that
    // step, and asked stays as it was.
    const auto ask = [&](auto &&call) {
        try {
            issue(call);
        } catch (const korva::Error &) {
            ++messages;
        }
    };
    // Send-all asks for its records here; zeros do, cut to the size of the section. It goes
    // through issue and not ask, so an error leaves the callback and is not already counted as a
    // message here.
    session.setSectionStep([&](int position) {
        const korva::Section section = korva::sectionAt(position);
        const std::array<quint8, korva::kChannelRecordSize> zeros{};
        issue([&] { return korva::sendSectionRecord(session, section, std::span(zeros).first(korva::sectionOf(section).size)); });
    });

    try {
        session.open(); // the program starts connected; it may close and reopen
    } catch (const korva::Error &) {
    }

    QString fault;
    // Keeps the first fault only. Later checks in the same step may fail as a consequence of it
    // and must not replace it.
    const auto check = [&](bool ok, const QString &what) {
        if (!ok && fault.isEmpty())
            fault = what;
    };

    for (int steps = 0; !program.atEnd() && fault.isEmpty(); ++steps) {
        // Any byte selects a step. With 21 steps, byte 30 gives 30 % 21 = 9, which is Arrive.
        const auto step = Step(program.byte() % StepCount);
        // Copies taken before the step, against which the checks below decide whether it changed
        // loaded data.
        const korva::SettingsImage image = session.settingsImage();
        const korva::NetworkBlock network = session.networkBlock();
        const korva::MacBlock mac = session.macBlock();
        messages = 0;
        port.transmitted.clear();
        bool windowClosed = false;
        Operation closedOperation = Operation::LoadAll;
        QByteArray reply;

        switch (step) {
        case SendChannel: {
            const int channel = program.byte() % 4;
            const auto record = blockFrom<korva::ChannelRecord>(program);
            ask([&] { return session.sendChannel(channel, record); });
            break;
        }
        case SendAux: { const auto r = blockFrom<korva::AuxRecord>(program); ask([&] { return session.sendAux(r); }); break; }
        case SendSystem: { const auto r = blockFrom<korva::SystemRecord>(program); ask([&] { return session.sendSystem(r); }); break; }
        case LoadAll: ask([&] { return session.loadAll(); }); break;
        case SyncClock: ask([&] { return session.syncClock(); }); break;
        case SetNetwork: { const auto b = blockFrom<korva::NetworkBlock>(program); ask([&] { return session.setNetwork(b); }); break; }
        case LoadNetwork: ask([&] { return session.loadNetwork(); }); break;
        case SetMac: { const auto b = blockFrom<korva::MacBlock>(program); ask([&] { return session.setMac(b); }); break; }
        case LoadMac: ask([&] { return session.loadMac(); }); break;
        case Arrive:
        case ArriveMiscounted: {
            // Short replies, whole ones and longer ones; the count true or not.
            const quint8 size = program.byte();
            // Packs the interesting lengths into one byte: 0 to 199 stand for themselves, 200 to
            // 239 give 450 to 489, around the 464 bytes of a full image, and 240 to 255 give 464
            // to 584 in steps of 8. So 210 means 460 bytes, just short of an image, and 214 means
            // exactly 464.
            const int length = size < 200 ? size : size < 240 ? 450 + (size - 200) : 464 + (size - 240) * 8;
            const QByteArray arriving = program.take(length);
            // The true count is that of the bytes taken, which are fewer than length when the
            // program runs out. The false one is read as signed, so two 0xFF bytes announce -1.
            const int announced = step == Arrive ? int(arriving.size()) : int(qint16(program.word()));
            // An Arrive without bytes still announces 1.
            port.arrive(arriving, step == Arrive ? qMax(1, announced) : announced);
            break;
        }
        // Emitted directly rather than through arrive, so it reaches the session even while the
        // port is closed.
        case CountWithoutBytes: Q_EMIT port.RxChar(int(qint16(program.word()))); break;
        case CloseWindow:
            // With no window open, windowClosed stays false and the step is held to the stricter
            // checks for steps that close nothing.
            if (!session.isWindowOpen())
                break;
            windowClosed = true;
            // The operation and its reply are taken before the close, since the checks below need
            // them as they were while the window was open.
            closedOperation = session.pendingOperation();
            reply = session.replyBuffer();
            check(reply == received, QStringLiteral("the reply holds other bytes than were received in its window"));
            try {
                session.closeReplyWindow();
            } catch (const korva::Error &) {
                ++messages;
            }
            ++count.windows;
            break;
        case ClosePort: session.close(); break;
        case OpenPort:
            try {
                session.open();
            } catch (const korva::Error &) {
                ++messages;
            }
            break;
        case Vanish: port.vanish(); break;
        case ToggleRefusal: port.refuseWrites = !port.refuseWrites; break;
        case GoneOnNextWrite: port.goneOnNextWrite = true; break;
        case CancelWindow: session.cancelReplyWindow(); break;
        case StartSendAll:
            try {
                session.startSendAll();
            } catch (const korva::Error &) {
                ++messages;
            }
            break;
        case SendAllStep:
            try {
                session.sendAllStep();
            } catch (const korva::Error &) {
                ++messages;
            }
            break;
        case StepCount: break;
        }

        check(messages <= 1, QStringLiteral("step %1 (%2) told the user %3 things").arg(steps).arg(int(step)).arg(messages));
        check(finished <= asked, QStringLiteral("more operations finished than were asked for"));
        const QByteArray payload = port.transmitted;
        // Outside a close, a step may neither send a payload nor alter any of the three loaded
        // blocks. Only closes go on to the checks below.
        if (!windowClosed) {
            check(payload.isEmpty(), QStringLiteral("step %1 (%2) sent a payload outside a window's close").arg(steps).arg(int(step)));
            check(image == session.settingsImage() && network == session.networkBlock() && mac == session.macBlock(),
                  QStringLiteral("step %1 (%2) changed loaded data outside a window's close").arg(steps).arg(int(step)));
            continue;
        }
        if (!payload.isEmpty())
            ++count.payloads;
        check(!reply.isEmpty() || payload.isEmpty(), QStringLiteral("an empty window sent a payload"));
        // A payload cut short by a device that went away is all that got out.
        check(payload.isEmpty() || !port.Connected() || payload.size() == payloadSize(closedOperation),
              QStringLiteral("a payload of %1 bytes after operation %2").arg(payload.size()).arg(int(closedOperation)));
        check(network == session.networkBlock() || closedOperation == Operation::NetworkLoad,
              QStringLiteral("the network block changed at the close of operation %1").arg(int(closedOperation)));
        check(mac == session.macBlock() || closedOperation == Operation::MacLoad,
              QStringLiteral("the MAC block changed at the close of operation %1").arg(int(closedOperation)));
        // The reply's length decides: 463 bytes are a short load, 464 a full one, and of 470 the
        // last 6 must not show in the image.
        if (closedOperation == Operation::LoadAll && reply.size() >= qsizetype(korva::kImageSize)) {
            ++count.fullLoads;
            check(bytesOf(session.settingsImage()) == received.left(qsizetype(korva::kImageSize)),
                  QStringLiteral("a full load is not the first 464 bytes received"));
        } else {
            // This branch also takes the closes of all other operations, which must leave the
            // image alone too; only load-alls are counted as short.
            if (closedOperation == Operation::LoadAll)
                ++count.shortLoads;
            check(image == session.settingsImage(), QStringLiteral("a short load changed the image"));
        }
    }

    // A window still open when the program ends holds an unfinished request. Closing it lets that
    // request end, or the tally below would find one more asked for than finished.
    if (fault.isEmpty() && session.isWindowOpen()) {
        try {
            session.closeReplyWindow();
        } catch (const korva::Error &) {
            ++messages;
        }
    }
    check(finished == asked, QStringLiteral("%1 operations asked for, %2 finished").arg(asked).arg(finished));
    return fault;
}

// The same seed and step count give the same program. Each step is written with the operands the
// runner will take for it, so the bytes after them are read as the next step as intended.
QByteArray randomModuleProgram(quint32 seed, int steps)
{
    QRandomGenerator random(seed);
    const auto below = [&](int n) { return int(random.bounded(quint32(n))); };
    const auto randomBytes = [&](qsizetype n) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(random.bounded(256));
        return bytes;
    };
    QByteArray program;
    for (int s = 0; s < steps; ++s) {
        // Operations and arrivals most of the time, then closes; the rest now
        // and then.
        const int dice = below(100);
        // Out of 100: 30 operations, 32 arrivals, 26 closes, 6 port openings and 6 from the eight
        // steps starting at ClosePort. The separate share for OpenPort gets the session connected
        // again after a close or a vanished device; otherwise much of a long program would play
        // against a closed port.
        const auto step = Step(dice < 30 ? below(LoadMac + 1)
                               : dice < 62 ? (below(10) < 8 ? Arrive : below(2) ? ArriveMiscounted : CountWithoutBytes)
                               : dice < 88 ? CloseWindow
                               : dice < 94 ? OpenPort
                                           : ClosePort + below(StepCount - ClosePort));
        program.append(char(step));
        switch (step) {
        case SendChannel: program += char(below(4)) + randomBytes(qsizetype(korva::kChannelRecordSize)); break;
        case SendAux: program += randomBytes(qsizetype(korva::kAuxRecordSize)); break;
        case SendSystem: program += randomBytes(qsizetype(korva::kSystemRecordSize)); break;
        case SetNetwork: program += randomBytes(qsizetype(korva::kNetworkBlockSize)); break;
        case SetMac: program += randomBytes(qsizetype(korva::kMacBlockSize)); break;
        case Arrive:
        case ArriveMiscounted: {
            const auto size = quint8(random.bounded(256));
            // Must stay the same formula as in runModuleExchanges. If the two differed, leftover
            // reply bytes would be played as steps.
            const int length = size < 200 ? size : size < 240 ? 450 + (size - 200) : 464 + (size - 240) * 8;
            program += char(size) + randomBytes(length);
            // The two bytes of the false count come after the reply bytes, where the runner reads
            // them.
            if (step == ArriveMiscounted)
                program += randomBytes(2);
            break;
        }
        case CountWithoutBytes: program += randomBytes(2); break;
        default: break;
        }
    }
    return program;
}
