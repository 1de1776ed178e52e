// apply LIST: every module of a plant list given its row, changing only what
// differs.
#include "console.h"
#include "exit_status.h"
#include "failure_report.h"
#include "json_result.h"
#include "plant_modules.h"
#include "plant_results.h"
#include "report_html.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"

#include "as_found_backup.h"
#include "error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace korva::cli {

namespace {

// A module that was not read gets a dash, because "no" would claim that it had been looked at and
// left alone.
QString changedText(const JobResult &result)
{
    if (!result.readAsFound)
        return QStringLiteral("-");
    return result.wroteAnything() ? QStringLiteral("yes") : QStringLiteral("no");
}

// One row per module, the result last and unpadded.
void printResults(const std::vector<QStringList> &rows)
{
    const QStringList header{QStringLiteral("port"), QStringLiteral("tag"), QStringLiteral("serial number"),
                             QStringLiteral("changed"), QStringLiteral("written"), QStringLiteral("time"),
                             QStringLiteral("result")};
    printTable(header, rows);
}

// The tests go from the run that got least far to the one that got furthest, and each relies on
// those before it. Past the second test something was written, so a failure from there on is told
// apart only by whether the read-back left differences.
QString verificationText(const JobResult &result)
{
    if (!result.readAsFound)
        return QStringLiteral("the module was not read");
    // A run that failed before its first write must not claim that the module already held its
    // settings, so result.ok picks the wording.
    if (!result.wroteAnything())
        return result.ok ? QStringLiteral("nothing was written: the module already held its settings")
                         : QStringLiteral("nothing was written");
    if (result.ok)
        return QStringLiteral("verified: the module holds what was sent (read back)");
    if (!result.differences.isEmpty())
        return QStringLiteral("the module does not hold what was sent: ") + result.differences.join(QLatin1String("; "));
    return QStringLiteral("not verified: the run ended before the read-back");
}

} // namespace

