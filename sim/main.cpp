// korva410-sim: a simulated monitor module on a pseudo-terminal.
//
// Prints the terminal's device path on its first line of output; a program
// that opens that device (or the --link path) talks to the module. Every
// exchange is logged in hex on stderr, or to --log FILE. SIGINT and SIGTERM
// end it cleanly, removing the link.
#include "pty_server.h"
#include "simulated_module.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

bool parseNumber(const QString &text, int &value, int minimum)
{
    bool ok = false;
    const int parsed = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                 : text.toInt(&ok, 10);
    if (!ok || parsed < minimum)
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva410-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated KORVA 410 monitor module on a pseudo-terminal. Prints the terminal's device path, "
        "then answers the module's commands on it until interrupted."));
    parser.addHelpOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Also make <path> a symbolic link to the device."),
                                        QStringLiteral("path"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append the exchange log to <file> instead of stderr."),
                                       QStringLiteral("file"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Log nothing."));
    const QCommandLineOption silentOption(QStringLiteral("silent"), QStringLiteral("Never answer."));
    const QCommandLineOption stopAfterOption(QStringLiteral("stop-after"),
                                             QStringLiteral("Answer the first <n> commands, then none."),
                                             QStringLiteral("n"));
    const QCommandLineOption ignoreOption(QStringLiteral("ignore"),
                                          QStringLiteral("Never answer the command byte <byte> (e.g. 0x24)."),
                                          QStringLiteral("byte"));
    const QCommandLineOption forgetOption(QStringLiteral("forget"),
                                          QStringLiteral("Answer the set command <byte> (e.g. 0x26) and take its "
                                                         "payload, but keep nothing of it."),
                                          QStringLiteral("byte"));
    const QCommandLineOption shortLoadOption(QStringLiteral("short-load"),
                                             QStringLiteral("Answer load-all with only <n> bytes."),
                                             QStringLiteral("n"));
    const QCommandLineOption delayOption(QStringLiteral("delay"),
                                         QStringLiteral("Answer <ms> milliseconds late (300 misses the host's window)."),
                                         QStringLiteral("ms"));
    const QCommandLineOption randomOption(QStringLiteral("random"), QStringLiteral("Answer with random bytes."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of --random."),
                                        QStringLiteral("n"));
    const QCommandLineOption vanishOption(QStringLiteral("vanish-at"),
                                          QStringLiteral("At command <n> (1 is the first), send half the answer, "
                                                         "close the terminal and exit."),
                                          QStringLiteral("n"));
    const QCommandLineOption timeoutOption(QStringLiteral("payload-timeout"),
                                           QStringLiteral("Give up a payload that stops for <ms> (default 1000)."),
                                           QStringLiteral("ms"));
    parser.addOptions({linkOption, logOption, quietOption, silentOption, stopAfterOption, ignoreOption,
                       forgetOption, shortLoadOption, delayOption, randomOption, seedOption, vanishOption, timeoutOption});
    parser.process(app);

    korva::FaultOptions options;
    options.silent = parser.isSet(silentOption);
    options.randomReplies = parser.isSet(randomOption);
    const struct
    {
        const QCommandLineOption &option;
        int &value;
        int minimum;
    } numbers[] = {
        {stopAfterOption, options.answerLimit, 0},   {ignoreOption, options.ignoredCommand, 0},
        {forgetOption, options.forgottenCommand, 0},  {shortLoadOption, options.shortLoadBytes, 0}, {delayOption, options.replyDelayMs, 0},
        {vanishOption, options.vanishAtCommand, 1},  {timeoutOption, options.payloadTimeoutMs, 1},
    };
    for (const auto &number : numbers) {
        if (parser.isSet(number.option) && !parseNumber(parser.value(number.option), number.value, number.minimum)) {
            std::fprintf(stderr, "korva410-sim: --%s needs a number of at least %d, not '%s'\n",
                         qPrintable(number.option.names().constFirst()), number.minimum,
                         qPrintable(parser.value(number.option)));
            return 2;
        }
    }
    if (options.ignoredCommand > 0xFF) {
        std::fprintf(stderr, "korva410-sim: --ignore needs a byte, 0 to 0xFF\n");
        return 2;
    }
    if (options.forgottenCommand > 0xFF) {
        std::fprintf(stderr, "korva410-sim: --forget needs a byte, 0 to 0xFF\n");
        return 2;
    }
    if (parser.isSet(seedOption))
        options.randomSeed = parser.value(seedOption).toUInt();

    korva::SimulatedModule module(options);
    QFile logFile;
    QTextStream logStream;
    if (parser.isSet(logOption)) {
        logFile.setFileName(parser.value(logOption));
        if (!logFile.open(QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "korva410-sim: cannot open the log %s: %s\n", qPrintable(logFile.fileName()),
                         qPrintable(logFile.errorString()));
            return 2;
        }
    } else {
        logFile.open(stderr, QIODevice::WriteOnly | QIODevice::Text);
    }
    logStream.setDevice(&logFile);
    if (!parser.isSet(quietOption)) {
        QObject::connect(&module, &korva::SimulatedModule::logged, &module, [&logStream](const QString &line) {
            logStream << line << '\n';
            logStream.flush();
        });
    }

    korva::PtyServer server(module);
    if (!server.open()) {
        std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    if (parser.isSet(linkOption) && !server.makeLink(parser.value(linkOption))) {
        std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(server.errorString()));
        return 1;
    }

    // Signals reach the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("korva410-sim: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        if (!parser.isSet(quietOption)) {
            logStream << "korva410-sim: stopping\n";
            logStream.flush();
        }
        server.close();
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    QObject::connect(&module, &korva::SimulatedModule::vanished, &app, [&] {
        server.close();
        app.quit();
    });

    std::printf("%s\n", qPrintable(server.devicePath()));
    std::fflush(stdout);
    if (!parser.isSet(quietOption)) {
        logStream << "korva410-sim: serving " << server.devicePath();
        if (parser.isSet(linkOption))
            logStream << " (linked as " << parser.value(linkOption) << ")";
        logStream << '\n';
        logStream.flush();
    }

    const int status = app.exec();
    server.close();
    return status;
}
