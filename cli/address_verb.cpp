/*
 * Runs a command-line verb that reads or writes one address of the module, network or MAC as the
 * AddressKind says. The arguments are checked and turned into a JobPlan before the port is used.
 * Without a value the plan has no target and the address read is printed; with one, the plan
 * carries a function that lays the typed texts over the settings found. The job's result then
 * decides the message and the exit status. Reading and writing share one field list, so both keep
 * the same order of parts.
 */
#include "address_verb.h"

#include "console.h"
#include "exit_status.h"
#include "preflight.h"
#include "failure_report.h"
#include "run_jobs.h"
#include "unusual_values.h"
#include "verb_parser.h"

#include "as_found_backup.h"
#include "network_fields.h"
#include "settings_file_layout.h"

#include <QDir>

namespace korva::cli {

namespace {

QList<FieldId> editFields(bool network)
{
    QList<FieldId> fields;
    // Wrapping both tables as spans gives the two arms of the conditional one type. The row order
    // matters: callers pair these fields with the typed texts by index.
    for (const FieldDesc &row : network ? std::span<const FieldDesc>(ipEditRows()) : std::span<const FieldDesc>(macEditRows()))
        fields += fieldOf(row);
    return fields;
}

QString shownAddress(const AddressKind &kind, const JobResult &result)
{
    const ValuePanel panel = panelOfModule(result.image, result.network, result.mac);
    QStringList parts;
    for (const FieldId field : editFields(kind.network))
        parts += panel.text(field);
    return parts.join(kind.separator);
}

} // namespace

int runAddressVerb(const AddressKind &kind, const QStringList &arguments)
{
    VerbParser verb(kind.verb, QStringLiteral(
        "Without %1, reads the module's %2 and prints it. With %1, keeps the module's settings as found\n"
        "in the backup folder, writes the %2 and reads it back; the exit status is 0 only when the\n"
        "module holds the new address.").arg(QLatin1String(kind.valueName), QLatin1String(kind.what)));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port."));
    verb.addPositional(QLatin1String(kind.valueName), QStringLiteral("The new %1.").arg(QLatin1String(kind.what)),
                       QStringLiteral("[%1]").arg(QLatin1String(kind.valueName)));
    const QCommandLineOption backupDir = backupDirOption();
    verb.addOption(backupDir);
    const QCommandLineOption strict = strictOption();
    verb.addOption(strict);
    if (const auto status = verb.parse(arguments, 1, 2))
        return *status;
    const QString port = verb.positional().at(0);
    const QString usage = QStringLiteral("%1 PORT [%2]").arg(QLatin1String(kind.verb), QLatin1String(kind.valueName));
    if (const QString problem = portArgumentsProblem({port}, usage); !problem.isEmpty()) {
        err(QStringLiteral("korva410-cli %1: %2; nothing was done").arg(QLatin1String(kind.verb), problem));
        return Unusable;
    }

    JobPlan plan;
    // A second positional argument is what turns the verb from a read into a write.
    if (verb.positional().size() == 2) {
        const std::optional<QStringList> texts = kind.parse(verb.positional().at(1));
        if (!texts)
            return verb.usageError(QStringLiteral("'%1' is not %2 %3 (%4)")
                                       .arg(verb.positional().at(1), QLatin1String(kind.article), QLatin1String(kind.what),
                                            QLatin1String(kind.valueName)));
        const QList<FieldId> fields = editFields(kind.network);
        ValuePanel typed;
        // Relies on kind.parse giving at least one text for each field, in the order of the edit
        // rows.
        for (qsizetype i = 0; i < fields.size(); ++i)
            typed.setText(fields.at(i), texts->at(i));
        // Only the typed address is checked for unusual values, since the rest of this panel was
        // never filled in.
        PackSelection typedOnly;
        typedOnly.sections = {};
        typedOnly.network = kind.network;
        typedOnly.mac = !kind.network;
        if (const auto status = verb.unusualValuesFound(unusualValues(typed, typedOnly), verb.parser().isSet(strict)))
            return *status;
        // Starts from the panel as found, so fields other than the address keep their values. The
        // field list and texts are captured by copy, so the function does not depend on this
        // block's locals when the job calls it.
        plan.target = [fields, texts = *texts](const ValuePanel &asFound) {
            ValuePanel target = asFound;
            for (qsizetype i = 0; i < fields.size(); ++i)
                target.setText(fields.at(i), texts.at(i));
            return target;
        };
        plan.source = QStringLiteral("the %1").arg(QLatin1String(kind.what));
        plan.network = kind.network;
        plan.mac = !kind.network;
        plan.backup = true;
        plan.backupFolder = verb.parser().isSet(backupDir) ? verb.parser().value(backupDir) : defaultBackupFolder();
    }

    const JobResult result = runJob(port, plan);
    if (!result.ok) {
        err(QStringLiteral("korva410-cli %1: %2%3").arg(QLatin1String(kind.verb), result.error, failureDetails(result)));
        // The status tells a port that could not be opened (Unusable) from a job that failed after
        // opening it (Failed).
        return result.opened ? Failed : Unusable;
    }
    if (plan.target) {
        // The read-back compared equal: the module holds the typed address.
        const std::optional<QStringList> texts = kind.parse(verb.positional().at(1));
        out(QStringLiteral("%1: %2 set to %3 and read back (as found kept in %4)")
                .arg(port, QLatin1String(kind.what), texts->join(kind.separator),
                     QDir::toNativeSeparators(result.backupPath)));
        return Success;
    }
    out(shownAddress(kind, result));
    return Success;
}

} // namespace korva::cli
