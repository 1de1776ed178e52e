// Start-up of the tool: time from process start to the main window shown, and
// resident memory once it is shown.
//
//   bench_startup [runs]      spawns itself runs times (default 20) and reports
//                             median and worst of both figures
//
// Run it under the display to measure (a real X server such as Xvfb, or the
// offscreen platform).
#include "startup.h"
#include "tform1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Reports once the window has begun to paint.
class ShownProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, [] {
                std::printf("shown %lld %lld\n", static_cast<long long>(nowNs()), static_cast<long long>(residentKiB()));
                std::fflush(stdout);
                QApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};

int child(int argc, char **argv)
{
    KorvaApplication application(argc, argv);
    ShownProbe probe;
    application.installEventFilter(&probe); // the first paint of any of the window's widgets
    return runApplication([] { return std::make_unique<TForm1>(); });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication core(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    std::vector<double> startMs, rssMiB;
    for (int k = 0; k < runs; ++k) {
        QProcess process;
        const qint64 started = nowNs();
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
        if (!process.waitForFinished(30000)) {
            std::fprintf(stderr, "run %d did not finish\n", k);
            return 1;
        }
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() != 3 || fields[0] != "shown") {
            std::fprintf(stderr, "run %d: unexpected output\n%s\n", k, process.readAllStandardError().constData());
            return 1;
        }
        startMs.push_back(double(fields[1].toLongLong() - started) / 1e6);
        rssMiB.push_back(double(fields[2].toLongLong()) / 1024.0);
    }
    std::printf("runs: %d\n", runs);
    std::printf("start to window shown: median %.1f ms, worst %.1f ms\n", median(startMs),
                *std::max_element(startMs.begin(), startMs.end()));
    std::printf("resident memory when shown: median %.1f MiB, worst %.1f MiB\n", median(rssMiB),
                *std::max_element(rssMiB.begin(), rssMiB.end()));
    return 0;
}
