// The real serial port against korva410-sim on a pseudo-terminal:
//
//   load-all round trip   Write(0x23) until all 464 bytes have been read
//   payload hand-over     the 97 TransmitChar calls of a channel set (they
//                         must not wait for the line)
//   channel set to stored 0x24, answer, 97 bytes, then a load-all showing them
//   idle CPU              both processes, connected and silent, for a while
//
//   bench_serial_line [runs] [idle-seconds]     defaults: 200 runs, 10 s
//
// The simulator is the one built beside this program, or KORVA410_SIM.
#include "com_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Stats
{
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

// Sorts its own copy, so the caller's run order is untouched. With the default 200 values the
// median is values[100], the upper of the two middle ones, and p95 is values[190], since 200 * 95
// / 100 = 190. A single value serves as all three figures, and an empty list leaves the zeros.
Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    Stats s;
    if (values.empty())
        return s;
    s.median = values[values.size() / 2];
    s.p95 = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    s.worst = values.back();
    return s;
}

void report(const char *what, const Stats &s, const char *unit)
{
    std::printf("%-28s median %9.3f  p95 %9.3f  worst %9.3f %s\n", what, s.median, s.p95, s.worst, unit);
}

// Runs the event loop until done() or the time-out; false on time-out.
template <typename Done>
bool waitFor(Done done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time-out, so one that already holds succeeds without
    // processing an event. The limit is tested only between passes over the events.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Adds user and system time, with the microsecond parts scaled to seconds: 1 s + 250000 us of user
// time and 50000 us of system time give 1.3. RUSAGE_SELF covers every thread of the process, but
// not the simulator, which is a child.
double cpuSecondsOfSelf()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double cpuSecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may itself hold spaces or parentheses, so the split starts two characters
    // past the last ')', at the state field.
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // The state, field 3 of the stat line, is index 0 here, so utime (field 14) is index 11 and
    // stime (field 15) index 12.
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is no number, which is raised to 1, so the statistics have at
    // least one run behind them.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 10;

    QString simulator = qEnvironmentVariable("KORVA410_SIM");
    if (simulator.isEmpty())
        simulator = QStringLiteral(KORVA410_SIM_BUILT);
    QProcess sim;
    sim.setProgram(simulator);
    sim.setArguments({QStringLiteral("--quiet")});
    sim.start();
    // The first output has to be there before readLine below, because that line names the device
    // to open.
    if (!sim.waitForStarted(10000) || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simulator));
        return 1;
    }
    const QString device = QString::fromLocal8Bit(sim.readLine()).trimmed();

    korva::ComPort port;
    korva::LineSettings settings = port.settings();
    settings.portName = device;
    port.applySettings(settings);
    port.Open();
    QByteArray received;
    // Takes each batch off the port as it is announced. The waits below test only the size of this
    // buffer, so it is cleared before each answer that is to be counted.
    QObject::connect(&port, &korva::ComPort::RxChar, &port, [&](int count) { received.append(port.ReadStr(count)); });

    std::printf("korva410-sim on %s, %d runs\n", qPrintable(device), runs);
    std::vector<double> roundTrip;
    std::vector<double> handOver;
    std::vector<double> stored;
    QByteArray record(96, '\0');
    for (int run = 0; run < runs; ++run) {
        received.clear();
        QElapsedTimer timer;
        timer.start();
        port.Write(QByteArray(1, '\x23'));
        if (!waitFor([&] { return received.size() >= 464; })) {
            std::fprintf(stderr, "load-all answer incomplete: %lld bytes\n", static_cast<long long>(received.size()));
            return 1;
        }
        roundTrip.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);

        // The pattern shifts by one each run: run 0 sends 0 to 95, run 1 sends 1 to 96. A record
        // left over from the run before therefore cannot pass the comparison below.
        for (qsizetype i = 0; i < record.size(); ++i)
            record[i] = static_cast<char>((run + i) & 0xFF);
        received.clear();
        timer.restart();
        port.Write(QByteArray(1, '\x24'));
        if (!waitFor([&] { return received.size() >= 1; }))
            return 1;
        // A second clock times the calls alone, while the first keeps running from the 0x24 until
        // the record has been read back.
        QElapsedTimer calls;
        calls.start();
        port.TransmitChar('\x01');
        for (const char byte : std::as_const(record))
            port.TransmitChar(byte);
        handOver.push_back(static_cast<double>(calls.nsecsElapsed()) / 1e3);
        // Drops the answer to 0x24, which would otherwise count towards the 464 bytes of the
        // image.
        received.clear();
        port.Write(QByteArray(1, '\x23'));
        if (!waitFor([&] { return received.size() >= 464; }))
            return 1;
        stored.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        // In the image, channel 1's record takes bytes 36 to 131.
        if (received.mid(36, 96) != record) {
            std::fprintf(stderr, "run %d: channel 1 does not hold the record sent\n", run);
            return 1;
        }
    }
    report("load-all round trip", statsOf(roundTrip), "ms");
    report("97 TransmitChar calls", statsOf(handOver), "us");
    report("channel set to stored", statsOf(stored), "ms");

    const double selfBefore = cpuSecondsOfSelf();
    const double simBefore = cpuSecondsOf(sim.processId());
    QEventLoop idle;
    QTimer::singleShot(idleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double selfCpu = cpuSecondsOfSelf() - selfBefore;
    const double simCpu = cpuSecondsOf(sim.processId()) - simBefore;
    std::printf("idle %d s, port open:          this process %.3f s CPU, korva410-sim %.3f s CPU\n", idleSeconds,
                selfCpu, simCpu);

    port.Close();
    sim.terminate();
    sim.waitForFinished(10000);
    return 0;
}
