/*
 * Turns a plant list into one checked set of settings per module, and each of those into a run
 * that ModuleJob can carry out. The list and its settings files are read in full before a plan is
 * made, so a bad row or value stops everything early. A plan holds functions rather than finished
 * values, because the target depends on what the module answers: once it has been read,
 * plantTarget builds the target and partsHolding narrows the write to what differs. Whether an
 * identity part comes from the row or from the module is decided by whether rowTexts is empty.
 */
#include "plant_modules.h"

#include "preflight.h"
#include "unusual_values.h"
#include "write_options.h"

#include "error.h"
#include "field_values.h"
#include "setting_place.h"
#include "settings_file_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace korva::cli {

namespace {

KeptIdentity only(IdentityPart part)
{
    KeptIdentity kept{};
    kept[std::size_t(part)] = true;
    return kept;
}

// The texts the row gives a part of the identity, in its controls' order;
// empty when the row leaves it to the module.
QStringList rowTexts(const PlantRow &row, IdentityPart part)
{
    switch (part) {
    case IdentityPart::Serial: return row.serial.isEmpty() ? QStringList() : QStringList{row.serial};
    // Presence is tested, not the value: a slave number of 0 in the row would still count as
    // given.
    case IdentityPart::Slave: return row.slave ? QStringList{QString::number(*row.slave)} : QStringList();
    case IdentityPart::Ip: return row.ip;
    case IdentityPart::Mac: return row.mac;
    }
    return {};
}

// plantTarget and keptByRow walk this table; a part left out would silently take the settings
// file's value and not be marked as kept.
constexpr std::array<IdentityPart, kIdentityPartCount> kParts = {IdentityPart::Serial, IdentityPart::Slave,
                                                                  IdentityPart::Ip, IdentityPart::Mac};

} // namespace

QList<PlantModule> loadPlantModules(const QString &path, const QString &verb)
{
    const PlantList list = readPlantList(path, [&verb](const QString &port) {
        // Each port on its own; the hint about swapped arguments is no help in a list.
        return portArgumentsProblem({port}, verb).section(QLatin1String("; are the arguments swapped"), 0, 0);
    });
    if (list.error)
        throw Error(list.error->message());
    QStringList ports;
    for (const PlantRow &row : list.rows)
        ports += row.port;
    // One device written two ways (a link and its target) is found only here.
    if (const QString problem = portArgumentsProblem(ports, verb); !problem.isEmpty())
        throw Error(QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), problem));

    QHash<QString, ValuePanel> files; // each file read once, however many rows name it
    QList<PlantModule> modules;
    for (const PlantRow &row : list.rows) {
        auto file = files.constFind(row.file);
        if (file == files.constEnd()) {
            try {
                // The key is the path as the row writes it, so two spellings of one file are read
                // twice. A file that fails is reported for the first row naming it.
                file = files.insert(row.file, checkedSettingsFile(row.file, PackSelection{}));
            } catch (const Error &error) {
                throw Error(QStringLiteral("%1 line %2, column file: %3")
                                .arg(QFileInfo(path).fileName()).arg(row.line).arg(error.message()));
            }
        }
        modules.append(PlantModule{row, *file});
    }
    return modules;
}

KeptIdentity keptByRow(const PlantRow &row)
{
    // A row giving only a slave number yields false for Slave and true for Serial, Ip and Mac.
    KeptIdentity kept{};
    for (const IdentityPart part : kParts)
        kept[std::size_t(part)] = rowTexts(row, part).isEmpty();
    return kept;
}

ValuePanel plantTarget(const PlantModule &module, const ValuePanel &asFound)
{
    ValuePanel target = module.file;
    for (const IdentityPart part : kParts) {
        const QList<FieldId> fields = keptFields(only(part));
        const QStringList given = rowTexts(module.row, part);
        // Texts and fields are paired by position, so rowTexts must keep the order of keptFields.
        // A text missing from a part that is given becomes an empty string, not the as-found
        // value.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (given.isEmpty())
                target.at(fields.at(i)) = asFound.at(fields.at(i));
            else
                target.setText(fields.at(i), given.value(i));
        }
    }
    return target;
}

