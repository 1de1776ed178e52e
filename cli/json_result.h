#pragma once

#include "module_job.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korva::cli {

// The machine-readable results of --json.

// One module's run: port, serial number, result ("ok" or "failed"), error,
// seconds, backup, differences.
QJsonObject moduleJson(const JobResult &result);
// read: the module's run and its settings, one object per file line with the
// line, the control, the caption and the value as the file holds it.
QJsonObject readJson(const JobResult &result, const ValuePanel &panel);

} // namespace korva::cli
