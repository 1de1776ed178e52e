/*
 * Maps operations and their outcomes to fixed English words through two plain switches, returning
 * string literals that stay valid throughout and must not be freed.
 */
#include "operation.h"

namespace korva {

const char *operationName(Operation operation)
{
    switch (operation) {
    case Operation::ChannelSet: return "channel set";
    case Operation::SystemSet: return "system set";
    case Operation::AuxSet: return "AUX set";
    case Operation::LoadAll: return "load all";
    case Operation::ClockSet: return "clock set";
    case Operation::NetworkSet: return "network set";
    case Operation::NetworkLoad: return "network read";
    case Operation::MacSet: return "MAC set";
    case Operation::MacLoad: return "MAC read";
    }
    // Reached by a value without a case above; as there is no default, compilers can warn when a
    // new enumerator lacks a name.
    return "unknown";
}

const char *outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done: return "done";
    case Outcome::NotReady: return "not ready";
    case Outcome::ShortReply: return "short reply";
    case Outcome::PortClosed: return "port closed";
    case Outcome::Failed: return "failed";
    case Outcome::Replaced: return "replaced";
    case Outcome::Cancelled: return "cancelled";
    }
    return "unknown";
}

} // namespace korva
