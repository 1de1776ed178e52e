/*
 * Imitates a serial port in memory. A Write is logged, matched against the script and answered
 * from a timer, whose callback puts the reply in the incoming buffer and announces it, or holds it
 * back until CollectArrived. Close empties the buffer and changes the session number, which voids
 * replies still under way.
 */
#include "fake_port.h"

#include "error.h"

#include <QTimer>

#include <utility>

FakePort::FakePort(QObject *parent) : korva::Port(parent) {}

void FakePort::answer(const QByteArray &prefix, const QByteArray &reply, int delayMs)
{
    // Keeps each prefix unique among the standing answers, so the longest match cannot tie.
    m_standing.removeIf([&](const Answer &a) { return a.prefix == prefix; });
    m_standing.append({prefix, reply, delayMs});
}

void FakePort::answerOnce(const QByteArray &prefix, const QByteArray &reply, int delayMs)
{
    m_once.append({prefix, reply, delayMs});
}

void FakePort::clearScript()
{
    m_once.clear();
    m_standing.clear();
}

void FakePort::Open()
{
    if (m_open)
        return;
    if (failOpen)
        throw korva::Error(QStringLiteral("FakePort: cannot open the port"));
    m_open = true;
    Q_EMIT ConnectedChanged(true);
}

void FakePort::Close()
{
    if (!m_open)
        return;
    m_open = false;
    m_incoming.clear();
    m_unreported = 0;
    // A reply scheduled earlier carries the old number and is dropped, even if the port is open
    // again when its timer fires.
    ++m_session;
    Q_EMIT ConnectedChanged(false);
}

QByteArray FakePort::ReadStr(qint64 count)
{
    const QByteArray bytes = m_incoming.left(count);
    m_incoming.remove(0, bytes.size());
    return bytes;
}

void FakePort::Write(const QByteArray &bytes)
{
    if (!m_open)
        throw korva::Error(QStringLiteral("FakePort: write on a closed port"));
    if (failWrite)
        fail(QStringLiteral("FakePort: write failed"));
    calls.append({PortCall::Write, bytes});
    schedule(bytes);
}

void FakePort::TransmitChar(char byte)
{
    if (!m_open)
        throw korva::Error(QStringLiteral("FakePort: transmit on a closed port"));
    // A limit of 2 lets two calls through and fails the third; a negative limit is not counted
    // down.
    if (transmitLimit == 0)
        fail(QStringLiteral("FakePort: transmit refused"));
    if (transmitLimit > 0)
        --transmitLimit;
    calls.append({PortCall::Transmit, QByteArray(1, byte)});
}

void FakePort::fail(const QString &what)
{
    // Closing first means that ConnectedChanged(false) is emitted before the caller gets the
    // exception.
    if (failureClosesPort)
        Close();
    throw korva::Error(what);
}

void FakePort::vanish()
{
    if (!m_open)
        return;
    Close();
    Q_EMIT LineError(QStringLiteral("FakePort: the device is gone"));
}

void FakePort::Flush()
{
    if (!m_open)
        throw korva::Error(QStringLiteral("FakePort: flush on a closed port"));
    if (failFlush)
        fail(QStringLiteral("FakePort: flush refused"));
    calls.append(flushed());
}

std::optional<FakePort::Answer> FakePort::takeAnswer(const QByteArray &written)
{
    for (qsizetype i = 0; i < m_once.size(); ++i)
        if (written.startsWith(m_once.at(i).prefix))
            return m_once.takeAt(i);
    // With standing prefixes 02 and 02 10, a write of 02 10 33 takes the second.
    const Answer *best = nullptr;
    for (const Answer &a : std::as_const(m_standing))
        if (written.startsWith(a.prefix) && (!best || a.prefix.size() > best->prefix.size()))
            best = &a;
    if (best)
        return *best;
    return std::nullopt;
}

void FakePort::schedule(const QByteArray &written)
{
    // The answer is taken before its reply is checked, so an empty one-shot answer is used up too.
    const std::optional<Answer> answer = takeAnswer(written);
    if (!answer || answer->reply.isEmpty())
        return;
    ++m_inFlight;
    // Even with no delay the reply comes from the event loop, not from inside Write.
    QTimer::singleShot(answer->delayMs, this, [this, reply = answer->reply, session = m_session] {
        // Counted down for voided replies as well, or a wait for zero would time out after a
        // Close.
        --m_inFlight;
        if (session == m_session)
            deliver(reply);
    });
}

void FakePort::deliver(const QByteArray &bytes)
{
    if (!m_open)
        return;
    if (unreported) {
        m_incoming.append(bytes);
        m_unreported += bytes.size();
        return;
    }
    const qsizetype step = chunkSize > 0 ? chunkSize : bytes.size();
    // With a chunkSize of 4, ten bytes arrive as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        const QByteArray piece = bytes.mid(at, step);
        m_incoming.append(piece);
        Q_EMIT RxChar(int(piece.size()));
    }
}


void FakePort::CollectArrived()
{
    // The count is cleared before the signal, so a slot that calls CollectArrived again does not
    // report the same bytes twice.
    if (const qsizetype waiting = std::exchange(m_unreported, 0); waiting > 0 && m_open)
        Q_EMIT RxChar(int(waiting));
}

#include "moc_fake_port.cpp"
