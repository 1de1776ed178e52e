#pragma once

#include "module_request.h"

#include <QString>
#include <QtGlobal>

namespace korva {

// The tool's own messages to the user, blanks included, exactly as shown.
inline QString msgComPortNotConnect() { return QStringLiteral(" Com Port Not Connect "); }
inline QString msgSendOk() { return QStringLiteral(" Send OK "); }
inline QString msgLoadOk() { return QStringLiteral(" Load OK "); }
inline QString msgNotReady() { return QStringLiteral(" Not Ready "); }

// A load-all answer too short to fill the settings image: nothing was taken.
QString msgIncompleteAnswer(qsizetype received, qsizetype expected);

// What else goes on when an operation ends, which may hold its message back.
struct ResultContext {
    // A send of all sections lasts: its sections (and a clock set between
    // them) say nothing; the run speaks for itself.
    bool sendAllRunning = false;
    // The section sent is read back next, which says " Send OK " or names
    // what the module does not hold.
    bool readBackFollows = false;
    // A read the window makes of its own accord: its " Load OK " is not said.
    bool ownRead = false;
};

// What the user is told when an operation ends; empty: nothing. Every
// message of an operation is decided here.
QString resultMessage(const OperationResult &result, ResultContext context = {});

} // namespace korva
