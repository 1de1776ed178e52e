// clone FILE PORT...: one settings file to many modules at once, each keeping
// its identity.
#include "console.h"
#include "exit_status.h"
#include "failure_report.h"
#include "kept_identity.h"
#include "json_result.h"
#include "preflight.h"
#include "run_jobs.h"
#include "unusual_values.h"
#include "verb_parser.h"
#include "verbs.h"
#include "write_options.h"

#include "as_found_backup.h"
#include "error.h"
#include "network_fields.h"
#include "settings_fields.h"

#include <QDir>
#include <QJsonDocument>

namespace korva::cli {

namespace {

// A part of the identity the run gives to every module from the file.
constexpr std::array<IdentityPart, 3> kUniqueParts = {IdentityPart::Serial, IdentityPart::Ip, IdentityPart::Mac};

// One row per module: what it holds after the run ("?" where a part was
// written but not read back), the time and the result.
void printResults(const std::vector<JobResult> &results)
{
    const QStringList header{QStringLiteral("port"), QStringLiteral("serial number"), QStringLiteral("IP"),
                             QStringLiteral("MAC"), QStringLiteral("time"), QStringLiteral("result")};
    std::vector<QStringList> rows;
    for (const JobResult &result : results) {
        // The cells must follow the order of the header: port, the three parts in the order of
        // kUniqueParts, time, result. A part added to the array needs a header caption at the same
        // place.
        QStringList row{result.port};
        for (const IdentityPart part : kUniqueParts) {
            // An empty value has two meanings, told apart by readAsFound: the module was read but
            // the part is not known now ("?"), or it was never read at all ("-").
            const QString held = result.identityAfter(part);
            row += held.isEmpty() ? (result.readAsFound ? QStringLiteral("?") : QStringLiteral("-")) : held;
        }
        // Milliseconds become seconds with one decimal, so 12340 shows as "12.3 s".
        row += QStringLiteral("%1 s").arg(double(result.elapsedMs) / 1000.0, 0, 'f', 1);
        row += resultText(result);
        rows.push_back(row);
    }
    // Index 4 is the time column, counting the port as 0; a column put in before it shifts this
    // number.
    printTable(header, rows, {4});
}

// The identity parts a run without --keep for them gives every module alike,
// named with the file's value; empty when no two modules would share one.
QStringList sharedIdentities(const ValuePanel &settings, const KeptIdentity &kept, const PackSelection &selection,
                             const QString &source)
{
    // The file is packed over blank blocks rather than over a module's own, so the bytes looked at
    // below come from the file and not from any module. This lets the check run before a port is
    // opened.
    const PackedSettings given = packSettings(settings, SettingsImage{}, NetworkBlock{}, MacBlock{}, source, selection);
    QStringList shared;
    for (const IdentityPart part : kUniqueParts) {
        // A part counts only when it is not kept and the selection really writes it. With the
        // default --keep all three are kept and the list is empty; with "--keep slave" the serial
        // number, IP and MAC are all candidates. The slave number is not in kUniqueParts, so it is
        // never reported as shared.
        if (!kept[std::size_t(part)] && writesIdentity(part, selection))
            shared += QStringLiteral("%1 %2").arg(identityCaption(part), identityShown(part, identityBytes(part, given)));
    }
    return shared;
}
} // namespace

// Runs every check that needs no module first: the --keep list, the file, the ports, unusual
// values, shared identities. Only then does runJobs touch the ports, which is why each refusal
// before it can say that nothing was written.
int runClone(const QStringList &arguments)
{
    VerbParser verb("clone", QStringLiteral(
        "Writes the settings file FILE to the modules on every PORT at once. Each module is read as found\n"
        "and backed up first, then given all six sections of FILE, keeping its own identity: its serial\n"
        "number, Modbus slave number, IP address and MAC address stay as they were (--keep chooses which;\n"
        "--keep none keeps nothing and writes the file's IP and MAC too). The kept settings are sent back\n"
        "exactly as the module held them. A run that would give several modules the same serial number,\n"
        "IP address or MAC address is refused before anything is written, unless --allow-same-identity\n"
        "is given. Every module is then read back and compared. A module that fails does not stop the\n"
        "others. Ctrl-C or SIGTERM lets every module finish the section in flight, then ends the run\n"
        "with the table (a second one ends it at once).\n\n")
        + verificationHelp() + QStringLiteral(
        "\n\nWhile it runs, one line per port shows its state on a terminal (plain lines otherwise); at the\n"
        "end a table gives each port's serial number, IP and MAC address as the module holds them\n"
        "afterwards (\"?\" where they were written but not read back), the time and the result; a failed\n"
        "module's result says what was written, where its as-found backup is and how to put it back.\n"
        "Exit status: 0 when every module was written and verified, 1 when any failed, 2 when nothing\n"
        "was tried, 128 + the signal's number when stopped by one."));
    verb.addPositional(QStringLiteral("FILE"), QStringLiteral("The settings file (.dat) to write."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The modules' serial ports."), QStringLiteral("PORT..."));
    // The last argument is the default that value() returns when the option is absent, so
    // parseKeep gets a full list then and an empty one only when the user typed it.
    const QCommandLineOption keep(QStringLiteral("keep"),
                                  QStringLiteral("The module's own settings to keep: serial,slave,ip,mac (the "
                                                 "default), any of them, or none (an empty list is refused)."),
                                  QStringLiteral("list"), QStringLiteral("serial,slave,ip,mac"));
    const QCommandLineOption allowSame(QStringLiteral("allow-same-identity"),
                                       QStringLiteral("Let several modules get the file's serial number, IP or MAC "
                                                      "address when --keep does not keep it."));
    const QCommandLineOption backupDir = backupDirOption();
    const QCommandLineOption json = jsonOption();
    verb.addOption(keep);
    verb.addOption(allowSame);
    verb.addOption(backupDir);
    verb.addOption(json);
    const QCommandLineOption strict = strictOption();
    verb.addOption(strict);
    // FILE and at least one PORT are needed; -1 leaves the number of ports open.
    if (const auto status = verb.parse(arguments, 2, -1))
        return *status;

    KeptIdentity kept{};
    QString error;
    if (!parseKeep(verb.parser().value(keep), kept, error))
        return verb.usageError(error);
    const QString file = verb.positional().at(0);
    const QStringList ports = verb.positional().mid(1);

    // These fields must be set before plan.selection() is first called, because the file check,
    // the unusual values and the shared identities all judge by that selection. The network and
    // MAC blocks are left out when their address is kept. The serial and slave numbers have no
    // such switch: all sections are written, and plan.keep carries the request to preserve them.
    JobPlan plan;
    plan.sections = SectionSet::all();
    plan.network = !kept[std::size_t(IdentityPart::Ip)];
    plan.mac = !kept[std::size_t(IdentityPart::Mac)];
    plan.keep = kept;
    // Declared outside the try block because the target and the identity check below still need
    // it.
    ValuePanel settings;
    try {
        // Both problems are worked out before the loop starts, and the first that is not empty is
        // reported, so a bad file is named before a bad port. Throwing sends them through the same
        // handler as an error from reading the file.
        for (const QString &problem : {settingsFileArgumentProblem(file, QStringLiteral("clone FILE PORT...")),
                                       portArgumentsProblem(ports, QStringLiteral("clone FILE PORT..."))}) {
            if (!problem.isEmpty())
                throw Error(problem);
        }
        settings = checkedSettingsFile(file, plan.selection());
    } catch (const Error &failure) {
        err(QStringLiteral("korva410-cli clone: %1; nothing was written").arg(failure.message()));
        return Unusable;
    }
    // Without --strict this prints warnings and the run goes on; with it, one unusual value is
    // enough to end the run here.
    if (const auto status = verb.unusualValuesFound(
            unusualValues(settings, plan.selection(), QDir::toNativeSeparators(file), keptFields(kept)),
            verb.parser().isSet(strict)))
        return *status;
    // The as-found panel is ignored, so every module gets the same target, and its own identity is
    // left to plan.keep. The panel is captured by value, so the plan does not depend on the local
    // variable.
    plan.target = [settings](const ValuePanel &) { return settings; };
    plan.source = QDir::toNativeSeparators(file);
    // With one port there is no second module in the run to share an identity with, so the check
    // is skipped.
    if (ports.size() > 1 && !verb.parser().isSet(allowSame)) {
        const QStringList shared = sharedIdentities(settings, kept, plan.selection(), plan.source);
        if (!shared.isEmpty()) {
            err(QStringLiteral("korva410-cli clone: all %1 modules would get the same %2 from %3; keep them with "
                               "--keep or allow it with --allow-same-identity; nothing was written")
                    .arg(ports.size()).arg(shared.join(QLatin1String(", ")), plan.source));
            return Unusable;
        }
    }
    plan.backup = true;
    plan.backupFolder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();

    const bool asJson = verb.parser().isSet(json);
    // JSON output turns progress off; otherwise a known terminal width picks the live display, and
    // a width of 0, as when output is redirected, picks plain lines.
    const Progress progress = asJson ? Progress::Quiet : terminalColumns() > 0 ? Progress::Live : Progress::Lines;
    const std::vector<JobResult> results = runJobs(ports, plan, progress);
    const auto failed = std::count_if(results.begin(), results.end(), [](const JobResult &r) { return !r.ok; });

    // The JSON object is printed even when every module failed; its "failed" count and the module
    // objects carry the outcome.
    if (asJson) {
        QJsonArray modules;
        for (const JobResult &result : results)
            modules.append(moduleJson(result));
        const QJsonObject object{{QStringLiteral("file"), QDir::toNativeSeparators(file)},
                                 {QStringLiteral("keep"), QJsonArray::fromStringList(keptNames(kept))},
                                 {QStringLiteral("modules"), modules},
                                 {QStringLiteral("failed"), qint64(failed)}};
        outBytes(QJsonDocument(object).toJson());
    } else {
        out(QString());
        printResults(results);
    }
    // When no port opened, one line replaces the reports per module, since there is no write to
    // describe. In JSON mode those reports are left out as well.
    const bool noneOpened = std::none_of(results.begin(), results.end(), [](const JobResult &r) { return r.opened; });
    if (noneOpened && failed > 0)
        err(QStringLiteral("korva410-cli clone: no port opened; nothing was written"));
    else if (!asJson)
        reportFailures(QStringLiteral("clone"), results);
    // Of three modules with one failure the run ends as Failed, even though two were written.
    // Unusable is kept for a run in which no port opened.
    return failed == 0 ? Success : noneOpened ? Unusable : Failed;
}

} // namespace korva::cli
