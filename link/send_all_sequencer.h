#pragma once

#include "enable_timer.h"
#include "port.h"

#include <QObject>

#include <functional>

namespace korva {

// "Send" of all sections: writes the six sections one after the other, one
// every 500 ms (a periodic timer): channels 1 to 4 (positions 0..3), AUX (4),
// system (5). Each step asks its owner to send the section at SendAllIndex,
// which packs the section and issues its command with its own reply window.
// A reply window that closes empty (windowClosedEmpty) ends the run one
// section later.
//
// A step that cannot complete ends the run at once instead of being repeated
// every 500 ms: a port found closed before the step ends the run and reports
// portClosed() once; a step that raises korva::Error ends the run and lets
// the error through.
class SendAllSequencer : public QObject
{
    Q_OBJECT
public:
    // Sends the section at position 0..5. It must let korva::Error through.
    using SendSection = std::function<void(int position)>;

    static constexpr int kStepMs = 500;
    static constexpr qint32 kLastPosition = 5;

    // The run's state, under the names the window's handlers use.
    struct State {
        qint32 SendAllIndex = 0;   // position 0..5 of the next section to send
        qint32 SendAllAbort = 0;   // 1 once a reply window closed empty; cleared by a start
        quint8 SendAllRunning = 0; // 1 while a run lasts
    };

    explicit SendAllSequencer(const Port &port, QObject *parent = nullptr);

    void setSendSection(SendSection send) { m_send = std::move(send); }

    // Start (or restart from channel 1) a run; with the port closed only
    // portClosed(). A restart keeps the timer's rhythm.
    void start();
    // One step of a run: send the section at SendAllIndex, end the run after
    // the last section or once a window closed empty, then advance
    // SendAllIndex. With no run in progress, nothing.
    void step();
    // A reply window closed empty.
    void windowClosedEmpty();
    // Ends a run at once, without a message (the line is gone).
    void stop();

    bool isRunning() const { return m_state.SendAllRunning != 0; }
    const State &state() const { return m_state; }
    EnableTimer &timer() { return m_timer; }
    const EnableTimer &timer() const { return m_timer; }

Q_SIGNALS:
    // The port was found closed: at a start (no run began) or at a step
    // (the run has ended by now).
    void portClosed();
    // The run ended: completed after the last section, or not.
    void finished(bool completed);

private:
    void endRun(bool completed);

    const Port &m_port;
    SendSection m_send;
    State m_state;
    EnableTimer m_timer;
};

} // namespace korva
