#pragma once

#include "fault_options.h"

#include <QString>

#include <vector>

namespace korva {

// The fault options as the simulator's command line names them: each one is
// an option of its own (--silent, --vanish-at 3) applying to every module, or
// part of a targeted fault (--fault 2:silent, --fault 3:vanish-at=3) applying
// to one module of a rack.
struct FaultArgument {
    const char *name;
    const char *valueName; // nullptr: a flag
    const char *description;
};
const std::vector<FaultArgument> &faultArguments();

// Sets the named fault in options. False, with the reason in error, when the
// name is unknown or the value does not fit it.
bool applyFaultArgument(FaultOptions &options, const QString &name, const QString &value, QString &error);

// A targeted fault: "K:name" or "K:name=value", K from 1 to moduleCount.
struct TargetedFault {
    int module = 0;
    QString name;
    QString value;
};
bool parseTargetedFault(const QString &text, int moduleCount, TargetedFault &fault, QString &error);

} // namespace korva
