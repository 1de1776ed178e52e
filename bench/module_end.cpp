/*
 * Plays the device end of a serial line on a pseudo-terminal and times what the host sends.
 * start() opens both ends and launches a thread running serve(), which stamps each read with the
 * monotonic clock and passes its bytes singly to take(). There a small state machine tells
 * commands from payload, answers through send() and files each completed payload in m_done, which
 * m_mutex guards because callers read it from other threads.
 */
#include "module_end.h"

#include "simulated_module.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Zero means that no payload follows; take() then drops the byte without starting an exchange.
int payloadSize(std::uint8_t command)
{
    switch (command) {
    case 0x24: return 97;
    case 0x25: return 36;
    case 0x26: return 40;
    default: return 0;
    }
}

} // namespace

ModuleEnd::ModuleEnd()
{
    const korva::SettingsImage image = korva::SimulatedModule::factoryImage();
    m_image = QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

ModuleEnd::~ModuleEnd()
{
    // Join before closing, since the thread still polls these descriptors; after a start() that
    // failed early there is no thread to wake.
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const auto n = ::write(m_wake[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : {m_master, m_slave, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

std::int64_t ModuleEnd::nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

bool ModuleEnd::start(QString *error)
{
    // Reads errno, so it must run directly after the call that failed.
    const auto fail = [error](const char *what) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    char name[256] = {};
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0
        || ::ptsname_r(m_master, name, sizeof name) != 0)
        return fail("cannot set up a pseudo-terminal");
    m_path = QString::fromLocal8Bit(name);
    // Held open so the terminal stays up between the host's sessions.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0)
        return fail("cannot open the terminal's device");
    termios settings{};
    if (::tcgetattr(m_slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail("pipe");
    m_thread = std::thread([this] { serve(); });
    sched_param param{};
    param.sched_priority = 50;
    // If the system refuses real-time scheduling, the thread carries on at its normal priority and
    // m_realTime is false.
    m_realTime = ::pthread_setschedparam(m_thread.native_handle(), SCHED_FIFO, &param) == 0;
    return true;
}

std::vector<ModuleEnd::Exchange> ModuleEnd::exchanges() const
{
    const std::lock_guard lock(m_mutex);
    return m_done;
}

std::size_t ModuleEnd::exchangeCount() const
{
    const std::lock_guard lock(m_mutex);
    return m_done.size();
}

void ModuleEnd::clearExchanges()
{
    const std::lock_guard lock(m_mutex);
    m_done.clear();
}

void ModuleEnd::serve()
{
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    char buffer[4096];
    for (;;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        // One stamp serves the whole read, so bytes that arrive together share the same time.
        const std::int64_t at = nowNs();
        for (ssize_t i = 0; i < n; ++i)
            take(static_cast<std::uint8_t>(buffer[i]), at, i == 0);
    }
}

void ModuleEnd::take(std::uint8_t byte, std::int64_t at, bool newRead)
{
    // While a payload is outstanding, even 0x23 counts as data, not as a command.
    if (m_needed > 0) {
        if (m_current.bytes == 0)
            m_current.firstNs = at;
        // A piece is a read that contributed payload: 36 bytes arriving as 20 and then 16 give 2,
        // while a payload read together with its command gives 1.
        if (m_current.bytes == 0 || newRead)
            ++m_current.pieces;
        ++m_current.bytes;
        m_current.lastNs = at;
        if (--m_needed == 0) {
            const std::lock_guard lock(m_mutex);
            m_done.push_back(m_current);
        }
        return;
    }
    if (byte == 0x23) {
        if (m_answering)
            send(m_image);
        return;
    }
    const int size = payloadSize(byte);
    if (size == 0)
        return;
    m_current = Exchange{byte, at, 0, 0, 0, 0};
    m_needed = size;
    if (m_answering)
        send(QByteArray(1, char(korva::SimulatedModule::Ack)));
}

void ModuleEnd::send(const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + at, static_cast<size_t>(bytes.size() - at));
        if (n > 0) {
            // A short write resumes at the first unsent byte; a full terminal is polled for up to
            // 100 ms before the next try, and other errors drop the rest.
            at += n;
        } else if (errno == EAGAIN) {
            pollfd fd{m_master, POLLOUT, 0};
            ::poll(&fd, 1, 100);
        } else {
            return;
        }
    }
}
