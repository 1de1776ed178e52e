// apply from a plant list to racks of 1, 16, 64 and 256 simulated modules,
// on their pseudo-terminals, behind a serial device server (ser2net) over TCP
// (racks up to 64: ser2net opens each module's terminal as it is connected,
// which a larger rack outruns) and on the simulator's own TCP ports, two
// sections differing per module: wall time and CPU of the command line; then
// the second apply (nothing to change) beside one read.
//
// bench_apply_rack [--unpaced] [--pty-only] [counts...]   (default 1 16 64 256; one run each)
//
// The simulator sends at 115200 baud, as the modules' line does, unless
// --unpaced. The load average is printed with the figures: the times depend
// on what else the machine does.
#include "device_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kLineBaud = 115200;
// A rack of 200 modules takes two simulators, one with 128 and one with 72.
constexpr int kPerSimulator = 128;
constexpr int kMostBehindSer2net = 64;

// How the command line reaches the modules.
enum class Line { Pty, Ser2net, SimTcp };
const char *lineName(Line line)
{
    return line == Line::Pty ? "pty" : line == Line::Ser2net ? "ser2net" : "simtcp";
}
// Two sections differ from what every module holds: CH1's name and CH3's danger level.
constexpr int kLineCh1Name = 1;
constexpr int kLineCh3Danger = 56;

// User and system time of the child processes that have ended and been waited for, in seconds. A
// child still running adds nothing, so a difference taken around one command gives that command's
// time as long as no other child is reaped in between; measure() ends its simulators after the
// last timed command for this reason.
double childCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run of the command line: wall and cpu are in seconds, out is its whole standard output, and
// ok means a normal exit with code 0.
struct Timed {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    QByteArray out;
};

// Runs the command line to its end and times it, the start of the process included. A failure is
// reported on standard error and left to the caller in ok.
Timed runCli(const QStringList &arguments)
{
    Timed timed;
    const double cpuBefore = childCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QProcess cli;
    cli.start(QStringLiteral(KORVA410_CLI_BUILT), arguments);
    // The wait is limited to ten minutes; a command still running then counts as failed, and the
    // QProcess destructor kills it on return. The CPU time is read after this line because the
    // child has to be reaped first.
    timed.ok = cli.waitForFinished(600000) && cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0;
    timed.wall = double(wall.nsecsElapsed()) / 1e9;
    timed.cpu = childCpuSeconds() - cpuBefore;
    timed.out = cli.readAllStandardOutput();
    if (!timed.ok) {
        // The failed modules' lines, not the whole result.
        QByteArray errors;
        for (const QByteArray &line : timed.out.split('\n')) {
            if (line.contains("\"error\""))
                errors += line.trimmed() + '\n';
        }
        std::fprintf(stderr, "korva410-cli %s failed (%d): %s\n%s\n", qPrintable(arguments.first()), cli.exitCode(),
                     cli.readAllStandardError().constData(), errors.constData());
    }
    return timed;
}

QByteArray withLine(const QByteArray &file, int line, const QByteArray &text)
{
    QList<QByteArray> lines = file.split('\n');
    lines[line - 1] = text + '\r';
    return lines.join('\n');
}

// The three timed commands of one rack: the apply that changes the modules, the same apply
// repeated, and a read of the first module.
struct Sample {
    Timed apply;
    Timed again;
    Timed read;
};

