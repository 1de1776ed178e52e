#include "send_all_sequencer.h"

namespace korva {

SendAllSequencer::SendAllSequencer(const Port &port, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_timer(kStepMs, /*singleShot=*/false, this)
{
}

void SendAllSequencer::start()
{
    if (!m_port.Connected()) {
        Q_EMIT portClosed();
        return;
    }
    m_state.SendAllIndex = 0;
    m_state.SendAllAbort = 0;
    m_timer.setEnabled(true);
    m_state.SendAllRunning = 1;
}

void SendAllSequencer::windowClosedEmpty() { m_state.SendAllAbort = 1; }

void SendAllSequencer::stop() { endRun(false); }

void SendAllSequencer::endRun(bool completed)
{
    m_timer.setEnabled(false);
    // Without a run nothing is emitted, so stop may be called at any time.
    if (!isRunning())
        return;
    m_state.SendAllRunning = 0;
    Q_EMIT finished(completed);
}

void SendAllSequencer::step()
{
    // A tick with no run in progress (a caller's own, or one that came
    // after the run ended) sends nothing: the positions end at the last one.
    if (!isRunning())
        return;
    if (!m_port.Connected()) {
        m_timer.setEnabled(false);
        m_state.SendAllRunning = 0;
        Q_EMIT portClosed();
        Q_EMIT finished(false);
        return;
    }
    try {
        if (m_send)
            m_send(m_state.SendAllIndex);
    } catch (...) {
        endRun(false);
        throw;
    }
    if (m_state.SendAllAbort == 1)
        endRun(false);
    else if (m_state.SendAllIndex >= kLastPosition)
        endRun(true);
    ++m_state.SendAllIndex;
}

} // namespace korva

#include "moc_send_all_sequencer.cpp"
