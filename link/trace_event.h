#pragma once

#include "operation.h"

#include <QByteArray>
#include <QDateTime>

namespace korva {

// One entry of the session's trace: what crossed the line, or how a reply
// window closed.
struct TraceEvent {
    enum class Kind {
        Command,      // host to module: a command or frame, written at issue
        Payload,      // host to module: a set's payload, at the close of its window
        Reply,        // module to host, inside a reply window
        Stray,        // module to host while no window was open: dropped
        WindowClosed, // a reply window closed; bytes holds the reply it gathered
        LineLost,     // the line failed under an open port
    };

    Kind kind = Kind::Command;
    QDateTime time;       // wall-clock time of the event
    qint64 elapsedNs = 0; // monotonic, from the session's start
    QByteArray bytes;
    Operation operation = Operation::LoadAll; // the operation it belongs to
    Outcome outcome = Outcome::Done;          // WindowClosed only
    QString text;                             // LineLost: the line's error
};

} // namespace korva
