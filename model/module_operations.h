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

} // namespace korva
