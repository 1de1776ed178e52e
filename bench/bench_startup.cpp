// Start-up of the tool beside a bare Qt 6 window of the same size
// (bench_bare_window), spawned in turn: time from spawn to the window mapped
// and to its first paint done, and resident memory then. Prints medians,
// worst cases and the tool's ratio to the bare window.
//
//   bench_startup [runs]      runs of each (default 20)
//
// Run it under a display: xvfb-run -a build/bench/bench_startup
#include "first_paint_probe.h"
#include "startup.h"
#include "tform1.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int child(int argc, char **argv)
{
    KorvaApplication application(argc, argv);
    FirstPaintProbe probe;
    application.installEventFilter(&probe);
    return runApplication([] { return std::make_unique<TForm1>(); });
}

struct Figures {
    std::vector<double> mappedMs, paintedMs, residentMiB;
};

bool spawn(const QString &program, const QStringList &arguments, Figures &figures)
{
    QProcess process;
    const long long started = FirstPaintProbe::nowNs();
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        std::fprintf(stderr, "%s did not finish\n", qPrintable(program));
        return false;
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4 || fields[0] != "shown") {
        std::fprintf(stderr, "%s: unexpected output\n%s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    figures.mappedMs.push_back(double(fields[1].toLongLong() - started) / 1e6);
    figures.paintedMs.push_back(double(fields[2].toLongLong() - started) / 1e6);
    figures.residentMiB.push_back(double(fields[3].toLongLong()) / 1024.0);
    return true;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void row(const char *what, const std::vector<double> &tool, const std::vector<double> &bare,
         const std::vector<double> &labelled, const char *unit)
{
    std::printf("%-26s tool median %7.1f %s (worst %7.1f)   bare Qt median %7.1f %s (worst %7.1f)   ratio %.2f"
                "   (bare with a label %7.1f, ratio %.2f)\n",
                what, median(tool), unit, *std::max_element(tool.begin(), tool.end()), median(bare), unit,
                *std::max_element(bare.begin(), bare.end()), median(tool) / median(bare), median(labelled),
                median(tool) / median(labelled));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--child")
        return child(argc, argv);

    QCoreApplication core(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 20;
    const QString bare = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath() + QStringLiteral("/bench_bare_window");
    Figures tool, plain, labelled;
    const auto spawnNth = [&](int which, Figures &into) {
        switch (which) {
        case 0:
            return spawn(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")}, into);
        case 1:
            return spawn(bare, {}, into);
        default:
            return spawn(bare, {QStringLiteral("--label")}, into);
        }
    };
    // One of each to warm the caches, not counted.
    Figures warm;
    for (int which = 0; which < 3; ++which) {
        if (!spawnNth(which, warm))
            return 1;
    }
    Figures *const figures[] = {&tool, &plain, &labelled};
    for (int k = 0; k < runs; ++k) {
        // Rotate which goes first, so that none always follows another.
        for (int i = 0; i < 3; ++i) {
            const int which = (k + i) % 3;
            if (!spawnNth(which, *figures[which]))
                return 1;
        }
    }
    std::printf("runs: %d of each, interleaved\n", runs);
    row("spawn to window mapped", tool.mappedMs, plain.mappedMs, labelled.mappedMs, "ms");
    row("spawn to first paint done", tool.paintedMs, plain.paintedMs, labelled.paintedMs, "ms");
    row("resident memory then", tool.residentMiB, plain.residentMiB, labelled.residentMiB, "MiB");
    return 0;
}
