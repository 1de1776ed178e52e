#pragma once

#include "module_job.h"
#include "plant_modules.h"
#include "report_html.h"
#include "run_jobs.h"

#include <QCommandLineOption>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace korva::cli {

// What plan and apply share once the modules have been run.

// The progress a run shows: none for --json, one live line per module on a
// terminal, plain lines otherwise.
Progress plantProgress(bool json);

// The module as found, when its read came.
std::optional<ValuePanel> asFoundPanel(const JobResult &result);
// What the module holds after the run: as found when nothing was written, as
// read back after a verified write; none when a write failed (not known).
std::optional<ValuePanel> asLeftPanel(const JobResult &result);
// Whether that is known, without making the panel.
bool asLeftKnown(const JobResult &result);

// "CH1 Point Name: Pump -> Pump DE" ((empty) for an empty value).
QString changeLine(const SettingDifference &difference);
// {line, control, place, caption, module, list}, one object per difference.
QJsonArray changesJson(const QList<SettingDifference> &differences);

// "korva410-cli VERB: " and the list's problem; the list is refused whole.
QString listRefusal(const QString &verb, const QString &problem);

// --report DIR of plan and apply.
QCommandLineOption reportOption();

// The modules of the list at listPath with every row's settings file read
// (loadPlantModules), after a check that reportFolder, when given, can take
// the report; none, with the refusal told, when either is unusable.
std::optional<QList<PlantModule>> loadPlantRun(const QString &verb, const QString &listPath,
                                               const std::optional<QString> &reportFolder);

// Writes the report of a run and says where; raises nothing: a report that
// cannot be written is an error line and makes the run fail.
bool writeRunReport(const QString &verb, const QString &folder, const QList<ReportEntry> &entries,
                    const ReportRun &run);

} // namespace korva::cli
