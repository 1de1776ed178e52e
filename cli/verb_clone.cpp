// clone FILE PORT...: one settings file to many modules at once, each keeping
// its identity.
#include "console.h"
#include "exit_status.h"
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

struct Identity {
    const char *name;
    QStringList controls;
};

const std::vector<Identity> &identities()
{
    static const std::vector<Identity> list = [] {
        QStringList ip;
        for (const FieldDesc &row : ipEditRows())
            ip += QLatin1String(row.control);
        QString slave;
        for (const FieldDesc &row : kSystemRecordRows) {
            if (row.field && QLatin1String(row.field) == QLatin1String("SlaveNumber"))
                slave = QLatin1String(row.control);
        }
        QStringList mac;
        for (const FieldDesc &row : macEditRows())
            mac += QLatin1String(row.control);
        return std::vector<Identity>{
            {"serial", QStringList{QLatin1String(kSerialNumberField.control)}},
            {"slave", QStringList{slave}},
            {"ip", ip},
            {"mac", mac},
        };
    }();
    return list;
}

bool parseKeep(const QString &list, QStringList &kept, QStringList &controls, QString &error)
{
    if (list.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.trimmed().toLower();
        const auto found = std::find_if(identities().begin(), identities().end(),
                                        [&name](const Identity &identity) { return name == QLatin1String(identity.name); });
        if (found == identities().end()) {
            error = QStringLiteral("--keep: there is no setting '%1' (serial, slave, ip, mac, or none)").arg(item);
            return false;
        }
        if (!kept.contains(name)) {
            kept += name;
            controls += found->controls;
        }
    }
    return true;
}

QString resultText(const JobResult &result)
{
    if (result.ok)
        return QStringLiteral("ok");
    QString error = result.error;
    if (error.startsWith(result.port + QLatin1String(": ")))
        error = error.mid(result.port.size() + 2);
    return QStringLiteral("failed: ") + error;
}

void printTable(const std::vector<JobResult> &results)
{
    int portWidth = 4;
    int serialWidth = 13;
    for (const JobResult &result : results) {
        portWidth = std::max(portWidth, int(result.port.size()));
        serialWidth = std::max(serialWidth, int(result.serial.size()));
    }
    const auto row = [&](const QString &port, const QString &serial, const QString &time, const QString &result) {
        out(QStringLiteral("%1  %2  %3  %4")
                .arg(port.leftJustified(portWidth), serial.leftJustified(serialWidth), time.rightJustified(7), result));
    };
    row(QStringLiteral("port"), QStringLiteral("serial number"), QStringLiteral("time"), QStringLiteral("result"));
    for (const JobResult &result : results) {
        row(result.port, result.serial.isEmpty() ? QStringLiteral("-") : result.serial,
            QStringLiteral("%1 s").arg(double(result.elapsedMs) / 1000.0, 0, 'f', 1), resultText(result));
    }
}

} // namespace

int runClone(const QStringList &arguments)
{
    VerbParser verb("clone", QStringLiteral(
        "Writes the settings file FILE to the modules on every PORT at once. Each module is read as found\n"
        "and backed up first, then given all six sections of FILE, keeping its own identity: its serial\n"
        "number, Modbus slave number, IP address and MAC address stay as they were (--keep chooses which;\n"
        "--keep none keeps nothing and writes the file's IP and MAC too). Every module is then read back\n"
        "and compared. A module that fails does not stop the others.\n\n")
        + verificationHelp() + QStringLiteral(
        "\n\nWhile it runs, one line per port shows its state on a terminal (plain lines otherwise); at the\n"
        "end a table gives each port's serial number, time and result. Exit status: 0 when every module\n"
        "was written and verified, 1 when any failed, 2 when nothing was tried."));
    verb.addPositional(QStringLiteral("FILE"), QStringLiteral("The settings file (.dat) to write."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The modules' serial ports."), QStringLiteral("PORT..."));
    const QCommandLineOption keep(QStringLiteral("keep"),
                                  QStringLiteral("The module's own settings to keep: serial,slave,ip,mac (the "
                                                 "default), any of them, or none."),
                                  QStringLiteral("list"), QStringLiteral("serial,slave,ip,mac"));
    const QCommandLineOption backupDir = backupDirOption();
    const QCommandLineOption json = jsonOption();
    verb.addOption(keep);
    verb.addOption(backupDir);
    verb.addOption(json);
    const QCommandLineOption strict = strictOption();
    verb.addOption(strict);
    if (const auto status = verb.parse(arguments, 2, -1))
        return *status;

    QStringList kept;
    QStringList keptControls;
    QString error;
    if (!parseKeep(verb.parser().value(keep), kept, keptControls, error))
        return verb.usageError(error);
    const QString file = verb.positional().at(0);
    const QStringList ports = verb.positional().mid(1);

    JobPlan plan;
    plan.sections.fill(true);
    plan.network = !kept.contains(QLatin1String("ip"));
    plan.mac = !kept.contains(QLatin1String("mac"));
    ValuePanel settings;
    try {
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
    if (const auto status = verb.unusualValuesFound(
            unusualValues(settings, plan.selection(), QDir::toNativeSeparators(file), keptControls),
            verb.parser().isSet(strict)))
        return *status;
    plan.target = [settings, keptControls](const ValuePanel &asFound) {
        ValuePanel target = settings;
        for (const QString &control : keptControls)
            target.setText(control, asFound.text(control));
        return target;
    };
    plan.source = QDir::toNativeSeparators(file);
    plan.backup = true;
    plan.backupFolder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();

    const bool asJson = verb.parser().isSet(json);
    const Progress progress = asJson ? Progress::Quiet : terminalColumns() > 0 ? Progress::Live : Progress::Lines;
    const std::vector<JobResult> results = runJobs(ports, plan, progress);
    const auto failed = std::count_if(results.begin(), results.end(), [](const JobResult &r) { return !r.ok; });

    if (asJson) {
        QJsonArray modules;
        for (const JobResult &result : results)
            modules.append(moduleJson(result));
        const QJsonObject object{{QStringLiteral("file"), QDir::toNativeSeparators(file)},
                                 {QStringLiteral("keep"), QJsonArray::fromStringList(kept)},
                                 {QStringLiteral("modules"), modules},
                                 {QStringLiteral("failed"), qint64(failed)}};
        outBytes(QJsonDocument(object).toJson());
    } else {
        out(QString());
        printTable(results);
    }
    const bool noneOpened = std::none_of(results.begin(), results.end(), [](const JobResult &r) { return r.opened; });
    if (noneOpened && failed > 0)
        err(QStringLiteral("korva410-cli clone: no port opened; nothing was written"));
    return failed == 0 ? Success : noneOpened ? Unusable : Failed;
}

} // namespace korva::cli
