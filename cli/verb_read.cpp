// read PORT [-o FILE]: the module's settings as a settings file.
#include "console.h"
#include "exit_status.h"
#include "json_result.h"
#include "preflight.h"
#include "run_jobs.h"
#include "verb_parser.h"
#include "verbs.h"

#include "error.h"
#include "settings_file.h"

#include <QJsonDocument>

namespace korva::cli {

// Reads the module once, turns the result into a panel, and sends it to a file, to standard output
// or into JSON. Arguments and output path are checked before the port is opened.
int runRead(const QStringList &arguments)
{
    VerbParser verb("read", QStringLiteral(
        "Loads every setting of the module on PORT (load all, then the network and MAC reads) and writes\n"
        "them as a settings file, exactly as the window's \"Save\" would after the same loads: 125 lines,\n"
        "each ended by CR LF. The file goes to standard output unless -o names one; an existing file is\n"
        "replaced only once the new one is complete."));
    verb.addPositional(QStringLiteral("PORT"), QStringLiteral("The module's serial port, e.g. /dev/ttyUSB0."));
    const QCommandLineOption output(QStringList{QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Write the settings file to <file>."), QStringLiteral("file"));
    verb.addOption(output);
    const QCommandLineOption json = jsonOption();
    verb.addOption(json);
    if (const auto status = verb.parse(arguments, 1, 1))
        return *status;

    // Where the file goes is known before the module is asked anything.
    QString problem = portArgumentsProblem(verb.positional(), QStringLiteral("read PORT [-o FILE]"));
    // The path is looked at only if the port argument passed, so a single problem is reported, the
    // port's first.
    if (problem.isEmpty() && verb.parser().isSet(output))
        problem = outputFileProblem(verb.parser().value(output));
    if (!problem.isEmpty()) {
        err(QStringLiteral("korva410-cli read: %1; nothing was read").arg(problem));
        return Unusable;
    }

    // The plan stays at its defaults, which ask for no write.
    JobPlan plan;
    const JobResult result = runJob(verb.positional().at(0), plan);
    if (!result.ok) {
        // With --json a failed read still prints its object, so a script gets JSON either way; the
        // plain message goes out as well.
        if (verb.parser().isSet(json))
            outBytes(QJsonDocument(moduleJson(result)).toJson());
        err(QStringLiteral("korva410-cli read: %1").arg(result.error));
        return result.opened ? Failed : Unusable;
    }
    const ValuePanel panel = panelOfModule(result.image, result.network, result.mac);
    if (verb.parser().isSet(output)) {
        // If saving fails, the function returns before any JSON is printed, so the success object
        // never describes a file that was not written.
        try {
            saveSettingsFile(panel, verb.parser().value(output));
        } catch (const Error &error) {
            err(QStringLiteral("korva410-cli read: %1").arg(error.message()));
            return Failed;
        }
    }
    // Standard output carries either the JSON or the settings file, not both. With -o and --json
    // the file is saved and the JSON printed; with -o alone nothing is printed.
    if (verb.parser().isSet(json))
        outBytes(QJsonDocument(readJson(result, panel)).toJson());
    else if (!verb.parser().isSet(output))
        outBytes(settingsFileBytes(panel));
    return Success;
}

} // namespace korva::cli
