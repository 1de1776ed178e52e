// clock PORT: the module's clock from this computer's.
#include "console.h"
#include "exit_status.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"

#include <QDateTime>

namespace korva::cli {

int runClock(const QStringList &arguments)
{
    VerbParser verb("clock", QStringLiteral(
        "Sets the clock of the module on PORT from this computer's local time, as the window's \"Time Syn\"\n"
        "does. The module does not report its clock, so success means the module acknowledged it. No\n"
        "settings change, so no backup is kept."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port."));
    if (const auto status = verb.parse(arguments, 1, 1))
        return *status;

    JobPlan plan;
    plan.read = false;
    plan.clock = true;
    const JobResult result = runJob(verb.positional().at(0), plan);
    if (!result.ok) {
        err(QStringLiteral("korva410-cli clock: %1").arg(result.error));
        return Failed;
    }
    out(QStringLiteral("%1: clock set to %2")
            .arg(verb.positional().at(0), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    return Success;
}

} // namespace korva::cli
