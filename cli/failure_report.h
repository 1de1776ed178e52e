#pragma once

#include "module_job.h"

#include <QString>

#include <vector>

namespace korva::cli {

// What a failed run left in the module, after its error: the parts written,
// the parts not written, a part the module may hold part of, where the as-found
// backup is and the command that puts it back, e.g.
// "; written: CH1; not written: CH2, CH3, CH4, AUX, SYSTEM; as found kept in
// /b/21070415_....dat; to put it back: korva410-cli write /dev/ttyUSB0 /b/21070415_....dat".
// Empty for a run that succeeded or was to write nothing.
QString failureDetails(const JobResult &result);

// A module's result in a run's table: "ok", or "failed: " with the error
// (without its port, which the table shows) and failureDetails().
QString resultText(const JobResult &result);

// One line on standard error for each module of a run that failed:
// "korva410-cli VERB: " with its error (which names the port) and
// failureDetails(), so that a script that keeps only standard error learns
// why from it alone. (With --json the JSON is the one place for them.)
void reportFailures(const QString &verb, const std::vector<JobResult> &results);

// The command that writes the as-found backup back to the module.
QString restoreCommand(const JobResult &result);

} // namespace korva::cli
