// Measures the reply window as the window runs it, with real timers on the
// fake port: how long after its issue a channel set's window closes (nominal
// 200 ms), and how long the close takes to hand the 97 payload bytes to the
// port (97 TransmitChar calls and one Flush). Prints min / median / max over the runs.
#include "controls_link.h"
#include "module_session.h"
#include "fake_panel.h"
#include "fake_port.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void report(const char *what, std::vector<qint64> ns)
{
    std::sort(ns.begin(), ns.end());
    std::printf("%-34s min %9.3f ms  median %9.3f ms  max %9.3f ms  (n=%zu)\n", what, double(ns.front()) / 1e6,
                double(ns[ns.size() / 2]) / 1e6, double(ns.back()) / 1e6, ns.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 25;

    FakePort port;
    port.Open();
    port.answer(QByteArray(1, char(0x24)), QByteArray(1, char(0x06)));
    korva::ModuleSession session(port);
    session.setManualTiming(true);
    FakePanel panel;
    korva::ControlsLink link(panel, session);

    QElapsedTimer clock;
    qint64 closeStart = 0;
    qint64 closeEnd = 0;
    QEventLoop loop;
    QObject::connect(&session.replyTimer(), &korva::EnableTimer::timeout, [&] {
        closeStart = clock.nsecsElapsed();
        session.closeReplyWindow();
        closeEnd = clock.nsecsElapsed();
        loop.quit();
    });

    std::vector<qint64> windowNs, closeNs;
    for (int i = 0; i < runs; ++i) {
        port.calls.clear();
        clock.start();
        link.sendSection(korva::channelSection(i % 4));
        loop.exec();
        if (port.calls.size() != 1 + 97 + 1 || port.calls.last().kind != PortCall::Flush) {
            std::fprintf(stderr, "run %d: %lld calls instead of 99 ending in a flush\n", i,
                         static_cast<long long>(port.calls.size()));
            return 1;
        }
        windowNs.push_back(closeStart);
        closeNs.push_back(closeEnd - closeStart);
    }
    report("issue to close of the window", windowNs);
    report("close: 97 TransmitChar, 1 Flush", closeNs);
    return 0;
}
