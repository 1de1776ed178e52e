// restore PORT [BACKUP]: a module given back what it held before a write.
#include "console.h"
#include "exit_status.h"
#include "failure_report.h"
#include "plant_modules.h"
#include "preflight.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"
#include "write_options.h"

#include "as_found_backup.h"
#include "backup_catalog.h"
#include "error.h"

#include <QDir>

#include <algorithm>
#include <memory>

namespace korva::cli {

namespace {

// A backup keeps the IP or MAC lines empty when that block was not read: the
// module keeps its own then.
void keepUnreadBlocks(ValuePanel &backup, const ValuePanel &asFound)
{
    // Each block is judged on its own: a backup with its IP lines filled and its MAC lines empty
    // keeps its own IP and takes the module's MAC.
    for (const IdentityPart part : {IdentityPart::Ip, IdentityPart::Mac}) {
        KeptIdentity kept{};
        kept[std::size_t(part)] = true;
        const QList<FieldId> fields = keptFields(kept);
        // One filled line is enough for the block to stay as the backup has it, so a block is
        // taken over whole or not at all and never mixes two addresses.
        if (std::all_of(fields.begin(), fields.end(), [&backup](FieldId f) { return backup.text(f).isEmpty(); })) {
            for (const FieldId field : fields)
                backup.at(field) = asFound.at(field);
        }
    }
}

} // namespace

// Refuses whatever it can before the port is touched, then takes one of two ways: --list runs a
// job just to learn the serial number, the other way runs a full plan. That plan is mostly
// callbacks, since the backup to write and the parts that differ depend on what the module
// answers. Nothing is chosen or compared in this function's own flow: target and narrow do it
// while runJob is running.
int runRestore(const QStringList &arguments)
{
    VerbParser verb("restore", QStringLiteral(
        "Writes back to the module on PORT the newest as-found backup of it: the backup folder's newest\n"
        "settings file named by the module's serial number, as read from the module. BACKUP names\n"
        "another one instead; it must be a backup of this module (the same serial number, unless\n"
        "--any-serial). Only the sections and blocks (network, MAC) that differ from what the module\n"
        "holds are written, at the window's rhythm, after the module as found has been kept as a backup\n"
        "of its own (so a second restore puts back what the first replaced); then the module is read\n"
        "back and compared. --list shows the module's backups with their times, newest last.\n\n")
        + verificationHelp() + QStringLiteral(
        "\n\nExit status: 0 when the module holds the backup (verified, or already held), 1 otherwise, 2\n"
        "when nothing was tried."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port."));
    verb.addPositional(QStringLiteral("BACKUP"), QStringLiteral("The backup to write (default: the newest)."),
                       QStringLiteral("[BACKUP]"));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the module's backups; write nothing."));
    const QCommandLineOption anySerial(QStringLiteral("any-serial"),
                                       QStringLiteral("Write BACKUP even when it holds another serial number than the "
                                                      "module's (a module whose serial number was changed since)."));
    const QCommandLineOption backupDir = backupDirOption();
    verb.addOption(list);
    verb.addOption(anySerial);
    verb.addOption(backupDir);
    // One positional is required and two are allowed, so at(0) below holds without a check.
    if (const auto status = verb.parse(arguments, 1, 2))
        return *status;

    const QString port = verb.positional().at(0);
    // value(1) gives an empty string when BACKUP is absent, where at(1) would be out of range. An
    // empty name means "take the newest" from here on.
    const QString named = verb.positional().value(1);
    const QString folder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();
    const QString usage = QStringLiteral("restore PORT [BACKUP]");
    std::optional<ValuePanel> namedBackup;
    try {
        if (const QString problem = portArgumentsProblem({port}, usage); !problem.isEmpty())
            throw Error(problem);
        if (!named.isEmpty() && verb.parser().isSet(list))
            throw Error(QStringLiteral("--list lists every backup; name no BACKUP with it"));
        if (!named.isEmpty()) {
            if (const QString problem = settingsFileArgumentProblem(named, usage); !problem.isEmpty())
                throw Error(problem);
            // A named file is read and test-packed here, so a bad value in it ends with Unusable
            // before the port is opened.
            namedBackup = checkedSettingsFile(named, PackSelection{});
        }
    } catch (const Error &failure) {
        err(QStringLiteral("korva410-cli restore: %1; nothing was written").arg(failure.message()));
        return Unusable;
    }

    if (verb.parser().isSet(list)) {
        // The plan stays at its defaults, with no target, source or backup set; the result is used
        // for its serial number, which picks the files to list.
        const JobResult result = runJob(port, JobPlan{});
        if (!result.ok) {
            err(QStringLiteral("korva410-cli restore: %1").arg(result.error));
            // A port that did not open means nothing was tried (2); a failure after that is 1. The
            // restore below splits its failures the same way.
            return result.opened ? Failed : Unusable;
        }
        const QList<BackupFile> backups = backupsOf(folder, result.serial);
        out(QStringLiteral("%1: serial number %2, %3 backup(s) in %4")
                .arg(port, result.serial).arg(backups.size()).arg(QDir::toNativeSeparators(folder)));
        for (const BackupFile &backup : backups)
            out(QStringLiteral("%1  %2").arg(backup.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                             QDir::toNativeSeparators(backup.path)));
        return Success;
    }

    // The backup is chosen once the module's serial number is known.
    auto chosen = std::make_shared<QString>(named);
    JobPlan plan;
    // Everything is asked for here, and narrow cuts it down once the module has been read.
    plan.sections = SectionSet::all();
    plan.network = true;
    plan.mac = true;
    const bool otherSerial = verb.parser().isSet(anySerial);
    // chosen is shared because the lambda fills it in during the job and the messages after runJob
    // print it. Captured as a plain copy, the path picked inside would never reach them.
    plan.target = [chosen, namedBackup, folder, otherSerial](const ValuePanel &asFound) {
        const QString serial = asFound.text(kSerialNumberId);
        ValuePanel backup;
        if (namedBackup) {
            backup = *namedBackup;
            // Another module's backup would give this one its identity.
            if (backup.text(kSerialNumberId) != serial && !otherSerial)
                throw Error(QStringLiteral("%1 is a backup of serial number %2, not of this module (serial number "
                                           "%3); when it is this module's from before its serial number was "
                                           "changed, add --any-serial")
                                .arg(QDir::toNativeSeparators(*chosen), backup.text(kSerialNumberId), serial));
        } else {
            const QList<BackupFile> backups = backupsOf(folder, serial);
            // Must come before constLast(), which needs a list with at least one entry.
            if (backups.isEmpty())
                throw Error(QStringLiteral("there is no as-found backup of serial number %1 in %2 (a module whose "
                                           "serial number was changed since: name its backup, with --any-serial)")
                                .arg(serial, QDir::toNativeSeparators(folder)));
            *chosen = backups.constLast().path;
            backup = readSettingsFile(*chosen);
        }
        // Done for a named and a found backup alike, so that the comparison in narrow sees the
        // module's own address where the backup has none.
        keepUnreadBlocks(backup, asFound);
        return backup;
    };
    // Turns differing settings into the parts that hold them: when one setting of channel 2
    // differs, channel 2 is the part to write. With no difference there is no part left, which
    // ends in the "already holds" message below.
    plan.narrow = [](const ValuePanel &asFound, const ValuePanel &target) {
        return partsHolding(plantDifferences(asFound, target));
    };
    // Without BACKUP the file is not known yet, so the folder stands as the source.
    plan.source = QDir::toNativeSeparators(named.isEmpty() ? folder : named);
    plan.backup = true;
    // The same folder the newest backup is looked up in, so the backup made by this run is found
    // by the next restore.
    plan.backupFolder = folder;

    const JobResult result = runJob(port, plan);
    if (!result.ok) {
        err(QStringLiteral("korva410-cli restore: %1%2").arg(result.error, failureDetails(result)));
        return result.opened ? Failed : Unusable;
    }
    // A job can succeed without writing, when the module already equals the target; it gets its
    // own message, which names no as-found backup.
    if (!result.wroteAnything()) {
        out(QStringLiteral("%1: already holds %2 (serial number %3); nothing was written")
                .arg(port, QDir::toNativeSeparators(*chosen), result.serial));
        return Success;
    }
    out(QStringLiteral("%1: restored from %2 and verified (serial number %3; written: %4; as found kept in %5)")
            .arg(port, QDir::toNativeSeparators(*chosen), result.serial,
                 result.partsThat(PartWrite::Written).join(QLatin1String(", ")),
                 QDir::toNativeSeparators(result.backupPath)));
    return Success;
}

} // namespace korva::cli
