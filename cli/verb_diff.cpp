// diff PORT FILE, diff FILE FILE: the settings that differ, in the user's words.
#include "console.h"
#include "run_jobs.h"
#include "settings_source.h"
#include "verb_parser.h"
#include "verbs.h"

#include "error.h"
#include "settings_compare.h"
#include "settings_file_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace korva::cli {

namespace {

// The verb's own exit statuses. Finding a difference is a result and not an error, so 1 is taken
// for it and every error has to end as 2.
enum DiffStatus { Same = 0, Different = 1, DiffError = 2 };

// One side of the comparison, already loaded, so that the comparing code need not care whether it
// came from a file or a port.
struct Source {
    QString name; // as the differences name it
    ValuePanel panel;
    bool module = false; // read from a module
};

// Decides between file and port. A missing path still counts as a file when it ends in ".dat" in
// any case, so a mistyped "plant.dat" gives a file error instead of being opened as a serial port.
// An existing folder is not a file, whatever its name.
bool isFile(const QString &argument)
{
    const QFileInfo info(argument);
    return info.isFile() || (!info.exists() && argument.endsWith(QLatin1String(".dat"), Qt::CaseInsensitive));
}

// Reads a settings file, or the module on a port; raises Error with one line.
Source load(const QString &argument, const QString &name)
{
    if (isFile(argument))
        return Source{name, readSettingsFile(argument)};
    // A default plan asks for no write, so the module is only read. A failed job becomes an Error
    // here, which lets runDiff handle files and modules in one place.
    const JobResult result = runJob(argument, JobPlan{});
    if (!result.ok)
        throw Error(result.error);
    // The name passed in is dropped: a module is called "module" in the differences, whatever its
    // port. The flag set here later picks the rule of comparison.
    return Source{QStringLiteral("module"), panelOfModule(result.image, result.network, result.mac), true};
}

} // namespace

// Loads both sides into panels, compares them, and prints the list as text or JSON. The exit
// status depends on the list alone, not on the output form.
int runDiff(const QStringList &arguments)
{
    VerbParser verb("diff", QStringLiteral(
        "Lists the settings whose values differ between the module on PORT (or the settings file FIRST)\n"
        "and the settings file FILE, one line each: the channel or group, the setting's caption as the\n"
        "window shows it, and both values. Between two files a setting differs when its text differs\n"
        "(\"2\" and \"2.0\" differ); against a module when the module would hold the file's value\n"
        "otherwise, as the window's Compare judges (\"7.10\" and the module's \"7.1\" are the same).\n"
        "The module is read as \"read\" reads it.\n\n"
        "Exit status: 0 the same, 1 different, 2 an error."));
    verb.addPositional(QStringLiteral("PORT|FIRST"), QStringLiteral("A module's serial port, or a settings file."));
    verb.addPositional(QStringLiteral("FILE"), QStringLiteral("A settings file."));
    const QCommandLineOption json = jsonOption();
    verb.addOption(json);
    // Help gives 0 and stays 0; any other status is turned into DiffError, so that it cannot be
    // read as Different.
    if (const auto status = verb.parse(arguments, 2, 2))
        return *status == 0 ? Same : DiffError;

    const QString first = verb.positional().at(0);
    const QString second = verb.positional().at(1);
    // The second argument has to be a file, so only the first can be a module, and testing
    // a.module is enough to choose the rule below. The comma operator prints the message and then
    // returns DiffError.
    if (!isFile(second))
        return verb.usageError(QStringLiteral("%1 is not a settings file").arg(second)), DiffError;
    // Files are named by their names, or by their paths when the names are alike.
    const bool sameNames = QFileInfo(first).fileName() == QFileInfo(second).fileName();
    // "old.dat" and "new.dat" are shown as such, while "a/unit.dat" and "b/unit.dat" keep their
    // folders, since the bare name would not tell them apart.
    const auto nameOf = [sameNames](const QString &path) {
        return sameNames ? QDir::toNativeSeparators(path) : QFileInfo(path).fileName();
    };
    QList<SettingDifference> differences;
    Source a;
    Source b;
    try {
        a = load(first, nameOf(first));
        b = load(second, nameOf(second));
        // Against a module, a value differs when the module would hold it
        // otherwise, as the window's Compare judges; two files by their texts.
        differences = compareSettings(a.panel, b.panel, a.module ? CompareRule::AsLoaded : CompareRule::Text);
    } catch (const Error &error) {
        err(QStringLiteral("korva410-cli diff: %1").arg(error.message()));
        return DiffError;
    }

    if (verb.parser().isSet(json)) {
        QJsonArray list;
        for (const SettingDifference &difference : std::as_const(differences)) {
            list.append(QJsonObject{{QStringLiteral("line"), difference.line},
                                    {QStringLiteral("key"), difference.key},
                                    {QStringLiteral("control"), settingLine(difference.field).control},
                                    {QStringLiteral("place"), difference.place},
                                    {QStringLiteral("caption"), difference.caption},
                                    {QStringLiteral("first"), difference.first},
                                    {QStringLiteral("second"), difference.second}});
        }
        // Here "first" and "second" are the arguments as typed, not the shortened names that the
        // text output uses.
        outBytes(QJsonDocument(QJsonObject{{QStringLiteral("first"), first},
                                           {QStringLiteral("second"), second},
                                           {QStringLiteral("differences"), list}})
                     .toJson());
    } else {
        for (const SettingDifference &difference : std::as_const(differences))
            out(describeDifference(difference, a.name, b.name));
    }
    return differences.isEmpty() ? Same : Different;
}

} // namespace korva::cli
