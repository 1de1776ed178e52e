// korva410-sim: simulated monitor modules on pseudo-terminals.
//
// Prints each terminal's device path on a line of its own, module 1 first; a
// program that opens that device (or its link) talks to the module. Every
// exchange is logged in hex on stderr, or to --log FILE. SIGINT and SIGTERM
// end it cleanly, removing the links. With --count N it serves a rack of N
// modules, each with its own serial number, slave number, IP and MAC address;
// --fault K:FAULT gives one of them a fault of its own.
#include "fault_arguments.h"
#include "pty_server.h"
#include "rack_identity.h"
#include "simulated_module.h"
#include "tcp_bridge.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The handler writes to end 0 and the notifier in main() reads end 1.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt, the log and the heap are off limits; write() is
// async-signal-safe, so the handler only passes a byte on and the event loop does the real work.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
}

// The line rates --baud takes.
constexpr int kMinBaud = 50;
// By byteNanoseconds(), the range runs from 200 ms a byte at 50 baud down to 2.5 µs at 4000000.
constexpr int kMaxBaud = 4000000;

// Gives exit status 2, used for command lines that cannot be carried out; failures while the rack
// is being set up return 1.
int fail(const QString &message)
{
    std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(message));
    return 2;
}

// Member order matters: destruction runs backwards, so the bridge goes first, then the server, and
// last the module the server was built on. Moving an entry moves only the pointers, so the objects
// keep their addresses.
struct RackModule {
    std::unique_ptr<korva::SimulatedModule> module;
    std::unique_ptr<korva::PtyServer> server;
    std::unique_ptr<korva::TcpBridge> bridge; // with --tcp
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva410-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated KORVA 410 monitor modules on pseudo-terminals. Prints each terminal's device path, one a "
        "line, then answers the module's commands on them until interrupted."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Also make <path> a symbolic link to the device (one module)."),
                                        QStringLiteral("path"));
    const QCommandLineOption countOption(QStringLiteral("count"),
                                         QStringLiteral("Serve <n> modules at once, each with its own serial number, "
                                                        "slave number, IP and MAC address (default 1)."),
                                         QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption linkDirOption(QStringLiteral("link-dir"),
                                           QStringLiteral("Link the devices as <dir>/module1 ... <dir>/moduleN."),
                                           QStringLiteral("dir"));
    const QCommandLineOption faultOption(
        QStringLiteral("fault"),
        QStringLiteral("Give module <k> alone a fault, e.g. 2:silent or 3:vanish-at=4 (repeatable; the fault "
                       "options below apply to every module)."),
        QStringLiteral("k:fault[=value]"));
    const QCommandLineOption logOption(QStringLiteral("log"),
                                       QStringLiteral("Append the exchange log to <file> instead of stderr."),
                                       QStringLiteral("file"));
    const QCommandLineOption quietOption(QStringLiteral("quiet"), QStringLiteral("Log nothing."));
    const QCommandLineOption baudOption(
        QStringLiteral("baud"),
        QStringLiteral("Send at <rate> baud, 8N1, as a serial line would (115200: 86.8 µs a byte), and log every "
                       "payload or frame that comes over longer than its bytes take on such a line (default: as "
                       "fast as the terminal takes them)."),
        QStringLiteral("rate"));
    const QCommandLineOption tcpOption(
        QStringLiteral("tcp"),
        QStringLiteral("Also serve each module on a raw TCP port of 127.0.0.1, as a serial device server does: "
                       "module n on <port> + n - 1 (0: any free ports). Prints tcp://127.0.0.1:PORT for each "
                       "module instead of its device path; for racks too large to bridge one by one."),
        QStringLiteral("port"));
    parser.addOptions({linkOption, countOption, linkDirOption, faultOption, logOption, quietOption, baudOption, tcpOption});
    // Runs parallel to faultArguments(): entry i here is the parser option for argument i there,
    // which the loop that fills the common faults relies on.
    std::vector<QCommandLineOption> faultOptions;
    for (const korva::FaultArgument &argument : korva::faultArguments()) {
        faultOptions.emplace_back(QLatin1String(argument.name), QLatin1String(argument.description),
                                  argument.valueName ? QLatin1String(argument.valueName) : QString());
        parser.addOption(faultOptions.back());
    }
    // Ends the process itself for --help, --version and options it does not know, so what follows
    // sees only known options.
    parser.process(app);

    bool countOk = false;
    const int count = parser.value(countOption).toInt(&countOk);
    if (!countOk || count < 1 || count > korva::kMaxRackModules)
        return fail(QStringLiteral("--count needs a number from 1 to %1, not '%2'")
                        .arg(korva::kMaxRackModules)
                        .arg(parser.value(countOption)));
    if (parser.isSet(linkOption) && count > 1)
        return fail(QStringLiteral("--link names one device; use --link-dir for a rack"));
    int baud = 0;
    if (parser.isSet(baudOption)) {
        bool baudOk = false;
        baud = parser.value(baudOption).toInt(&baudOk);
        if (!baudOk || baud < kMinBaud || baud > kMaxBaud)
            return fail(QStringLiteral("--baud needs a rate from %1 to %2, not '%3'")
                            .arg(kMinBaud)
                            .arg(kMaxBaud)
                            .arg(parser.value(baudOption)));
    }

    int tcpBase = -1;
    if (parser.isSet(tcpOption)) {
        bool tcpOk = false;
        tcpBase = parser.value(tcpOption).toInt(&tcpOk);
        // The last module's port must still fit: with 10 modules the highest base is 65526, which
        // puts module 10 on 65535. A base of 0 skips that check, as the system then picks each
        // port.
        if (!tcpOk || tcpBase < 0 || (tcpBase > 0 && tcpBase + count - 1 > 65535))
            return fail(QStringLiteral("--tcp needs a port from 1 to %1 (or 0), not '%2'")
                            .arg(65536 - count)
                            .arg(parser.value(tcpOption)));
    }

    korva::FaultOptions common;
    for (std::size_t i = 0; i < faultOptions.size(); ++i) {
        const korva::FaultArgument &argument = korva::faultArguments()[i];
        if (!parser.isSet(faultOptions[i]))
            continue;
        QString error;
        // A flag gets an empty value because applyFaultArgument() refuses anything else for it.
        if (!korva::applyFaultArgument(common, QLatin1String(argument.name),
                                       argument.valueName ? parser.value(faultOptions[i]) : QString(), error))
            return fail(error);
    }
    // Each module starts from a copy of the common faults and targeted ones go on top. With
    // --count 3 --delay 50 --fault 2:silent, all three answer 50 ms late in their settings, and
    // options[1] alone is also silent. Parsing has checked the module number, so the index is
    // within the vector.
    std::vector<korva::FaultOptions> options(static_cast<std::size_t>(count), common);
    for (const QString &text : parser.values(faultOption)) {
        korva::TargetedFault fault;
        QString error;
        if (!korva::parseTargetedFault(text, count, fault, error)
            || !korva::applyFaultArgument(options[static_cast<std::size_t>(fault.module - 1)], fault.name,
                                          fault.value, error))
            return fail(error);
    }

    // Declared before the stream that writes to it, and both before the rack, so a module that
    // logs while it is being destroyed still finds them alive.
    QFile logFile;
    QTextStream logStream;
    if (parser.isSet(logOption)) {
        logFile.setFileName(parser.value(logOption));
        if (!logFile.open(QIODevice::Append | QIODevice::Text))
            return fail(QStringLiteral("cannot open the log %1: %2").arg(logFile.fileName(), logFile.errorString()));
    } else {
        // Opened on an existing FILE handle, which closing the QFile leaves open, so fprintf() to
        // stderr goes on working.
        logFile.open(stderr, QIODevice::WriteOnly | QIODevice::Text);
    }
    logStream.setDevice(&logFile);
    const bool quiet = parser.isSet(quietOption);
    // Copies of this lambda sit in the modules' connections and refer to logStream, which
    // therefore has to outlive them.
    const auto logLine = [&logStream, quiet](const QString &line) {
        if (quiet)
            return;
        logStream << line << '\n';
        // Flushed line by line, so the log can be followed live and lines from the stream keep
        // their order with direct writes to stderr.
        logStream.flush();
    };

    QString linkDir;
    if (parser.isSet(linkDirOption)) {
        linkDir = parser.value(linkDirOption);
        // mkpath() also succeeds when the folder is already there.
        if (!QDir().mkpath(linkDir))
            return fail(QStringLiteral("cannot make the folder %1").arg(linkDir));
    }

    // Counted down as the modules' terminals close; declared before the rack,
    // whose servers may close as it goes.
    int serving = 0;
    std::vector<RackModule> rack;
    rack.reserve(static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        RackModule entry;
        entry.module = std::make_unique<korva::SimulatedModule>(options[static_cast<std::size_t>(n - 1)]);
        // A lone module skips this and keeps the identity it was constructed with.
        if (count > 1)
            korva::giveRackIdentity(*entry.module, n);
        // Module and server both get the rate; 0 means that --baud was not given.
        entry.module->setLineRate(baud);
        entry.server = std::make_unique<korva::PtyServer>(*entry.module);
        entry.server->setBaudRate(baud);
        // Lines from a rack share one log, so each is marked with its module; a lone module's
        // lines carry no prefix.
        const QString prefix = count > 1 ? QStringLiteral("module%1: ").arg(n) : QString();
        QObject::connect(entry.module.get(), &korva::SimulatedModule::logged, &app,
                         [logLine, prefix](const QString &line) { logLine(prefix + line); });
        // Leaving here destroys the entry and the rack built so far, including the modules already
        // opened.
        if (!entry.server->open()) {
            std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(entry.server->errorString()));
            return 1;
        }
        QString link;
        if (parser.isSet(linkOption))
            link = parser.value(linkOption);
        else if (!linkDir.isEmpty())
            link = QDir(linkDir).filePath(QStringLiteral("module%1").arg(n));
        if (!link.isEmpty() && !entry.server->makeLink(link)) {
            std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(entry.server->errorString()));
            return 1;
        }
        // A module that leaves the line closes its own terminal once what it
        // sent has crossed the line; the others go on, and the simulator ends
        // with the last one.
        korva::PtyServer *server = entry.server.get();
        QObject::connect(entry.module.get(), &korva::SimulatedModule::vanished, server,
                         &korva::PtyServer::closeWhenSent);
        QObject::connect(server, &korva::PtyServer::closed, &app, [&serving, &app] {
            if (--serving == 0)
                app.quit();
        });
        // Counted only once the terminal is open, so each count is matched by one closed signal.
        // With three modules, two may vanish and the simulator runs on; the third brings the count
        // to 0 and quits.
        ++serving;
        if (tcpBase >= 0) {
            entry.bridge = std::make_unique<korva::TcpBridge>();
            // A base of 5000 puts module 3 on 5002, while 0 is passed on unchanged for every
            // module. The range check on --tcp keeps the sum within the 16 bits of the cast.
            if (!entry.bridge->start(entry.server->devicePath(), quint16(tcpBase == 0 ? 0 : tcpBase + n - 1))) {
                std::fprintf(stderr, "korva410-sim: %s\n", qPrintable(entry.bridge->errorString()));
                return 1;
            }
        }
        logLine(QStringLiteral("korva410-sim: %1serving %2%3")
                    .arg(prefix, entry.server->devicePath(),
                         link.isEmpty() ? QString() : QStringLiteral(" (linked as %1)").arg(link)));
        rack.push_back(std::move(entry));
    }

    // Signals reach the event loop through a socket pair.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        std::perror("korva410-sim: socketpair");
        return 1;
    }
    // Each bridge goes before the terminal it was started on is closed. This runs from the signal
    // notifier and again after exec(), so close() also reaches servers that are closed already,
    // and reset() on an absent bridge does nothing.
    const auto closeAll = [&rack] {
        for (RackModule &entry : rack) {
            entry.bridge.reset();
            entry.server->close();
        }
    };
    QSocketNotifier signalNotifier(signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char byte = 0;
        // The byte has to be taken out, or the notifier would fire again for as long as it lay
        // there.
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[1], &byte, 1);
        logLine(QStringLiteral("korva410-sim: stopping"));
        closeAll();
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // Writing to a peer that has gone then fails with EPIPE, where the default action would end
    // the whole simulator.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed only when the whole rack is up and the signal handlers are in place, so a script
    // that reads a line can connect, or stop the simulator, at once. The temporaries behind
    // qPrintable() live until the printf() call is over.
    for (const RackModule &entry : rack) {
        std::printf("%s\n", entry.bridge ? qPrintable(QStringLiteral("tcp://127.0.0.1:%1").arg(entry.bridge->port()))
                                          : qPrintable(entry.server->devicePath()));
    }
    // Into a pipe stdout is block buffered, and without this the reader would wait for paths until
    // the simulator ended.
    std::fflush(stdout);

    const int status = app.exec();
    // Covers endings that did not come through a signal; the return value is 0 after quit().
    closeAll();
    return status;
}
