#include "enable_timer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace korva {

namespace {

#ifdef Q_OS_LINUX
timespec toTimespec(std::chrono::nanoseconds ns)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(ns);
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds.count());
    result.tv_nsec = static_cast<long>((ns - seconds).count());
    return result;
}
#endif

} // namespace

EnableTimer::EnableTimer(int intervalMs, bool singleShot, QObject *parent)
    : QObject(parent)
    , m_intervalMs(std::max(intervalMs, 0))
    , m_singleShot(singleShot)
{
#ifdef Q_OS_LINUX
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &EnableTimer::onDeadline);
        return;
    }
#endif
    m_fallback.setTimerType(Qt::PreciseTimer);
    m_fallback.setInterval(m_intervalMs);
    m_fallback.setSingleShot(singleShot);
    connect(&m_fallback, &QTimer::timeout, this, &EnableTimer::onFallbackTimeout);
}

EnableTimer::~EnableTimer()
{
    delete m_notifier;
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void EnableTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_pendingExpiries = 0;
    if (enabled)
        arm();
    else
        disarm();
}

int EnableTimer::remainingTime() const
{
    if (!m_enabled)
        return -1;
    const auto left = m_deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

void EnableTimer::arm()
{
    const std::chrono::milliseconds interval(m_intervalMs);
    m_deadline = Clock::now() + interval;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // A zero value would disarm: a zero interval is due at once.
        itimerspec spec{};
        spec.it_value = toTimespec(std::max<std::chrono::nanoseconds>(interval, std::chrono::nanoseconds(1)));
        if (!m_singleShot)
            spec.it_interval = spec.it_value;
        ::timerfd_settime(m_fd, 0, &spec, nullptr);
        return;
    }
#endif
    m_fallback.start();
}

void EnableTimer::disarm()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // Disarming also clears an expiry the event loop has not taken yet.
        const itimerspec stop{};
        ::timerfd_settime(m_fd, 0, &stop, nullptr);
        return;
    }
#endif
    m_fallback.stop();
}

void EnableTimer::onDeadline()
{
#ifdef Q_OS_LINUX
    std::uint64_t expiries = 0;
    if (::read(m_fd, &expiries, sizeof expiries) != static_cast<ssize_t>(sizeof expiries) || expiries == 0)
        return; // disarmed or re-armed since the line became readable
    if (!m_enabled)
        return;
    // Delivered from the next turn of the event loop, after whatever else
    // became ready with the deadline in this one.
    const bool queued = m_pendingExpiries > 0;
    m_pendingExpiries += static_cast<long long>(expiries);
    if (!queued)
        QMetaObject::invokeMethod(this, &EnableTimer::deliverExpiry, Qt::QueuedConnection);
#endif
}

void EnableTimer::deliverExpiry()
{
    const long long expiries = std::exchange(m_pendingExpiries, 0);
    if (expiries == 0 || !m_enabled)
        return; // disabled (or disabled and enabled again) meanwhile
    if (m_singleShot) {
        m_enabled = false;
        disarm();
    } else {
        // Missed periods are not made up: one timeout, the next on the period's grid.
        m_deadline += std::chrono::milliseconds(m_intervalMs) * expiries;
    }
    Q_EMIT timeout();
}

void EnableTimer::onFallbackTimeout()
{
    if (!m_enabled)
        return;
    if (m_singleShot)
        m_enabled = false;
    else
        m_deadline = Clock::now() + std::chrono::milliseconds(m_intervalMs);
    Q_EMIT timeout();
}

} // namespace korva

#include "moc_enable_timer.cpp"
