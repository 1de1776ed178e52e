// clock PORT: the module's clock from this computer's.
#include "console.h"
#include "exit_status.h"
#include "preflight.h"
#include "failure_report.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"

#include "as_found_backup.h"

#include <QDateTime>

namespace korva::cli {

// Builds a plan that asks for nothing but the clock and hands it to runJob. The port check comes
// first, so a refusal can say that nothing was written; after that the outcome is taken from the
// JobResult.
int runClock(const QStringList &arguments)
{
    VerbParser verb("clock", QStringLiteral(
        "Sets the clock of the module on PORT from this computer's local time, as the window's \"Time Syn\"\n"
        "does, after keeping the module's settings as found in the backup folder. The module does not\n"
        "report its clock, so success means the module acknowledged it."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port."));
    const QCommandLineOption backupDir = backupDirOption();
    verb.addOption(backupDir);
    if (const auto status = verb.parse(arguments, 1, 1))
        return *status;

    if (const QString problem = portArgumentsProblem(verb.positional(), QStringLiteral("clock PORT")); !problem.isEmpty()) {
        err(QStringLiteral("korva410-cli clock: %1; nothing was written").arg(problem));
        return Unusable;
    }

    JobPlan plan;
    // The target is the as-found panel itself and the section set is empty, so the job has no
    // setting to change. The clock is the one write asked for, and backup keeps a copy of what was
    // there.
    plan.target = [](const ValuePanel &asFound) { return asFound; };
    plan.source = QStringLiteral("the module's settings");
    plan.sections = {};
    plan.clock = true;
    plan.backup = true;
    plan.backupFolder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();
    const JobResult result = runJob(verb.positional().at(0), plan);
    if (!result.ok) {
        err(QStringLiteral("korva410-cli clock: %1%2").arg(result.error, failureDetails(result)));
        // A port that did not open ends as Unusable, like a bad argument; once it has opened, an
        // error ends as Failed.
        return result.opened ? Failed : Unusable;
    }
    // The time shown is this computer's when the line is printed, after the job has ended; it is
    // not read from the module.
    out(QStringLiteral("%1: clock set to %2")
            .arg(verb.positional().at(0), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return Success;
}

} // namespace korva::cli
