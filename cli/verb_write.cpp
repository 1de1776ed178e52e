// write PORT FILE: a settings file's sections to one module, verified.
#include "console.h"
#include "exit_status.h"
#include "preflight.h"
#include "failure_report.h"
#include "run_jobs.h"
#include "unusual_values.h"
#include "verb_parser.h"
#include "verbs.h"
#include "write_options.h"

#include "as_found_backup.h"
#include "error.h"

#include <QDir>

namespace korva::cli {

// Builds the plan from the options, checks the arguments and the file against that plan, and only
// then hands it to runJob. The order matters: the file check and the unusual values check both use
// the plan's selection, so sections, blocks and kept identity have to be settled first. Each
// return before runJob leaves the module untouched.
int runWrite(const QStringList &arguments)
{
    VerbParser verb("write", QStringLiteral(
        "Writes the sections of the settings file FILE to the module on PORT with the window's own\n"
        "sequence and timing (\"Send\" of all sections: one section every 500 ms, channels 1 to 4, AUX,\n"
        "SYSTEM), then the network and MAC blocks and the clock when asked, then reads the module back.\n"
        "The chosen sections (--only) go out one after the other at the same rhythm. The module keeps\n"
        "its own serial number unless --serial is given. A value in FILE that does not convert stops\n"
        "everything before the port is opened. A failure says which parts were written, where the\n"
        "as-found backup is and how to put it back. Ctrl-C or SIGTERM lets the section in flight finish.\n\n")
        + verificationHelp() + QStringLiteral("\n\nExit status: 0 when the read-back equals what was sent, 1 "
                                              "otherwise, 2 when nothing was tried, 128 + the signal's number when "
                                              "stopped by one."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port."));
    verb.addPositional(QStringLiteral("FILE"), QStringLiteral("The settings file (.dat) to write."));
    const QCommandLineOption only(QStringLiteral("only"),
                                  QStringLiteral("Write only these sections: ch1,ch2,ch3,ch4,aux,system, or none "
                                                 "(default: all six)."),
                                  QStringLiteral("list"));
    const QCommandLineOption network(QStringLiteral("network"), QStringLiteral("Also write the IP address."));
    const QCommandLineOption mac(QStringLiteral("mac"), QStringLiteral("Also write the MAC address."));
    const QCommandLineOption clock(QStringLiteral("clock"), QStringLiteral("Also set the clock from this computer's."));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Write FILE's serial number too (by default the module keeps "
                                                   "its own)."));
    const QCommandLineOption backupDir = backupDirOption();
    const QCommandLineOption strict = strictOption();
    verb.addOption(strict);
    verb.addOption(only);
    verb.addOption(network);
    verb.addOption(mac);
    verb.addOption(clock);
    verb.addOption(serial);
    verb.addOption(backupDir);
    // Exactly two positionals are accepted, which at(0) and at(1) below rely on.
    if (const auto status = verb.parse(arguments, 2, 2))
        return *status;

    JobPlan plan;
    // The default of all sections stands only without --only; parseSections empties the set before
    // it fills it.
    plan.sections = SectionSet::all();
    QString error;
    if (verb.parser().isSet(only) && !parseSections(verb.parser().value(only), plan.sections, error))
        return verb.usageError(error);
    plan.network = verb.parser().isSet(network);
    plan.mac = verb.parser().isSet(mac);
    plan.clock = verb.parser().isSet(clock);
    // The sense is turned round: --serial given means the serial number is not kept.
    plan.keep[std::size_t(IdentityPart::Serial)] = !verb.parser().isSet(serial);
    // "--only none" with no other part asked for ends here, while "--only none --network" goes on
    // and writes the network block without any section.
    if (!plan.writes())
        return verb.usageError(QStringLiteral("nothing to write"));

    const QString port = verb.positional().at(0);
    const QString file = verb.positional().at(1);
    ValuePanel settings;
    try {
        // Both problems are worked out before the loop starts, and the file's is reported first
        // when both arguments are wrong.
        for (const QString &problem : {settingsFileArgumentProblem(file, QStringLiteral("write PORT FILE")),
                                       portArgumentsProblem({port}, QStringLiteral("write PORT FILE"))}) {
            if (!problem.isEmpty())
                throw Error(problem);
        }
        // Packed with the selection the job will use, so a value that does not convert is found
        // while the port is still closed.
        settings = checkedSettingsFile(file, plan.selection());
    } catch (const Error &failure) {
        err(QStringLiteral("korva410-cli write: %1; nothing was written").arg(failure.message()));
        return Unusable;
    }
    // Looks at values that do convert but are out of the ordinary, hence after the conversion
    // check. The kept fields are passed along because FILE's text for them is not what the module
    // will be sent. A status returned here ends the verb before the job starts.
    if (const auto status = verb.unusualValuesFound(
            unusualValues(settings, plan.selection(), QDir::toNativeSeparators(file), keptFields(plan.keep)),
            verb.parser().isSet(strict)))
        return *status;
    // What the module holds plays no part in the target: the file is sent as read, and the serial
    // number is held back through plan.keep instead. No narrow is set either, unlike in restore,
    // so the chosen sections are not cut down to those that differ.
    plan.target = [settings](const ValuePanel &) { return settings; };
    plan.source = QDir::toNativeSeparators(file);
    plan.backup = true;
    // The default folder is the one restore searches too, so a later restore finds this backup
    // without being given a folder. After a write with --backup-dir, restore needs the same
    // option.
    plan.backupFolder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();

    const JobResult result = runJob(port, plan);
    if (!result.ok) {
        err(QStringLiteral("korva410-cli write: %1%2").arg(result.error, failureDetails(result)));
        // The exit status tells a script whether the module may have been changed: Unusable when
        // the port never opened, Failed when the job broke off later.
        return result.opened ? Failed : Unusable;
    }
    // The serial number the module holds now, as read back.
    out(QStringLiteral("%1: written and verified (serial number %2; as found kept in %3)")
            .arg(port, result.identityAfter(IdentityPart::Serial), QDir::toNativeSeparators(result.backupPath)));
    return Success;
}

} // namespace korva::cli
