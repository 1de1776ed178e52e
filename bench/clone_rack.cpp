// clone to racks of 1, 4 and 16 simulated modules: wall time and CPU of the
// command line, and CPU of the simulator serving the rack.
//
// bench_clone_rack [--unpaced] [--runs N] [counts...]   (default 1 4 16; each run three times, the median
// of the runs that succeeded shown, with the number that failed)
//
// The simulator sends at 115200 baud, as the modules' line does, so that the
// times include the bytes' time on the line; it logs every payload that does
// not come in one piece, and the bench counts them (the simulator's CPU then
// includes its log). --unpaced lets the simulator send as fast as its
// terminals take the bytes, and log nothing.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kDefaultRuns = 3;

double childCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds a running process has used so far.
double processCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
    // After the name: state is field 0, utime 11, stime 12.
    const double ticks = double(fields.value(11).toLongLong() + fields.value(12).toLongLong());
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

constexpr int kLineBaud = 115200;

struct Sample {
    double wall = 0;
    double cliCpu = 0;
    double simCpu = 0;
    int inPieces = 0; // payloads and frames that did not come in one piece
};

bool runCli(const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess cli;
    cli.start(QStringLiteral(KORVA410_CLI_BUILT), arguments);
    if (!cli.waitForFinished(120000) || cli.exitCode() != 0) {
        std::fprintf(stderr, "korva410-cli %s failed (%d):\n%s\n", qPrintable(arguments.first()), cli.exitCode(),
                     cli.readAllStandardError().constData());
        // Standard error above says which modules failed and why.
        return false;
    }
    if (out)
        *out = cli.readAllStandardOutput();
    return true;
}

bool measure(int count, bool paced, Sample &sample)
{
    QTemporaryDir dir;
    const QString log = QDir(dir.path()).filePath(QStringLiteral("sim.log"));
    QStringList simArguments{QStringLiteral("--count"), QString::number(count), QStringLiteral("--link-dir"), dir.path()};
    if (paced)
        simArguments << QStringLiteral("--baud") << QString::number(kLineBaud) << QStringLiteral("--log") << log;
    else
        simArguments << QStringLiteral("--quiet");
    QProcess sim;
    sim.start(QStringLiteral(KORVA410_SIM_BUILT), simArguments);
    int printed = 0;
    while (printed < count && sim.waitForReadyRead(10000)) {
        while (sim.canReadLine()) {
            sim.readLine();
            ++printed;
        }
    }
    if (printed < count)
        return false;
    const auto port = [&dir](int n) { return QDir(dir.path()).filePath(QStringLiteral("module%1").arg(n)); };
    const QString file = QDir(dir.path()).filePath(QStringLiteral("rack.dat"));
    if (!runCli({QStringLiteral("read"), port(1), QStringLiteral("-o"), file}))
        return false;

    QStringList arguments{QStringLiteral("clone"), file, QStringLiteral("--backup-dir"),
                          QDir(dir.path()).filePath(QStringLiteral("backups"))};
    for (int n = 1; n <= count; ++n)
        arguments << port(n);
    const double cpuBefore = childCpuSeconds();
    const double simBefore = processCpuSeconds(sim.processId());
    QElapsedTimer wall;
    wall.start();
    QByteArray table;
    const bool ok = runCli(arguments, &table);
    sample.wall = double(wall.nsecsElapsed()) / 1e9;
    sample.cliCpu = childCpuSeconds() - cpuBefore;
    sample.simCpu = processCpuSeconds(sim.processId()) - simBefore;
    sim.terminate();
    sim.waitForFinished(10000);
    QFile logFile(log);
    if (paced && logFile.open(QIODevice::ReadOnly))
        sample.inPieces = int(logFile.readAll().count("came in pieces"));
    return ok;
}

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
    int runs = kDefaultRuns;
    const QStringList arguments = app.arguments().mid(1);
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--unpaced"))
            paced = false;
        else if (arguments.at(i) == QLatin1String("--runs") && i + 1 < arguments.size())
            runs = std::max(1, arguments.at(++i).toInt());
        else
            counts.push_back(arguments.at(i).toInt());
    }
    if (counts.empty())
        counts = {1, 4, 16};

    std::printf("clone to a rack of simulated modules (median of %d runs), %s\n", runs,
                paced ? "the simulator sending at 115200 baud" : "the simulator unpaced");
    std::printf("%8s %10s %12s %12s %10s %10s %8s  %s\n", "modules", "wall s", "cli CPU s", "sim CPU s", "vs one",
                paced ? "in pieces" : "", "failed", "load average");
    double one = 0;
    for (const int count : counts) {
        std::vector<Sample> samples;
        int failed = 0;
        for (int run = 0; run < runs; ++run) {
            Sample sample;
            if (measure(count, paced, sample))
                samples.push_back(sample);
            else
                ++failed;
        }
        if (samples.empty()) {
            std::printf("%8d every run failed  %s\n", count, qPrintable(loadAverage()));
            continue;
        }
        std::sort(samples.begin(), samples.end(), [](const Sample &a, const Sample &b) { return a.wall < b.wall; });
        const Sample &median = samples[samples.size() / 2];
        if (count == 1)
            one = median.wall;
        int inPieces = 0;
        for (const Sample &sample : samples)
            inPieces += sample.inPieces;
        std::printf("%8d %10.2f %12.3f %12.3f %9.2fx", count, median.wall, median.cliCpu, median.simCpu,
                    one > 0 ? median.wall / one : 0.0);
        if (paced)
            std::printf(" %10d", inPieces);
        else
            std::printf(" %10s", "");
        std::printf(" %5d/%-2d  %s\n", failed, runs, qPrintable(loadAverage()));
        std::fflush(stdout);
    }
    return 0;
}
