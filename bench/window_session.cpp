// The whole tool against korva410-sim on a pseudo-terminal: the real window
// (offscreen or on a display), its real timers and the real serial port.
//
//   reply window   how late the 200 ms window closes after a "Send Set Ch1"
//                  click, and how long its close takes to hand the 97 payload
//                  bytes to the port (median and worst)
//   send-all       click on "Send" to the one " Send OK " (the planned run
//                  takes 3.2 s)
//   idle CPU       the tool's CPU time while connected and idle
//
//   bench_window_session [reply-runs] [send-all-runs] [idle-seconds]
//                                                  defaults: 100, 5, 10
//
// The simulator is the one built beside this program, or KORVA410_SIM.
#include "messages.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <vector>

namespace {

void report(const char *what, std::vector<double> values, const char *unit)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %8.3f %s   worst %8.3f %s   (%zu runs)\n", what, values[values.size() / 2], unit,
                values.back(), unit, values.size());
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until done() holds (checked every millisecond) or the
// time is up.
void spin(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop with nothing else to do.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int replyRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int sendAllRuns = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const int idleSeconds = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    QString simPath = qEnvironmentVariable("KORVA410_SIM");
    if (simPath.isEmpty())
        simPath = QStringLiteral(KORVA410_SIM_BUILT);
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--quiet")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 1;
    }
    qputenv("KORVA410_PORT", sim.readLine().trimmed());

    QStringList shown;
    setMessageSeam([&](MessageKind, const QString &text) { shown << text; });
    TForm1 form;
    auto click = [&](const char *name) { form.findChild<QAbstractButton *>(name)->click(); };
    click("Button_Connect");
    spin([&] { return !shown.isEmpty(); });
    if (shown != QStringList{QStringLiteral(" Load OK ")}) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(shown.join('|')));
        return 1;
    }

    // The session traces the window's close before its payload goes out, and
    // the payload once it is handed to the port.
    QElapsedTimer clock;
    qint64 issuedAt = 0, closeStart = 0, closeEnd = 0;
    QObject::connect(&form.session(), &korva::ModuleSession::traced, [&](const korva::TraceEvent &event) {
        if (event.kind == korva::TraceEvent::Kind::WindowClosed)
            closeStart = clock.nsecsElapsed();
        else if (event.kind == korva::TraceEvent::Kind::Payload)
            closeEnd = clock.nsecsElapsed();
    });
    clock.start();
    std::vector<double> late, handOver;
    for (int k = 0; k < replyRuns; ++k) {
        shown.clear();
        issuedAt = clock.nsecsElapsed();
        click("Button_Send1");
        spin([&] { return !shown.isEmpty(); });
        late.push_back(double(closeStart - issuedAt) / 1e6 - 200.0);
        handOver.push_back(double(closeEnd - closeStart) / 1e3);
        idleFor(20); // the module stores the payload
    }
    report("reply window closes late by", late, "ms");
    report("close: 97 payload bytes handed to the port", handOver, "us");

    std::vector<double> sendAll;
    for (int k = 0; k < sendAllRuns; ++k) {
        shown.clear();
        const qint64 start = clock.nsecsElapsed();
        click("Button_All_Send");
        spin([&] { return !shown.isEmpty(); });
        sendAll.push_back(double(clock.nsecsElapsed() - start) / 1e9);
        if (shown != QStringList{QStringLiteral(" Send OK ")}) {
            std::fprintf(stderr, "send-all said: %s\n", qPrintable(shown.join('|')));
            return 1;
        }
    }
    report("send-all, click to \" Send OK \"", sendAll, "s");

    const double cpuBefore = cpuSeconds();
    idleFor(idleSeconds * 1000);
    std::printf("%-44s %.3f s of CPU in %d s\n", "idle while connected", cpuSeconds() - cpuBefore, idleSeconds);

    sim.terminate();
    sim.waitForFinished();
    return 0;
}
