#pragma once

#include <QtGlobal>

namespace korva {

// The module's operations, by the code the session keeps while an
// operation's reply window is open.
enum class Operation : qint32 {
    ChannelSet = 0,
    SystemSet = 1,
    AuxSet = 2,
    LoadAll = 3,
    ClockSet = 4,
    NetworkSet = 20,
    NetworkLoad = 21,
    MacSet = 22,
    MacLoad = 23,
};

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
