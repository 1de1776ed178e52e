#pragma once

#include "module_job.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace korva::cli {

// Runs one job per port in one event loop, all at once, until every one has
// finished. With live set, one line per port is kept up to date on the
// terminal; otherwise each change of state prints a plain line, unless quiet.
enum class Progress { Quiet, Lines, Live };
std::vector<JobResult> runJobs(const QStringList &ports, const JobPlan &plan, Progress progress);
// The same with a plan of its own for each port (plans[i] for ports[i]).
std::vector<JobResult> runJobs(const QStringList &ports, const std::vector<JobPlan> &plans, Progress progress);

// The same for a single port, without progress output.
JobResult runJob(const QString &port, const JobPlan &plan);

} // namespace korva::cli
