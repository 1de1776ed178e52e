#pragma once

#include "enable_timer.h"
#include "port.h"
#include "send_all_state.h"

#include <QObject>

#include <functional>

namespace korva {

// "Send" in the "All" group: writes the six sections one after the other by
// clicking their send buttons, one every 500 ms (Timer2, periodic): channels 1
// to 4 (positions 0..3), AUX (4), system (5). Each click runs the section's own
// handler, which packs the section and issues its command with its own reply
// window. While the run lasts the sections' " Send OK " is held back; a reply
// window that closes empty stops the run one section later.
//
// A click that cannot complete ends the run at once with one message instead
// of being repeated every 500 ms: a port found closed before the click ends the
// run and shows " Com Port Not Connect "; a click that raises korva::Error ends
// the run and lets the error through. So the owner connects timer2().timeout
// to Timer2Timer through its error display, like its button handlers.
class SendAllSequencer : public QObject
{
    Q_OBJECT
public:
    // Runs the click handler of the send button at position 0..5, as a user's
    // click would (the owner's control table, entries 960..965). It must let
    // korva::Error through.
    using ClickSection = std::function<void(int position)>;

    static constexpr int kStepMs = 500;
    static constexpr qint32 kLastPosition = 5;

    SendAllSequencer(const Port &port, ClickSection click, QObject *parent = nullptr);

    // Start (or restart from channel 1) a run; with the port closed only
    // " Com Port Not Connect ". A restart keeps Timer2's rhythm.
    void Button_All_SendClick();
    // One step: click the section at SendAllIndex, end the run after the last
    // section or once a window closed empty, then advance SendAllIndex.
    void Timer2Timer();

    SendAllState &state() { return m_state; }
    const SendAllState &state() const { return m_state; }
    EnableTimer &timer2() { return m_timer2; }
    const EnableTimer &timer2() const { return m_timer2; }

signals:
    void message(const QString &text);

private:
    void endRun();

    const Port &m_port;
    ClickSection m_click;
    SendAllState m_state;
    EnableTimer m_timer2;
};

} // namespace korva
