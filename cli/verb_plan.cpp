// plan LIST: what apply would change on every module of a plant list,
// without writing anything.
#include "console.h"
#include "json_result.h"
#include "plant_modules.h"
#include "plant_results.h"
#include "report_html.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"

#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace korva::cli {

namespace {

// plan's exit statuses, as configuration tools give them.
enum PlanStatus { NothingToChange = 0, PlanFailed = 1, ChangesPending = 2 };

// What is known of one module. Both panels stay empty when the module could not be read, and
// changes is then empty too, so a failure must be told from "no change" by the job's result and
// not by this list.
struct Planned {
    std::optional<ValuePanel> asFound;
    std::optional<ValuePanel> target;
    QList<SettingDifference> changes;
};

} // namespace

// Works in three steps: load the whole list, read all modules at once with a plan that writes
// nothing, then work out each module's target and differences from what was read. Text or JSON and
// the optional report are built in the same loop, so they agree on the outcome.
int runPlan(const QStringList &arguments)
{
    VerbParser verb("plan", QStringLiteral(
        "Reads every module of the plant list LIST at once and says, per module, which sections and which\n"
        "settings \"apply\" would change: the channel or group, the setting as the window names it, the\n"
        "module's value and the list's value. A setting counts as the window's Compare counts it (a\n"
        "number as the module stores it). The serial number, slave number, IP and MAC address come from\n"
        "the row where it names them, and stay the module's own where it leaves them empty. Nothing is\n"
        "written. A row of LIST that does not parse stops everything before any port opens.\n\n"
        "LIST is a CSV file with a header row: port and file (required), serial, slave, ip, mac, tag.\n\n"
        "Exit status: 0 nothing to change, 2 changes pending, 1 an error (a module that failed, or a\n"
        "list that was refused)."));
    verb.addPositional(QStringLiteral("LIST"), QStringLiteral("The plant list (.csv)."));
    const QCommandLineOption json = jsonOption();
    const QCommandLineOption report = reportOption();
    verb.addOption(json);
    verb.addOption(report);
    // A usage error arrives as 2, which here would mean ChangesPending, so every status but 0 is
    // turned into PlanFailed.
    if (const auto status = verb.parse(arguments, 1, 1))
        return *status == 0 ? NothingToChange : PlanFailed;

    const QString listPath = verb.positional().at(0);
    // The report path is passed along only when --report was given; an empty optional says that no
    // report is wanted.
    const std::optional<QList<PlantModule>> loaded =
        loadPlantRun(QStringLiteral("plan"), listPath,
                     verb.parser().isSet(report) ? std::optional(verb.parser().value(report)) : std::nullopt);
    if (!loaded)
        return PlanFailed;
    const QList<PlantModule> &modules = *loaded;

    // The start time must be taken before runJobs, because each report entry adds its module's
    // elapsed time to it.
    const ReportRun run{ReportKind::Plan, QFileInfo(listPath).absoluteFilePath(), QDateTime::currentDateTime(),
                        QCoreApplication::applicationVersion(), currentUser()};
    // The ports go in list order, and the loop below pairs results with modules by index. Leaving
    // a module out here would attach results to the wrong rows.
    QStringList ports;
    for (const PlantModule &module : std::as_const(modules))
        ports += module.row.port;
    const bool asJson = verb.parser().isSet(json);
    // The plan itself is the output: progress only on a terminal.
    const std::vector<JobResult> results =
        runJobs(ports, JobPlan{}, terminalColumns() > 0 && !asJson ? Progress::Live : Progress::Quiet);

    int pending = 0;
    int failed = 0;
    QJsonArray modulesJson;
    QList<ReportEntry> entries;
    // The blank line sets the plan apart from the live display, so it is printed under the same
    // condition that chose Progress::Live.
    if (!asJson && terminalColumns() > 0)
        out(QString());
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const PlantModule &module = modules.at(i);
        const JobResult &result = results.at(std::size_t(i));
        Planned planned;
        planned.asFound = asFoundPanel(result);
        // The target is built on the as-found panel, since what a row leaves empty stays the
        // module's own; without that panel there is nothing to build on or compare with.
        if (result.ok && planned.asFound) {
            planned.target = plantTarget(module, *planned.asFound);
            planned.changes = plantDifferences(*planned.asFound, *planned.target);
        }
        const QStringList parts = partNames(partsHolding(planned.changes));
        QString outcome;
        if (!result.ok) {
            ++failed;
            QString error = result.error;
            // An error that begins with the port has that prefix cut off: for port "COM3", "COM3:
            // no answer" becomes "no answer". The 2 covers the colon and the space.
            if (error.startsWith(result.port + QLatin1String(": ")))
                error = error.mid(result.port.size() + 2);
            outcome = QStringLiteral("failed: ") + error;
        } else if (planned.changes.isEmpty()) {
            outcome = QStringLiteral("nothing to change");
        } else {
            ++pending;
            // The number counts settings, while the names after it are the parts that hold them,
            // so five changes in one section name that section once.
            outcome = QStringLiteral("%1 setting(s) would change in %2")
                          .arg(planned.changes.size()).arg(parts.join(QLatin1String(", ")));
        }
        if (asJson) {
            QJsonObject object = moduleJson(result);
            object.insert(QStringLiteral("tag"), module.row.tag);
            object.insert(QStringLiteral("file"), QDir::toNativeSeparators(module.row.file));
            // A failed module gets no "changes", "sections" or "settings" key, so a reader can
            // tell "not known" from "changes": false.
            if (result.ok) {
                object.insert(QStringLiteral("changes"), !planned.changes.isEmpty());
                object.insert(QStringLiteral("sections"), QJsonArray::fromStringList(parts));
                object.insert(QStringLiteral("settings"), changesJson(planned.changes));
            }
            modulesJson.append(object);
        } else {
            QString serial;
            if (!result.serial.isEmpty())
                serial = QStringLiteral(", serial number ") + result.serial;
            out(QStringLiteral("%1%2: %3").arg(moduleName(module.row), serial, outcome));
            for (const SettingDifference &difference : std::as_const(planned.changes))
                out(QStringLiteral("  ") + changeLine(difference));
        }
        // The panels go into the entry as they are, empty for a module that was not read. The time
        // is the common start plus this module's elapsed time, so modules read side by side get
        // their own times.
        entries.append(ReportEntry{module.row, result.serial, run.started.addMSecs(result.elapsedMs), result.ok, outcome,
                                   QStringLiteral("nothing was written (plan)"), planned.asFound, planned.target, {}, {}});
    }
    if (asJson) {
        outBytes(QJsonDocument(QJsonObject{{QStringLiteral("list"), QDir::toNativeSeparators(listPath)},
                                           {QStringLiteral("modules"), modulesJson},
                                           {QStringLiteral("pending"), pending},
                                           {QStringLiteral("failed"), failed}})
                     .toJson());
    } else {
        // Each module is counted as pending, failed or neither, so the middle number is what
        // remains: with 10 modules, 3 pending and 1 failed, 6 have nothing to change.
        out(QStringLiteral("%1 module(s): %2 with changes pending, %3 with nothing to change, %4 failed; nothing was "
                           "written")
                .arg(modules.size()).arg(pending).arg(modules.size() - pending - failed).arg(failed));
    }
    // The report is written after the plan is printed, so a report that cannot be written costs
    // only the exit status, which is then 1 even if changes are pending.
    if (verb.parser().isSet(report) && !writeRunReport(QStringLiteral("plan"), verb.parser().value(report), entries, run))
        return PlanFailed;
    // A failure outranks pending changes: with one module failed and three to change the status is
    // 1, because the plan is not complete.
    return failed > 0 ? PlanFailed : pending > 0 ? ChangesPending : NothingToChange;
}

} // namespace korva::cli
