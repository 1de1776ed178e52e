#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

class QSocketNotifier;

namespace korva {

// A timer switched by an Enabled flag. Enabling a timer that already runs
// keeps its first expiry (a plain QTimer::start would restart it); disabling
// stops it. One-shot or periodic.
//
// Where the system offers a clock deadline the event loop can wait on (a
// timerfd on Linux), the timer expires on its deadline to a few microseconds,
// rather than to the millisecond of Qt's own timers; elsewhere a precise
// QTimer runs it. Either way timeout() is emitted from the event loop of the
// timer's thread, and a timer disabled after its deadline passed but before
// the event loop got to it does not fire.
//
// Events that were due with the deadline go first: bytes that arrived on a
// line before the deadline are taken in before timeout() is emitted, even
// when a busy machine lets the event loop see both at once.
class EnableTimer : public QObject
{
    Q_OBJECT
public:
    EnableTimer(int intervalMs, bool singleShot, QObject *parent = nullptr);
    ~EnableTimer() override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    int interval() const { return m_intervalMs; }
    // Milliseconds to the next expiry, rounded up; 0 when due, -1 when disabled.
    int remainingTime() const;

Q_SIGNALS:
    void timeout();

private:
    using Clock = std::chrono::steady_clock;

    void arm();
    void disarm();
    void onDeadline();
    void deliverExpiry();
    void onFallbackTimeout();

    const int m_intervalMs;
    const bool m_singleShot;
    bool m_enabled = false;
    Clock::time_point m_deadline{};
    // Periods passed at the deadline taken from the system, not yet delivered.
    long long m_pendingExpiries = 0;

    // The clock deadline, when the system has one; -1 otherwise.
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_fallback;
};

} // namespace korva
