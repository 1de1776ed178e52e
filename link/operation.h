#pragma once

#include "module_operations.h"

#include <QtGlobal>

namespace korva {

// How an operation ended.
enum class Outcome {
    Done,       // the module answered; a set's payload went out, a load's data was taken
    NotReady,   // the reply window closed empty
    ShortReply, // a load's answer was too short to take; nothing changed
    PortClosed, // the port was closed when the operation was asked for
    Failed,     // the line failed or refused a write while the operation ran
    Replaced,   // a newer command was issued while its window was open
    Cancelled,  // the port was closed while its window was open
};

// "load all", "channel set", ...: the operation in a person's words.
const char *operationName(Operation operation);
const char *outcomeName(Outcome outcome);

} // namespace korva
