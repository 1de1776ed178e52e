// The whole tool against an emulated module on a pseudo-terminal: the real
// window, its real timers and the real serial port, with the event loop
// sleeping between events as in real use. The module's end of the terminal is
// served by its own thread (real-time priority where allowed) that timestamps
// every byte as it arrives, so the figures are what the module sees:
//
//   reply window   from the channel-set command's arrival to the payload's
//                  first byte, less the 200 ms the window lasts: how late it
//                  closes; then the payload's first to last byte, and in how
//                  many pieces it came
//   plain wait     the same, for a plain program beside the tool: write the
//                  command, sleep 200 ms (clock_nanosleep), write the payload
//                  in one write. Tool and plain runs alternate.
//   send-all       click on "Send" to the one " Send OK " (the planned run
//                  takes 3.2 s), and the pieces of its six payloads
//   idle CPU       the process's CPU time while connected and idle
//
//   bench_window_session [reply-runs] [send-all-runs] [idle-seconds]
//                                                  defaults: 100, 3, 10
#include "messages.h"
#include "module_end.h"
#include "com_port.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

void report(const char *what, std::vector<double> values, const char *unit)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("  %-40s median %8.3f %s   p90 %8.3f %s   worst %8.3f %s   (%zu runs)\n", what,
                values[values.size() / 2], unit, values[values.size() * 9 / 10], unit, values.back(), unit,
                values.size());
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop (sleeping when there is nothing to do) until quit is
// called or timeoutMs have passed; false on a time-out.
bool runUntil(const std::function<void(const std::function<void()> &quit)> &arm, int timeoutMs = 20000)
{
    QEventLoop loop;
    bool done = false;
    arm([&] {
        done = true;
        loop.quit();
    });
    if (done)
        return true;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    std::vector<double> lateMs, spreadUs, pieces;
    void add(const ModuleEnd::Exchange &e)
    {
        lateMs.push_back(double(e.firstNs - e.commandNs) / 1e6 - 200.0);
        spreadUs.push_back(double(e.lastNs - e.firstNs) / 1e3);
        pieces.push_back(e.pieces);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The as-found backups a write keeps go to a folder of their own, removed
    // at the end.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    const int replyRuns = argc > 1 ? std::max(1, atoi(argv[1])) : 100;
    const int sendAllRuns = argc > 2 ? std::max(0, atoi(argv[2])) : 3;
    const int idleSeconds = argc > 3 ? std::max(0, atoi(argv[3])) : 10;

    ModuleEnd module;
    QString error;
    if (!module.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The plain program's own descriptor, taken before the tool's port claims
    // the terminal.
    const int plainFd = ::open(qPrintable(module.devicePath()), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (plainFd < 0) {
        std::perror("open");
        return 1;
    }
    // The window's port, closed until "Connect".
    korva::LineSettings line;
    line.portName = module.devicePath();
    auto port = std::make_unique<korva::ComPort>();
    port->applySettings(line);

    std::function<void()> onMessage;
    QStringList shown;
    setMessageSeam([&](MessageKind, const QString &text) {
        shown << text;
        if (onMessage)
            onMessage();
    });
    TForm1 form(std::move(port));
    form.show();
    auto click = [&](const char *name) { form.findChild<QAbstractButton *>(QLatin1String(name))->click(); };
    // Clicks and returns once the window has said something.
    auto clickAndWait = [&](const char *name) {
        shown.clear();
        const bool said = runUntil([&](const std::function<void()> &quit) {
            onMessage = quit;
            click(name);
        });
        onMessage = nullptr;
        return said;
    };
    // Returns once the module has taken count sets in all.
    auto awaitExchanges = [&](std::size_t count) {
        for (int i = 0; i < 1000 && module.exchangeCount() < count; ++i)
            idleFor(2);
        return module.exchangeCount() >= count;
    };

    if (!clickAndWait("Button_Connect") || shown != QStringList{QStringLiteral(" Load OK ")}) {
        std::fprintf(stderr, "connect failed: %s\n", qPrintable(shown.join('|')));
        return 1;
    }
    std::printf("module end %s, real-time priority: %s\n", qPrintable(module.devicePath()),
                module.realTime() ? "yes" : "no (figures include the module's own scheduling)");

    QByteArray payload(1, '\x01');
    for (int i = 0; i < 96; ++i)
        payload.append(char(i));
    Figures tool, plain;
    for (int k = 0; k < 2 * replyRuns; ++k) {
        const std::size_t before = module.exchangeCount();
        if (k % 2 == 0) {
            module.setAnswering(true);
            if (!clickAndWait("Button_Send1") || shown != QStringList{QStringLiteral(" Send OK ")}) {
                std::fprintf(stderr, "run %d: %s\n", k, qPrintable(shown.join('|')));
                return 1;
            }
        } else {
            module.setAnswering(false);
            const char command = 0x24;
            const timespec window{0, 200'000'000};
            if (::write(plainFd, &command, 1) != 1 || ::clock_nanosleep(CLOCK_MONOTONIC, 0, &window, nullptr) != 0
                || ::write(plainFd, payload.constData(), size_t(payload.size())) != payload.size()) {
                std::perror("plain program");
                return 1;
            }
        }
        if (!awaitExchanges(before + 1)) {
            std::fprintf(stderr, "run %d: the payload did not arrive\n", k);
            return 1;
        }
        (k % 2 == 0 ? tool : plain).add(module.exchanges().back());
        idleFor(20); // the module stores the payload
    }
    module.setAnswering(true);
    std::printf("channel set, at the module:\n");
    report("tool: window closes late by", tool.lateMs, "ms");
    report("plain wait: late by", plain.lateMs, "ms");
    report("tool: payload first to last byte", tool.spreadUs, "us");
    report("plain wait: payload first to last byte", plain.spreadUs, "us");
    report("tool: payload arrived in pieces", tool.pieces, "  ");
    report("plain wait: payload arrived in pieces", plain.pieces, "  ");

    std::vector<double> sendAll, sendAllSpread, sendAllPieces;
    for (int k = 0; k < sendAllRuns; ++k) {
        const std::size_t before = module.exchangeCount();
        const std::int64_t start = ModuleEnd::nowNs();
        if (!clickAndWait("Button_All_Send") || shown != QStringList{QStringLiteral(" Send OK ")}) {
            std::fprintf(stderr, "send-all said: %s\n", qPrintable(shown.join('|')));
            return 1;
        }
        sendAll.push_back(double(ModuleEnd::nowNs() - start) / 1e9);
        if (!awaitExchanges(before + 6)) {
            std::fprintf(stderr, "send-all: not all six sections arrived\n");
            return 1;
        }
        const std::vector<ModuleEnd::Exchange> all = module.exchanges();
        for (std::size_t i = before; i < all.size(); ++i) {
            sendAllSpread.push_back(double(all[i].lastNs - all[i].firstNs) / 1e3);
            sendAllPieces.push_back(all[i].pieces);
        }
    }
    if (sendAllRuns > 0) {
        std::printf("send-all:\n");
        report("click to \" Send OK \"", sendAll, "s");
        report("each payload first to last byte", sendAllSpread, "us");
        report("each payload arrived in pieces", sendAllPieces, "  ");
    }

    if (idleSeconds > 0) {
        const double cpuBefore = cpuSeconds();
        idleFor(idleSeconds * 1000);
        std::printf("idle while connected: %.3f s of CPU in %d s\n", cpuSeconds() - cpuBefore, idleSeconds);
    }
    ::close(plainFd);
    return 0;
}
