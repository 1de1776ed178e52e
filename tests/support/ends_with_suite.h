#pragma once

#include <QProcess>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

// A program a suite keeps running beside it (a simulated module, a device
// server) ends when the suite's process ends, however it ends. A suite that
// crashes would otherwise leave it running, holding the test runner's output
// pipe open, and the runner would wait for its time-out before reporting the
// crash.
inline void endsWithSuite(QProcess &process)
{
#ifdef Q_OS_LINUX
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    Q_UNUSED(process);
#endif
}
