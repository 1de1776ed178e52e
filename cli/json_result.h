#pragma once

#include "module_job.h"

#include "field_values.h"

#include <QJsonArray>
#include <QJsonObject>

namespace korva::cli {

// The machine-readable results of --json.

// One module's run: port, serial number, result ("ok" or "failed"), error,
// seconds, backup, differences.
QJsonObject moduleJson(const JobResult &result);
// read: the module's run and its settings, an object keyed by the settings'
// field keys ("ch2.alarm_delay"), each with its caption and its typed value:
// a number, a text, a flag, or a chosen item as its index and shown text.
QJsonObject readJson(const JobResult &result, const ValuePanel &panel);

// A setting's value as JSON: a number (its text when it is none), a text, a
// flag, or {"item": index, "text": shown text}.
QJsonValue typedValue(const FieldValue &value);

} // namespace korva::cli