QList<SettingDifference> plantDifferences(const ValuePanel &asFound, const ValuePanel &target)
{
    return compareSettings(asFound, target, CompareRule::AsLoaded);
}

PackSelection partsHolding(const QList<SettingDifference> &differences)
{
    // A difference sits in the section the window shows it in, or in the
    // network or MAC block.
    PackSelection parts{{}, false, false};
    // Two differences in CH1 and one in the network block give the set {CH1} with network true; no
    // differences give an empty selection, and the run then writes nothing.
    for (const SettingDifference &difference : differences) {
        const SettingPlace place = placeOfSetting(settingLine(difference.field));
        parts.network = parts.network || place.part == ModulePart::Network;
        parts.mac = parts.mac || place.part == ModulePart::Mac;
        if (place.section)
            parts.sections.insert(*place.section);
    }
    return parts;
}

QStringList partNames(const PackSelection &parts)
{
    QStringList names;
    // Walking the table, not the set, gives the names the table's order.
    for (const SectionDesc &desc : kSectionTable) {
        if (parts.sections.contains(desc.section))
            names += QLatin1String(desc.name);
    }
    if (parts.network)
        names += QStringLiteral("network");
    if (parts.mac)
        names += QStringLiteral("MAC");
    return names;
}

JobPlan applyPlan(const PlantModule &module, const QString &backupFolder)
{
    JobPlan plan;
    // These are the most the run may write; narrow picks among them after the read.
    plan.sections = SectionSet::all();
    plan.keep = keptByRow(module.row);
    plan.network = !module.row.ip.isEmpty();
    plan.mac = !module.row.mac.isEmpty();
    // The module is captured by value because the plan runs later, when the caller's object may be
    // gone.
    plan.target = [module](const ValuePanel &asFound) { return plantTarget(module, asFound); };
    plan.narrow = [](const ValuePanel &asFound, const ValuePanel &target) {
        return partsHolding(plantDifferences(asFound, target));
    };
    plan.source = QDir::toNativeSeparators(module.row.file);
    plan.backup = true;
    plan.backupFolder = backupFolder;
    return plan;
}

QStringList moduleUnusualValues(const PlantModule &module, const QString &listName)
{
    KeptIdentity everyPart{};
    everyPart.fill(true);
    const QList<FieldId> identity = keptFields(everyPart);
    // This plan is never run, so it needs no backup folder; only its selection and kept parts are
    // used.
    const JobPlan plan = applyPlan(module, {});
    // The identity is the row's or the module's own, never the file's.
    QStringList found = unusualValues(module.file, plan.selection(), QDir::toNativeSeparators(module.row.file), identity);
    const QList<FieldId> kept = keptFields(plan.keep);
    QList<FieldId> notFromRow;
    for (const SettingsFileLine &line : settingsFileLines()) {
        if (identity.contains(line.id) && !kept.contains(line.id))
            continue;
        notFromRow += line.id;
    }
    // No module has been read yet, so the file stands in for the as-found settings. The kept parts
    // it fills in are listed in notFromRow, which leaves just the identity fields the row gives.
    for (const QString &value : unusualValues(plantTarget(module, module.file), plan.selection(), {}, notFromRow))
        found += QStringLiteral("%1 line %2: %3").arg(listName).arg(module.row.line).arg(value);
    return found;
}

QStringList plantUnusualValues(const QList<PlantModule> &modules, const QString &listName)
{
    QStringList found;
    for (const PlantModule &module : modules)
        found += moduleUnusualValues(module, listName);
    // Rows sharing a file repeat its messages word for word; those about a row carry its line
    // number and stay apart.
    found.removeDuplicates();
    return found;
}

QString moduleName(const PlantRow &row)
{
    return row.tag.isEmpty() ? row.port : QStringLiteral("%1 (%2)").arg(row.port, row.tag);
}

} // namespace korva::cli
