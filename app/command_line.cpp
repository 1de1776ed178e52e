/*
 * Turns the program's arguments into a CommandLine that says whether to run, or what to print and
 * with which exit code. Nothing is printed and the program is not ended here; both are left to the
 * caller. Qt's own options are declared only so that the parser does not refuse them, and their
 * values are not read. missingDisplay() is a separate check that looks at the arguments and the
 * environment for a sign that a window can be shown.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {

// "/opt/bin/korva410" gives "korva410". The fixed name serves when there are no arguments or the
// first one has no file name, as with an empty string or a path ending in a slash.
QString programName(const QStringList &arguments)
{
    const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.constFirst()).fileName();
    return name.isEmpty() ? QStringLiteral("korva410") : name;
}

// The options QGuiApplication and QApplication take from the command line
// themselves: accepted here so that they reach the application object.
const QStringList kQtOptionsWithValue{
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("style"), QStringLiteral("stylesheet"), QStringLiteral("session"), QStringLiteral("name"),
    QStringLiteral("title"), QStringLiteral("visual")};
const QStringList kQtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                           QStringLiteral("dograb"), QStringLiteral("sync")};

// The value name is what makes the parser expect a value. Without it "-style fusion" would leave
// "fusion" as a positional argument, which parseCommandLine() refuses.
void addHidden(QCommandLineParser &parser, const QString &name, bool takesValue)
{
    QCommandLineOption option(name);
    if (takesValue)
        option.setValueName(QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    const QString program = programName(arguments);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Configures a KORVA 410 four-channel vibration monitor module over a serial line."));
    // Makes "-platform" one long option, the same as "--platform"; by default the parser would
    // take it as the single letters p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Use the serial port <port> (e.g. /dev/ttyUSB0, COM3, a pseudo-terminal, or tcp://HOST:PORT of a "
                       "serial device server) for this run; "
                       "takes precedence over KORVA410_PORT and the port chosen in Setup."),
        QStringLiteral("port"));
    parser.addOption(port);
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Also append the trace of every exchange with the module to <file>."),
                                   QStringLiteral("file"));
    parser.addOption(trace);
    for (const QString &name : kQtOptionsWithValue)
        addHidden(parser, name, true);
    for (const QString &name : kQtFlags)
        addHidden(parser, name, false);

    CommandLine line;
    // Both texts go into one arg() call, so a "%1" typed by the user inside why is not replaced in
    // turn. A stray "x" gives "korva410: unexpected argument 'x' (see korva410 --help)".
    const auto fail = [&](const QString &why) {
        line.action = CommandLine::Action::Error;
        line.text = QStringLiteral("%1: %2 (see %1 --help)\n").arg(program, why);
        line.exitCode = 1;
        return line;
    };
    // parse() reports an error by returning false, where process() would print and exit itself. It
    // takes the first entry for the program and skips it, hence the stand-by name for an empty
    // list.
    if (!parser.parse(arguments.isEmpty() ? QStringList{program} : arguments))
        return fail(parser.errorText());
    // Asked before the version and the remaining checks: "--help --version" gives the help, and so
    // does "--help" with a stray argument. Options the parser does not know have failed already.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        line.action = CommandLine::Action::Help;
        // The first line names the program as it was called, without its folder.
        line.text = parser.helpText();
        // Replaces everything up to the first line break, and leaves the break and the list of
        // options as they are.
        line.text.replace(0, line.text.indexOf(u'\n'), QStringLiteral("Usage: %1 [options]").arg(program));
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QStringLiteral("%1 %2\n").arg(program, QStringLiteral(KORVA_VERSION));
        return line;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(port)) {
        line.port = parser.value(port).trimmed();
        // An empty port means "not given" to the caller, so "--port=" or a value of blanks is an
        // error instead of being quietly ignored.
        if (line.port.isEmpty())
            return fail(QStringLiteral("--port needs a port name"));
    }
    // Empty when the option is not given; otherwise the path as typed, blanks included.
    line.traceFile = parser.value(trace);
    return line;
}

QString missingDisplay([[maybe_unused]] const QStringList &arguments,
                       [[maybe_unused]] const std::function<QString(const char *)> &environment)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A platform chosen on purpose (offscreen, vnc, ...) needs no desktop.
    for (const QString &argument : arguments) {
        // Covers one dash or two, with the value after "=" or as the next argument. The value
        // itself is not looked at.
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")
            || argument.startsWith(QLatin1String("-platform=")) || argument.startsWith(QLatin1String("--platform=")))
            return {};
    }
    // One of the three variables is enough; a variable set to an empty string counts as unset.
    if (!environment("QT_QPA_PLATFORM").isEmpty() || !environment("DISPLAY").isEmpty()
        || !environment("WAYLAND_DISPLAY").isEmpty())
        return {};
    return QStringLiteral("%1: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); start it in a desktop "
                          "session, or under a virtual X server: xvfb-run -a %1\n")
        .arg(programName(arguments));
#else
    return {};
#endif
}
