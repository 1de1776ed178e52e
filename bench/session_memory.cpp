// The process's memory over many send/load cycles with real message boxes,
// each dismissed as a user would: a cycle clicks "Send Set Ch1" (its
// " Send OK " box), then "Load All" (its " Load OK " box). The module is
// emulated on a pseudo-terminal. Prints resident memory, the heap (in use
// and held from the system) and the lines the trace keeps every `every`
// cycles, then the growth after the first `settle` cycles and after the trace
// reached its cap (from then on it holds as much as it ever will).
//
//   bench_session_memory [cycles] [every] [settle]      defaults: 1000, 50, 50
//
// Needs a display (xvfb-run -a) or QT_QPA_PLATFORM=offscreen.
#include "check_group.h"
#include "module_end.h"
#include "com_port.h"
#include "tform1.h"
#include "trace_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

struct Memory {
    double residentKiB = 0;
    double heapInUseKiB = 0;
    double heapHeldKiB = 0;
};

Memory memoryNow()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                m.residentKiB = line.mid(6).trimmed().split(' ').value(0).toDouble();
    }
    const struct mallinfo2 info = ::mallinfo2();
    m.heapInUseKiB = double(info.uordblks + info.hblkhd) / 1024.0;
    m.heapHeldKiB = double(info.arena + info.hblkhd) / 1024.0;
    return m;
}

// Dismisses every message box shortly after it shows, with its OK button.
class Dismisser : public QObject
{
public:
    int dismissed = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                QTimer::singleShot(1, box, [this, box] {
                    ++dismissed;
                    box->button(QMessageBox::Ok)->click();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until done() holds (checked every 5 ms); false after 20 s.
bool waitFor(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    // The as-found backups a write keeps go to a folder of their own, removed
    // at the end.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int cycles = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int every = argc > 2 ? std::max(1, atoi(argv[2])) : 50;
    const int settle = argc > 3 ? std::max(0, atoi(argv[3])) : 50;

    ModuleEnd module;
    QString error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The window's port, closed until "Connect".
    korva::LineSettings line;
    line.portName = module.devicePath();
    auto port = std::make_unique<korva::ComPort>();
    port->applySettings(line);

    Dismisser dismisser;
    app.installEventFilter(&dismisser);
    TForm1 form(std::move(port));
    form.show();
    auto click = [&](const char *name) { form.findChild<QAbstractButton *>(QLatin1String(name))->click(); };
    // One box shown and dismissed, and no box open any more.
    auto step = [&](const char *name) {
        const int before = dismisser.dismissed;
        click(name);
        return waitFor([&] { return dismisser.dismissed > before && !QApplication::activeModalWidget(); });
    };
    if (!step("Button_Connect")) {
        std::fprintf(stderr, "connect: no box\n");
        return 1;
    }

    std::printf("%8s %14s %16s %16s %12s\n", "cycle", "resident KiB", "heap in use KiB", "heap held KiB", "trace lines");
    Memory settled = memoryNow();
    Memory traceFull;
    int traceFullAt = 0;
    for (int c = 1; c <= cycles; ++c) {
        if (!step("Button_Send1") || !step("Button_All_Load")) {
            std::fprintf(stderr, "cycle %d: a box did not come\n", c);
            return 1;
        }
        if (c == settle)
            settled = memoryNow();
        if (c % every == 0 || c == cycles) {
            const Memory m = memoryNow();
            const int traceLines = form.checkGroup().traceWindow().lineCount();
            if (traceFullAt == 0 && traceLines >= TraceWindow::kMaxLines) {
                traceFullAt = c;
                traceFull = m;
            }
            std::printf("%8d %14.0f %16.0f %16.0f %12d\n", c, m.residentKiB, m.heapInUseKiB, m.heapHeldKiB, traceLines);
            std::fflush(stdout);
        }
    }
    const Memory last = memoryNow();
    const int counted = cycles - settle;
    if (counted > 0) {
        std::printf("after cycle %d: resident %+.0f KiB (%+.3f KiB a cycle), heap in use %+.0f KiB, heap held %+.0f KiB\n",
                    settle, last.residentKiB - settled.residentKiB,
                    (last.residentKiB - settled.residentKiB) / counted, last.heapInUseKiB - settled.heapInUseKiB,
                    last.heapHeldKiB - settled.heapHeldKiB);
    }
    if (traceFullAt > 0 && traceFullAt < cycles) {
        std::printf("after cycle %d (trace full): resident %+.0f KiB (%+.3f KiB a cycle), heap in use %+.0f KiB, heap held %+.0f KiB\n",
                    traceFullAt, last.residentKiB - traceFull.residentKiB,
                    (last.residentKiB - traceFull.residentKiB) / (cycles - traceFullAt),
                    last.heapInUseKiB - traceFull.heapInUseKiB, last.heapHeldKiB - traceFull.heapHeldKiB);
    }
    return 0;
}