// Goes through the list in stages: parse the options, load the list, report unusual values, build
// one plan per module, run the jobs together, then make one pass over the results that fills the
// JSON, the table rows and the report entries. The early returns all come before runJobs(), so a
// refused run has not created a single job.
int runApply(const QStringList &arguments)
{
    VerbParser verb("apply", QStringLiteral(
        "Gives every module of the plant list LIST its row, all modules at once: each module is read as\n"
        "found, and only the sections that differ from its row's settings file are written (the network\n"
        "block only when the row names an IP address that differs, the MAC block only when it names a\n"
        "MAC address that differs), at the window's rhythm, after its as-found backup has been kept. The\n"
        "row's serial number, slave number, IP and MAC address are given where it names them; an empty\n"
        "field keeps the module's own, byte for byte. Every module written is read back and compared.\n"
        "A module that already holds its row is not written to (and not backed up): running apply again\n"
        "writes nothing. A module that fails does not stop the others. A row of LIST that does not parse\n"
        "stops everything before any port opens. Values a module takes but a user rarely means are\n"
        "warnings (--strict refuses them). Ctrl-C or SIGTERM lets every module finish the section in\n"
        "flight.\n\n"
        "At the end a table gives each module's port, tag, serial number, whether it was changed, the\n"
        "parts written, the time and the result; a failed module's result says what was written, where\n"
        "its as-found backup is and how to put it back (korva410-cli restore PORT).\n\n"
        "Exit status: 0 when every module holds its row (changed and verified, or unchanged), 1 when\n"
        "any failed, 2 when nothing was tried, 128 + the signal's number when stopped by one."));
    verb.addPositional(QStringLiteral("LIST"), QStringLiteral("The plant list (.csv)."));
    const QCommandLineOption json = jsonOption();
    const QCommandLineOption report = reportOption();
    const QCommandLineOption backupDir = backupDirOption();
    const QCommandLineOption strict = strictOption();
    verb.addOption(strict);
    verb.addOption(json);
    verb.addOption(report);
    verb.addOption(backupDir);
    if (const auto status = verb.parse(arguments, 1, 1))
        return *status;

    const QString listPath = verb.positional().at(0);
    // The report path goes along only when --report was given; without it the argument is nullopt,
    // not an empty path.
    const std::optional<QList<PlantModule>> loaded =
        loadPlantRun(QStringLiteral("apply"), listPath,
                     verb.parser().isSet(report) ? std::optional(verb.parser().value(report)) : std::nullopt);
    if (!loaded)
        return Unusable;
    const QList<PlantModule> &modules = *loaded;
    // A status comes back when the findings are to stop the run, as --strict asks; otherwise the
    // run goes on with the values as they are.
    if (const auto status = verb.unusualValuesFound(plantUnusualValues(modules, QFileInfo(listPath).fileName()), verb.parser().isSet(strict)))
        return *status;
    const QString backups = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();

    // The start time is taken before the jobs run, because the report entries below derive each
    // module's finishing time from it.
    const ReportRun run{ReportKind::Apply, QFileInfo(listPath).absoluteFilePath(), QDateTime::currentDateTime(),
                        QCoreApplication::applicationVersion(), currentUser()};
    // Filled in step, so that plans[i] belongs to ports[i], as runJobs() requires.
    QStringList ports;
    std::vector<JobPlan> plans;
    for (const PlantModule &module : std::as_const(modules)) {
        ports += module.row.port;
        plans.push_back(applyPlan(module, backups));
    }
    const bool asJson = verb.parser().isSet(json);
    // Returns only when each job has finished, or has been stopped by a signal.
    const std::vector<JobResult> results = runJobs(ports, plans, plantProgress(asJson));

    const bool withReport = verb.parser().isSet(report);
    int changed = 0;
    int failed = 0;
    QJsonArray modulesJson;
    std::vector<QStringList> rows;
    QList<ReportEntry> entries;
    // runJobs() gives its results in the order of ports, which is the order of modules, so one
    // index serves both lists.
    for (qsizetype i = 0; i < modules.size(); ++i) {
        const PlantModule &module = modules.at(i);
        const JobResult &result = results.at(std::size_t(i));
        // A module not written to was left as found: nothing changed, and
        // its settings are shown only in the report.
        const bool wrote = result.wroteAnything();
        // Without --report, a module that was not written to gets no panel at all, since nothing
        // below would use it.
        const std::optional<ValuePanel> before = wrote || withReport ? asFoundPanel(result) : std::nullopt;
        // Only a written module needs its state worked out anew; for the others the as-found panel
        // serves as both before and after.
        const std::optional<ValuePanel> after = wrote ? asLeftPanel(result) : before;
        // Stays empty when either panel is missing, so an empty list alone does not prove that
        // nothing changed.
        const QList<SettingDifference> changes = wrote && before && after ? plantDifferences(*before, *after)
                                                                          : QList<SettingDifference>();
        // The two counts are independent: a module that was written to and then failed adds to
        // both.
        failed += result.ok ? 0 : 1;
        changed += result.wroteAnything() ? 1 : 0;
        // Parts written whole come first, then those written in part, so this is not the order in
        // which they were sent. An interrupted part is listed too, because the module may no
        // longer hold its old bytes there.
        const QStringList written = result.partsThat(PartWrite::Written) + result.partsThat(PartWrite::InPart);
        if (asJson) {
            QJsonObject object = moduleJson(result);
            object.insert(QStringLiteral("tag"), module.row.tag);
            object.insert(QStringLiteral("file"), QDir::toNativeSeparators(module.row.file));
            object.insert(QStringLiteral("changed"), result.wroteAnything());
            // The key is left out when the module's present state is not known; an empty list
            // there would read as "no setting changed".
            if (asLeftKnown(result))
                object.insert(QStringLiteral("settings"), changesJson(changes));
            modulesJson.append(object);
        }
        // Missing values show as a dash so that no cell is blank. The time has one decimal: 4230
        // ms gives "4.2 s".
        rows.push_back(QStringList{result.port, module.row.tag, result.serial.isEmpty() ? QStringLiteral("-") : result.serial,
                                   changedText(result),
                                   written.isEmpty() ? QStringLiteral("-") : written.join(QLatin1Char(',')),
                                   QStringLiteral("%1 s").arg(double(result.elapsedMs) / 1000.0, 0, 'f', 1),
                                   resultText(result)});
        // Failure is tested first, so a module that was written to but failed is never called
        // verified.
        const QString outcome = !result.ok ? resultText(result)
                                : result.wroteAnything()
                                    ? QStringLiteral("written and verified: %1").arg(written.join(QLatin1String(", ")))
                                    : QStringLiteral("nothing to change");
        // The finishing time is the common start plus the job's own duration: 10:00:00 and 4200 ms
        // give 10:00:04.2. This holds because runJobs() starts its jobs together.
        if (withReport)
            entries.append(ReportEntry{module.row, result.serial, run.started.addMSecs(result.elapsedMs), result.ok, outcome,
                                       verificationText(result), before, after, result.backupPath,
                                       moduleUnusualValues(module, QFileInfo(listPath).fileName())});
    }
    // Only failures that wrote nothing are taken off here, since those that wrote are already in
    // changed. With 10 modules, 4 written to (1 of them failed) and 2 failed before writing, this
    // gives 10 - 4 - 2 = 4. Failed is then 3, so the three counts add up to 11, not 10.
    const int unchanged = int(modules.size()) - changed - int(std::count_if(results.begin(), results.end(), [](const JobResult &r) {
                                                              return !r.ok && !r.wroteAnything();
                                                          }));
    // With --json this one document takes the place of the table, the count line and the
    // reportFailures() call below.
    if (asJson) {
        outBytes(QJsonDocument(QJsonObject{{QStringLiteral("list"), QDir::toNativeSeparators(listPath)},
                                           {QStringLiteral("modules"), modulesJson},
                                           {QStringLiteral("changed"), changed},
                                           {QStringLiteral("unchanged"), unchanged},
                                           {QStringLiteral("failed"), failed}})
                     .toJson());
    } else {
        // An empty line sets the table apart from the progress lines above it.
        out(QString());
        printResults(rows);
        out(QStringLiteral("%1 module(s): %2 changed, %3 unchanged, %4 failed%5")
                .arg(modules.size()).arg(changed).arg(unchanged).arg(failed)
                .arg(changed == 0 ? QStringLiteral("; nothing was written") : QString()));
    }
    if (!asJson)
        reportFailures(QStringLiteral("apply"), results);
    // A report that cannot be written makes the exit status a failure even when the modules are
    // all fine. This comes after the counts have been printed, so they speak of modules only;
    // std::max leaves a count that is already above zero alone.
    if (withReport && !writeRunReport(QStringLiteral("apply"), verb.parser().value(report), entries, run))
        failed = std::max(failed, 1);
    // Tells a run that reached nothing from one that failed on the way: with three ports and none
    // opened the status is Unusable, while a single opened port makes it Failed.
    const bool noneOpened = std::none_of(results.begin(), results.end(), [](const JobResult &r) { return r.opened; });
    return failed == 0 ? Success : noneOpened ? Unusable : Failed;
}

} // namespace korva::cli
