#include "send_all_sequencer.h"

#include "protocol_messages.h"

namespace korva {

SendAllSequencer::SendAllSequencer(const Port &port, ClickSection click, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_click(std::move(click))
    , m_timer2(kStepMs, /*singleShot=*/false, this)
{
}

void SendAllSequencer::Button_All_SendClick()
{
    if (!m_port.Connected()) {
        emit message(msgComPortNotConnect());
        return;
    }
    m_state.SendAllIndex = 0;
    m_state.SendAllAbort = 0;
    m_timer2.setEnabled(true);
    m_state.SendAllRunning = 1;
}

void SendAllSequencer::endRun()
{
    m_timer2.setEnabled(false);
    m_state.SendAllRunning = 0;
}

void SendAllSequencer::Timer2Timer()
{
    if (!m_port.Connected()) {
        endRun();
        emit message(msgComPortNotConnect());
        return;
    }
    try {
        m_click(m_state.SendAllIndex);
    } catch (...) {
        endRun();
        throw;
    }
    if (m_state.SendAllIndex >= kLastPosition)
        endRun();
    if (m_state.SendAllAbort == 1)
        endRun();
    ++m_state.SendAllIndex;
}

} // namespace korva
