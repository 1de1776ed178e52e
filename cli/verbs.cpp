/*
 * Holds the table that ties each verb's name and help texts to the function that runs it, and
 * hands it out as a read-only view.
 */
#include "verbs.h"

namespace korva::cli {

std::span<const Verb> verbs()
{
    // Static, because the returned span only points at the array: a plain local would be gone when
    // the caller reads it.
    static constexpr Verb kVerbs[] = {
        {"read", "read PORT [-o FILE]", "Read every setting of the module into a settings file.", runRead},
        {"write", "write PORT FILE", "Write a settings file's sections to the module, then read it back.", runWrite},
        {"diff", "diff PORT|FILE FILE", "Show the settings that differ between a module or file and a file.", runDiff},
        {"clock", "clock PORT", "Set the module's clock from this computer's clock.", runClock},
        {"ip", "ip PORT [A.B.C.D]", "Read the module's IP address, or set it and read it back.", runIp},
        {"mac", "mac PORT [XX:XX:XX:XX:XX:XX]", "Read the module's MAC address, or set it and read it back.", runMac},
        {"clone", "clone FILE PORT...", "Write one settings file to many modules at once, each keeping its identity.",
         runClone},
        {"plan", "plan LIST", "Show what apply would change on every module of a plant list; write nothing.", runPlan},
        {"apply", "apply LIST", "Give every module of a plant list its settings and identity, writing only what differs.",
         runApply},
        {"restore", "restore PORT [BACKUP]", "Write a module's newest as-found backup (or BACKUP) back to it.",
         runRestore},
    };
    // The span takes its length from the array, so a new verb needs a row here and its function
    // declared in the header, with no count to adjust.
    return kVerbs;
}

} // namespace korva::cli
