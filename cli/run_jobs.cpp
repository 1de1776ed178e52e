#include "run_jobs.h"

#include "console.h"
#include "failure_report.h"
#include "stop_signals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <optional>

namespace korva::cli {

namespace {

// The ports of a run open, and close, this many at a time on threads of their
// own.
constexpr int kOpeningAtOnce = 16;

QString seconds(qint64 ms) { return QStringLiteral("%1 s").arg(double(ms) / 1000.0, 0, 'f', 1); }

// A failed job's line carries what it left in the module, except in the live
// view, whose lines must fit the terminal's (the table at the end has it).
QString lineOf(const ModuleJob &job, int portWidth, bool details)
{
    const JobResult &result = job.result();
    QString line = result.port.leftJustified(portWidth) + QLatin1String("  ")
                   + job.stateText().leftJustified(18) + QLatin1String("  ") + seconds(job.elapsedMs()).rightJustified(7);
    if (job.isFinished() && !result.ok)
        line += QLatin1String("  ") + result.error + (details ? failureDetails(result) : QString());
    return line;
}

} // namespace

std::vector<JobResult> runJobs(const QStringList &ports, const JobPlan &plan, Progress progress)
{
    return runJobs(ports, std::vector<JobPlan>(std::size_t(ports.size()), plan), progress);
}

std::vector<JobResult> runJobs(const QStringList &ports, const std::vector<JobPlan> &plans, Progress progress)
{
    QEventLoop loop;
    // Outlives the jobs: a port that opens for a job already gone is closed.
    std::optional<PortThreads> portThreads;
    if (ports.size() > 1)
        portThreads.emplace(std::min(kOpeningAtOnce, int(ports.size())));
    std::vector<std::unique_ptr<ModuleJob>> jobs;
    int portWidth = 0;
    for (const QString &port : ports)
        portWidth = std::max(portWidth, int(port.size()));
    int running = int(ports.size());

    // The live view redraws every line in place, at most ten times a second.
    QTimer redraw;
    redraw.setInterval(100);
    bool drawn = false;
    const auto draw = [&] {
        QString text;
        if (drawn)
            text += QStringLiteral("\x1b[%1A").arg(jobs.size());
        // One terminal row per port, or the cursor-up above misses the first.
        const int columns = terminalColumns();
        for (const auto &job : jobs)
            text += QLatin1String("\r\x1b[2K") + fitToColumns(lineOf(*job, portWidth, false), columns) + QLatin1Char('\n');
        outBytes(text.toLocal8Bit());
        drawn = true;
    };
    if (progress == Progress::Live)
        QObject::connect(&redraw, &QTimer::timeout, &loop, draw);

    for (qsizetype i = 0; i < ports.size(); ++i) {
        auto job = std::make_unique<ModuleJob>(ports.at(i), plans.at(std::size_t(i)));
        ModuleJob *raw = job.get();
        if (portThreads)
            raw->openThrough(&*portThreads);
        if (progress == Progress::Lines) {
            QObject::connect(raw, &ModuleJob::progressed, &loop, [raw, portWidth, last = QString()]() mutable {
                if (raw->stateText() == last)
                    return;
                last = raw->stateText();
                out(lineOf(*raw, portWidth, true));
            });
        }
        QObject::connect(raw, &ModuleJob::finished, &loop, [&running, &loop] {
            if (--running == 0)
                QTimer::singleShot(0, &loop, &QEventLoop::quit);
        });
        jobs.push_back(std::move(job));
    }
    // A stop asked for by a signal lets every module finish the section in
    // flight; the results are then given as usual.
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&jobs](int signalNumber) {
        for (const auto &job : jobs)
            job->stop(QStringLiteral("stopped by %1").arg(StopSignals::name(signalNumber)));
    });
    if (progress == Progress::Live) {
        draw();
        redraw.start();
    }
    for (const auto &job : jobs)
        QTimer::singleShot(0, job.get(), &ModuleJob::start);
    if (running > 0)
        loop.exec();
    if (progress == Progress::Live)
        draw();

    std::vector<JobResult> results;
    results.reserve(jobs.size());
    for (const auto &job : jobs)
        results.push_back(job->result());
    // The sessions close their ports on the way out.
    jobs.clear();
    QCoreApplication::processEvents();
    return results;
}

JobResult runJob(const QString &port, const JobPlan &plan)
{
    return runJobs(QStringList{port}, plan, Progress::Quiet).front();
}

} // namespace korva::cli
