/*
 * Turns the outcome of plan and apply jobs into what the user gets: panels of a module before and
 * after, its differences as text or JSON, and one-line messages. The panels rest on one rule,
 * asLeftKnown, which decides whether a module's present values can be told at all. The two
 * functions that touch files catch Error themselves, print the reason through err and report
 * failure by their return value, so a caller must test that value.
 */
#include "plant_results.h"

#include "console.h"

#include "error.h"
#include "settings_file_layout.h"

#include <QDir>

namespace korva::cli {

Progress plantProgress(bool json)
{
    // json wins over a terminal: with it set, the terminal is not even asked for its width.
    return json ? Progress::Quiet : terminalColumns() > 0 ? Progress::Live : Progress::Lines;
}

std::optional<ValuePanel> asFoundPanel(const JobResult &result)
{
    if (!result.readAsFound)
        return std::nullopt;
    return panelOfModule(result.image, result.network, result.mac);
}

bool asLeftKnown(const JobResult &result)
{
    // A job that read the module and then failed before writing still counts as known, since
    // nothing altered the module. Once something was written, only ok makes the result known.
    return result.readAsFound && (!result.wroteAnything() || result.ok);
}

std::optional<ValuePanel> asLeftPanel(const JobResult &result)
{
    if (!asLeftKnown(result))
        return std::nullopt;
    if (!result.wroteAnything())
        return panelOfModule(result.image, result.network, result.mac);
    // Each part falls back by itself: with only heldNetwork set, the network is the one read back,
    // while image and mac stay those of the first read.
    return panelOfModule(result.heldImage.value_or(result.image), result.heldNetwork.value_or(result.network),
                         result.heldMac.value_or(result.mac));
}

QString changeLine(const SettingDifference &difference)
{
    const auto shown = [](const QString &value) { return value.isEmpty() ? QStringLiteral("(empty)") : value; };
    // All four texts go in with one arg() call, so a value that itself contains "%1" is printed as
    // it is and not filled in.
    return QStringLiteral("%1 %2: %3 -> %4")
        .arg(difference.place, difference.caption, shown(difference.first), shown(difference.second));
}

QJsonArray changesJson(const QList<SettingDifference> &differences)
{
    QJsonArray list;
    for (const SettingDifference &difference : differences) {
        // The first value goes out as "module" and the second as "list", so the comparison must
        // have been made with the module first. Empty values stay empty here, unlike in
        // changeLine.
        list.append(QJsonObject{{QStringLiteral("line"), difference.line},
                                {QStringLiteral("key"), difference.key},
                                {QStringLiteral("control"), settingLine(difference.field).control},
                                {QStringLiteral("place"), difference.place},
                                {QStringLiteral("caption"), difference.caption},
                                {QStringLiteral("module"), difference.first},
                                {QStringLiteral("list"), difference.second}});
    }
    return list;
}

QString listRefusal(const QString &verb, const QString &problem)
{
    // For verb "apply" and problem "X" this gives "korva410-cli apply: X; no module was written";
    // "plan" ends in "read".
    return QStringLiteral("korva410-cli %1: %2; no module was %3")
        .arg(verb, problem, verb == QLatin1String("plan") ? QStringLiteral("read") : QStringLiteral("written"));
}

QCommandLineOption reportOption()
{
    return QCommandLineOption(QStringLiteral("report"),
                              QStringLiteral("Write an HTML page per module and an index page into <dir>."),
                              QStringLiteral("dir"));
}

std::optional<QList<PlantModule>> loadPlantRun(const QString &verb, const QString &listPath,
                                               const std::optional<QString> &reportFolder)
{
    try {
        QList<PlantModule> modules = loadPlantModules(listPath, verb + QLatin1String(" LIST"));
        // The list is loaded first, so its problem is the one told when both are unusable. The
        // throw lands in the catch below and gets the same wording as a bad list.
        if (reportFolder) {
            if (const QString problem = reportFolderProblem(*reportFolder); !problem.isEmpty())
                throw Error(problem);
        }
        return modules;
    } catch (const Error &error) {
        err(listRefusal(verb, error.message()));
        return std::nullopt;
    }
}

bool writeRunReport(const QString &verb, const QString &folder, const QList<ReportEntry> &entries,
                    const ReportRun &run)
{
    try {
        const QString index = writeReport(folder, entries, run);
        err(QStringLiteral("korva410-cli %1: report in %2").arg(verb, QDir::toNativeSeparators(index)));
        return true;
    } catch (const Error &error) {
        err(QStringLiteral("korva410-cli %1: the report was not written: %2").arg(verb, error.message()));
        return false;
    }
}

} // namespace korva::cli
