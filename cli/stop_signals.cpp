/*
 * Carries a signal into the Qt event loop through a pipe: the handler notes the number and writes
 * one byte, the notifier on the read end wakes the loop, and stopRequested() is emitted there,
 * where ordinary code may run.
 */
#include "stop_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korva::cli {

namespace {

volatile std::sig_atomic_t g_received = 0;
int g_pipe[2] = {-1, -1};

// Only async-signal-safe calls in here.
extern "C" void onStopSignal(int signalNumber)
{
    // A second Ctrl-C ends the process with 128 + 2 = 130; _exit runs no destructors or exit
    // handlers.
    if (g_received != 0)
        _exit(128 + signalNumber);
    // Set before the byte is written, because the reader of that byte emits this number.
    g_received = signalNumber;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

bool installOnce()
{
    // The static runs this once per process: later objects share the pipe and handlers, and a
    // failed pipe is not tried again.
    static const bool installed = [] {
        if (::pipe(g_pipe) != 0)
            return false;
        // Non-blocking, so a full pipe cannot hold up the handler, and the draining read loop ends
        // once the pipe is empty.
        for (const int end : g_pipe) {
            ::fcntl(end, F_SETFD, FD_CLOEXEC);
            ::fcntl(end, F_SETFL, O_NONBLOCK);
        }
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signalNumber : {SIGINT, SIGTERM})
            ::sigaction(signalNumber, &action, nullptr);
        return true;
    }();
    return installed;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (!installOnce())
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        Q_EMIT stopRequested(int(g_received));
    });
    // A signal that came before this object was made is told at once.
    if (g_received != 0)
        QMetaObject::invokeMethod(this, [this] { Q_EMIT stopRequested(int(g_received)); }, Qt::QueuedConnection);
}

StopSignals::~StopSignals() = default;

int StopSignals::received() { return int(g_received); }

QString StopSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGTERM: return QStringLiteral("SIGTERM");
    default: return QStringLiteral("signal %1").arg(signalNumber);
    }
}

} // namespace korva::cli

#include "moc_stop_signals.cpp"
