// korva410-cli: the module's operations without the window, for scripts and
// for many modules at once.
#include "console.h"
#include "exit_status.h"
#include "stop_signals.h"
#include "verbs.h"

#include "error.h"

#include <QCoreApplication>

#include <csignal>

namespace {

// Builds the help from the same verb table that main() dispatches on, so a verb added there shows
// up here without further change.
QString toolHelp()
{
    QString help = QStringLiteral(
        "Usage: korva410-cli <verb> [options] [arguments]\n"
        "\n"
        "Reads, writes and compares the settings of KORVA 410 modules on serial ports, and writes one\n"
        "settings file to many modules at once. Before anything is written to a module, its settings as\n"
        "found are kept as a settings file in the backup folder.\n"
        "\n"
        "Verbs:\n");
    // The synopsis is padded to 34 characters to line up the summaries; a longer one is not cut
    // and pushes its summary right.
    for (const korva::cli::Verb &verb : korva::cli::verbs())
        help += QStringLiteral("  %1%2\n").arg(QString::fromLatin1(verb.synopsis).leftJustified(34), QLatin1String(verb.summary));
    help += QStringLiteral(
        "\n"
        "Options:\n"
        "  -h, --help     This help; korva410-cli <verb> --help for a verb's own.\n"
        "  -v, --version  The tool's version.\n"
        "\n"
        "Exit status: 0 done (diff: the same), 1 failed (diff: different), 2 nothing could be tried\n"
        "(diff: an error).\n");
    return help;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The name the tool gives itself in help, version and messages.
    QCoreApplication::setApplicationName(QStringLiteral("korva410"));
    // KORVA_VERSION has to be a string literal, since QStringLiteral works on literals only.
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));
    // With the signal ignored, a reader that closes the pipe early, such as head, makes a write
    // fail instead of ending the process in the middle of a module's run.
    std::signal(SIGPIPE, SIG_IGN);

    const QStringList arguments = QCoreApplication::arguments();
    // value() gives an empty string when there is no argument, where at() would be out of range.
    const QString first = arguments.value(1);
    if (first.isEmpty() || first == QLatin1String("-h") || first == QLatin1String("--help") || first == QLatin1String("help")) {
        korva::cli::out(toolHelp());
        // Help that was asked for is a success; a call without a verb prints the same text but
        // returns 2, so a script notices that nothing was done.
        return first.isEmpty() ? korva::cli::Unusable : korva::cli::Success;
    }
    if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
        korva::cli::out(QStringLiteral("korva410-cli %1").arg(QCoreApplication::applicationVersion()));
        return korva::cli::Success;
    }
    for (const korva::cli::Verb &verb : korva::cli::verbs()) {
        if (first != QLatin1String(verb.name))
            continue;
        try {
            // mid(1) drops the program's name, so the verb finds its own name at index 0 and its
            // arguments after it. A signal received meanwhile replaces the verb's status: SIGINT,
            // number 2, gives 130.
            const int status = verb.run(arguments.mid(1));
            // Stopped by a signal: the modules were let finish; the status says so.
            if (const int signalNumber = korva::cli::StopSignals::received())
                return 128 + signalNumber;
            return status;
        } catch (const korva::Error &error) {
            // An Error that leaves a verb becomes one line on standard error and status 1; it
            // skips the signal check above.
            korva::cli::err(QStringLiteral("korva410-cli %1: %2").arg(first, error.message()));
            return korva::cli::Failed;
        }
    }
    // Reached only when no name in the table matched; the comparison is exact and case-sensitive.
    korva::cli::err(QStringLiteral("korva410-cli: there is no verb '%1' (see korva410-cli --help)").arg(first));
    return korva::cli::Unusable;
}