// Sets up a rack, prepares a plant list for it, runs the three commands and takes the rack down.
// False means that the setup, a command or the final check failed, and the sample is then not to
// be printed.
bool measure(int count, Line line, bool paced, Sample &sample)
{
    QTemporaryDir dir;
    // One simulator serves at most kPerSimulator modules; a larger rack takes several.
    std::vector<std::unique_ptr<QProcess>> simulators;
    QStringList devices;
    for (int first = 0; first < count; first += kPerSimulator) {
        const int here = std::min(kPerSimulator, count - first);
        const QString links = QDir(dir.path()).filePath(QStringLiteral("rack%1").arg(simulators.size()));
        QStringList simArguments{QStringLiteral("--count"), QString::number(here), QStringLiteral("--link-dir"), links,
                                 QStringLiteral("--quiet")};
        if (paced)
            simArguments << QStringLiteral("--baud") << QString::number(kLineBaud);
        if (line == Line::SimTcp)
            simArguments << QStringLiteral("--tcp") << QStringLiteral("0");
        auto sim = std::make_unique<QProcess>();
        sim->start(QStringLiteral(KORVA410_SIM_BUILT), simArguments);
        int printed = 0;
        QStringList names;
        // The simulator prints a line for each module, and the count of lines tells when all are
        // served. The ten seconds apply to each wait for output, not to the whole start.
        while (printed < here && sim->waitForReadyRead(10000)) {
            while (sim->canReadLine()) {
                names += QString::fromLocal8Bit(sim->readLine()).trimmed();
                ++printed;
            }
        }
        if (printed < here) {
            std::fprintf(stderr, "korva410-sim served %d of %d modules\n", printed, here);
            return false;
        }
        // With SimTcp the printed name is the address itself. Otherwise the link is resolved to
        // the terminal device it points to; links are numbered from 1 within each simulator's own
        // folder, hence a folder per simulator.
        for (int n = 1; n <= here; ++n)
            devices += line == Line::SimTcp ? names.at(n - 1)
                                            : QFileInfo(QDir(links).filePath(QStringLiteral("module%1").arg(n))).canonicalFilePath();
        simulators.push_back(std::move(sim));
    }
    std::unique_ptr<DeviceServer> server;
    if (line == Line::Ser2net) {
        server = std::make_unique<DeviceServer>(devices);
        if (!server->problem().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(server->problem()));
            return false;
        }
    }
    // Modules are numbered from 1 here, across all simulators.
    const auto port = [&](int n) { return server ? server->port(n) : devices.at(n - 1); };

    // The first module's settings serve as the plant file for the whole rack, with two lines
    // replaced, so every module differs from it in the same two places.
    const Timed read = runCli({QStringLiteral("read"), port(1)});
    if (!read.ok)
        return false;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("plant.dat"));
    QFile settings(file);
    if (!settings.open(QIODevice::WriteOnly)
        || settings.write(withLine(withLine(read.out, kLineCh1Name, "Bench"), kLineCh3Danger, "4.5")) < 0)
        return false;
    // Closed before the command line runs, so that buffered text has reached the file; the list
    // below is closed for the same reason.
    settings.close();
    QByteArray list = "port,file\n";
    for (int n = 1; n <= count; ++n)
        list += port(n).toUtf8() + ",plant.dat\n";
    const QString listPath = QDir(dir.path()).filePath(QStringLiteral("plant.csv"));
    QFile listFile(listPath);
    if (!listFile.open(QIODevice::WriteOnly) || listFile.write(list) < 0)
        return false;
    listFile.close();

    const QStringList apply{QStringLiteral("apply"), listPath, QStringLiteral("--json"), QStringLiteral("--backup-dir"),
                            QDir(dir.path()).filePath(QStringLiteral("backups"))};
    // The order matters: the second apply has nothing to change only because the first has already
    // written the settings.
    sample.apply = runCli(apply);
    sample.again = runCli(apply);
    sample.read = runCli({QStringLiteral("read"), port(1)});
    server.reset();
    for (const auto &sim : simulators) {
        sim->terminate();
        sim->waitForFinished(10000);
    }
    // The outputs have to confirm what was timed: the first apply must not report "changed": 0 and
    // the second must.
    return sample.apply.ok && sample.again.ok && sample.read.ok
           && sample.again.out.contains("\"changed\": 0") && !sample.apply.out.contains("\"changed\": 0");
}

// The first three fields of the file, the averages over 1, 5 and 15 minutes, or "?" when it cannot
// be opened.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::vector<int> counts;
    bool paced = true;
    bool tcpToo = true;
    for (const QString &argument : app.arguments().mid(1)) {
        if (argument == QLatin1String("--unpaced"))
            paced = false;
        else if (argument == QLatin1String("--pty-only"))
            tcpToo = false;
        else
            counts.push_back(argument.toInt());
    }
    if (counts.empty())
        counts = {1, 16, 64, 256};

    std::printf("apply to a rack of simulated modules, two sections differing per module (one run each), %s\n",
                paced ? "the simulator sending at 115200 baud" : "the simulator unpaced");
    std::printf("%-7s %5s %9s %9s %8s %10s %9s %8s %9s  %s\n", "line", "mods", "wall s", "CPU s", "vs one",
                "again s", "read s", "again/rd", "again CPU", "load average");
    for (const Line line : {Line::Pty, Line::Ser2net, Line::SimTcp}) {
        if (line != Line::Pty && !tcpToo)
            continue;
        // Wall time of the one-module apply on this line, the base of the "vs one" column. With
        // 0.5 s for one module, 2 s for sixteen prints 4.00x. It stays 0, and the column shows
        // 0.00x, for counts that run before a count of 1 or without one.
        double one = 0;
        for (const int count : counts) {
            if (line == Line::Ser2net && count > kMostBehindSer2net)
                continue;
            Sample sample;
            // A rack that fails gets a row of its own and the remaining counts still run.
            if (!measure(count, line, paced, sample)) {
                std::printf("%-7s %5d failed (see above)  %s\n", lineName(line), count, qPrintable(loadAverage()));
                continue;
            }
            if (count == 1)
                one = sample.apply.wall;
            std::printf("%-7s %5d %9.2f %9.3f %7.2fx %10.2f %9.2f %7.2fx %9.3f  %s\n", lineName(line), count,
                        sample.apply.wall, sample.apply.cpu, one > 0 ? sample.apply.wall / one : 0.0, sample.again.wall,
                        sample.read.wall, sample.again.wall / sample.read.wall, sample.again.cpu,
                        qPrintable(loadAverage()));
            // A rack can take long, so each row is pushed out at once even when the output goes to
            // a file or pipe.
            std::fflush(stdout);
        }
    }
    return 0;
}
