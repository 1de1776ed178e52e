// Does the open trace window make the reply window late? Full sends of all
// sections through the real window against korva410-sim on a pseudo-terminal,
// alternately with the trace window hidden and shown (it collects in both
// cases). For every section, the time from its command to its window's close
// is taken from the session's own trace clock; 200 ms is on time.
//
//   bench_trace_window [send-all-runs-each]      default: 10
//
// Run it on a display or under xvfb-run to paint the trace window for real;
// offscreen works too. The simulator is the one built beside this program, or
// KORVA410_SIM.
#include "check_group.h"
#include "messages.h"
#include "com_port.h"
#include "tform1.h"
#include "trace_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

void report(const char *what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    std::printf("%-40s median %7.3f ms   worst %7.3f ms   (%zu windows)\n", what, values[values.size() / 2],
                values.back(), values.size());
}

void spin(const std::function<bool()> &done, int timeoutMs = 30000)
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    QString simPath = qEnvironmentVariable("KORVA410_SIM");
    if (simPath.isEmpty())
        simPath = QStringLiteral(KORVA410_SIM_BUILT);
    QProcess sim;
    sim.start(simPath, {QStringLiteral("--quiet")});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 1;
    }
    // The window's port, closed until "Connect".
    korva::LineSettings line;
    line.portName = QString::fromLocal8Bit(sim.readLine().trimmed());
    auto port = std::make_unique<korva::ComPort>();
    port->applySettings(line);

    QStringList shown;
    setMessageSeam([&](MessageKind, const QString &text) { shown << text; });
    TForm1 form(std::move(port));
    form.show();
    auto click = [&](const char *name) { form.findChild<QAbstractButton *>(name)->click(); };
    click("Button_Connect");
    spin([&] { return !shown.isEmpty(); });
    if (shown != QStringList{QStringLiteral(" Load OK ")}) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(shown.join('|')));
        return 1;
    }

    // Command to close, per window, from the session's trace.
    std::vector<double> *lateness = nullptr;
    qint64 openedNs = -1;
    QObject::connect(&form.session(), &korva::ModuleSession::traced, [&](const korva::TraceEvent &event) {
        if (event.kind == korva::TraceEvent::Kind::Command && openedNs < 0)
            openedNs = event.elapsedNs;
        if (event.kind == korva::TraceEvent::Kind::WindowClosed && openedNs >= 0) {
            if (lateness)
                lateness->push_back(double(event.elapsedNs - openedNs) / 1e6 - 200.0);
            openedNs = -1;
        }
    });

    TraceWindow &trace = form.checkGroup().traceWindow();
    std::vector<double> hidden, open;
    for (int k = 0; k < 2 * runs; ++k) {
        const bool withTrace = k % 2 == 1;
        if (withTrace)
            form.checkGroup().showTrace();
        else
            trace.hide();
        lateness = withTrace ? &open : &hidden;
        shown.clear();
        click("Button_All_Send");
        spin([&] { return !shown.isEmpty(); });
        lateness = nullptr;
        if (shown != QStringList{QStringLiteral(" Send OK ")}) {
            std::fprintf(stderr, "send-all said: %s\n", qPrintable(shown.join('|')));
            return 1;
        }
    }
    report("reply window late, trace window hidden", hidden);
    report("reply window late, trace window open", open);
    std::printf("%-40s %d lines\n", "trace kept", trace.lineCount());

    sim.terminate();
    sim.waitForFinished();
    return 0;
}
