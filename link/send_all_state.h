#pragma once

#include <QtGlobal>

namespace korva {

// The state of a send-all run. The sequencer owns it and drives the run; the
// command protocol reads SendAllRunning (a section's " Send OK " is held back
// while a run lasts) and sets SendAllAbort (a reply window closed empty).
struct SendAllState {
    qint32 SendAllIndex = 0;   // position 0..5 of the next section to click
    qint32 SendAllAbort = 0;   // 1 once a reply window closed empty; cleared by a start
    quint8 SendAllRunning = 0; // 1 while a run lasts
};

} // namespace korva
