#include "pty_server.h"

#include "descriptor_io.h"
#include "device_watch.h"
#include "line_rate.h"
#include "simulated_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>


namespace korva {

namespace {

// The servers waiting for the next look at who holds their devices.
QSet<PtyServer *> censusWaiting;
QPointer<QTimer> censusTimer;
constexpr int kCensusDelayMs = 20;
// How long a closing paced terminal waits for its program to read what it sent.
constexpr qint64 kTakeLimitMs = 1000;
constexpr qint64 kNsPerMs = 1000 * 1000;
// How long the terminal may take to hand bytes written to it on to its reader.
constexpr qint64 kHandOnMs = 20;

} // namespace

PtyServer::PtyServer(SimulatedModule &module, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    connect(&m_module, &SimulatedModule::output, this, &PtyServer::send);
    m_lineTimer.setSingleShot(true);
    m_lineTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_lineTimer, &QTimer::timeout, this, &PtyServer::releaseArrived);
    m_lineClock.start();
}

void PtyServer::closeWhenSent()
{
    if (m_byteNs == 0) {
        close();
        return;
    }
    m_closeWhenSent = true;
    m_closeByNs = m_lineClock.nsecsElapsed() + qint64(m_onLine.size()) * m_byteNs + kTakeLimitMs * kNsPerMs;
    releaseArrived();
}

void PtyServer::setBaudRate(int baud)
{
    m_byteNs = byteNanoseconds(baud);
}

PtyServer::~PtyServer()
{
    close();
}

bool PtyServer::open()
{
    if (isOpen())
        return true;
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    char name[256] = {};
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || ::ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = systemError("cannot set up the pseudo-terminal");
        close();
        return false;
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    m_devicePath = QString::fromLocal8Bit(name);

    // Holding the device open keeps the terminal up while no program has it
    // open: without it the master side reads EIO (and polls as hung up)
    // between two programs' sessions.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) {
        m_error = systemError("cannot open the terminal's device");
        close();
        return false;
    }
    termios settings{};
    if (::tcgetattr(m_slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetispeed(&settings, B115200);
        ::cfsetospeed(&settings, B115200);
        ::tcsetattr(m_slave, TCSANOW, &settings);
    }

    watchOpens(name);

    m_readNotifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyServer::onReadable);
    m_writeNotifier = new QSocketNotifier(m_master, QSocketNotifier::Write, this);
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &PtyServer::onWritable);
    return true;
}

bool PtyServer::makeLink(const QString &path)
{
    if (!isOpen()) {
        m_error = QStringLiteral("the terminal is not open");
        return false;
    }
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        ::unlink(QFile::encodeName(path).constData());
    } else if (existing.exists()) {
        m_error = QStringLiteral("%1 exists and is not a symbolic link; it is left alone").arg(path);
        return false;
    }
    if (::symlink(QFile::encodeName(m_devicePath).constData(), QFile::encodeName(path).constData()) != 0) {
        m_error = systemError("cannot make the link");
        return false;
    }
    m_linkPath = path;
    return true;
}

void PtyServer::watchOpens(const char *device)
{
    // Watched only after the server's own open, so every event is a client's.
    m_watching = DeviceWatch::add(this, device, [this](bool closed) { onDeviceOpenedOrClosed(closed); });
    if (m_watching)
        m_clients = 0;
}

void PtyServer::requestCensus(PtyServer *server)
{
    censusWaiting.insert(server);
    if (!censusTimer) {
        censusTimer = new QTimer(QCoreApplication::instance());
        censusTimer->setSingleShot(true);
        QObject::connect(censusTimer, &QTimer::timeout, &PtyServer::runCensus);
    }
    censusTimer->start(kCensusDelayMs);
}

namespace {

// Descriptors, in every process that can be seen, that name one of the
// devices in wanted (which holds a count for each), but the ones in skip
// (this process's own descriptor of a device). Plain system calls: the look
// touches every descriptor of the machine, so it stats nothing.
void countHolders(QHash<QByteArray, int> &wanted, const QHash<int, QByteArray> &skip)
{
    const pid_t self = ::getpid();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return;
    while (const dirent *process = ::readdir(proc)) {
        char *end = nullptr;
        const long pid = std::strtol(process->d_name, &end, 10);
        if (end == process->d_name || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/fd", pid);
        DIR *fds = ::opendir(path);
        if (!fds)
            continue; // gone, or another user's
        while (const dirent *fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(::dirfd(fds), fd->d_name, target, sizeof target);
            if (n <= 0)
                continue;
            const QByteArray device(target, n);
            const auto counted = wanted.find(device);
            if (counted == wanted.end())
                continue;
            if (pid == self && skip.value(std::atoi(fd->d_name)) == device)
                continue;
            ++*counted;
        }
        ::closedir(fds);
    }
    ::closedir(proc);
}

std::function<void()> censusGate;
bool censusRunning = false;

} // namespace

void PtyServer::setCensusGate(std::function<void()> gate) { censusGate = std::move(gate); }

void PtyServer::runCensus()
{
    // One look at a time; the servers that ask meanwhile wait for the next.
    if (censusRunning)
        return;
    const QSet<PtyServer *> waiting = std::exchange(censusWaiting, {});
    if (waiting.isEmpty())
        return;
    // (inotify coalesces an open or close with the same one before it while
    // unread, so its events cannot be counted: the look counts.)
    auto wanted = std::make_shared<QHash<QByteArray, int>>();
    QHash<int, QByteArray> skip;
    QList<QPointer<PtyServer>> servers;
    for (PtyServer *server : waiting) {
        const QByteArray device = QFile::encodeName(server->m_devicePath);
        wanted->insert(device, 0);
        if (server->m_slave >= 0)
            skip.insert(server->m_slave, device);
        servers.append(server);
    }
    censusRunning = true;
    QThread *look = QThread::create([wanted, skip, gate = censusGate] {
        if (gate)
            gate();
        countHolders(*wanted, skip);
    });
    QObject::connect(look, &QThread::finished, QCoreApplication::instance(), [look, wanted, servers] {
        look->deleteLater();
        censusRunning = false;
        for (const QPointer<PtyServer> &server : servers) {
            if (server && server->isOpen())
                server->takeCount(wanted->value(QFile::encodeName(server->m_devicePath)));
        }
        if (!censusWaiting.isEmpty() && censusTimer)
            censusTimer->start(kCensusDelayMs);
    });
    look->start();
}

void PtyServer::takeCount(int held)
{
    if (!m_watching)
        return;
    const int before = m_clients;
    m_clients = held;
    if (m_closedSinceCount && m_clients == 0 && m_slave >= 0) {
        // Nobody but the server holds the device: an exclusive mode left by
        // the last client would refuse every later open by a normal user.
        ::ioctl(m_slave, TIOCNXCL);
    }
    m_closedSinceCount = false;
    if (m_clients != before)
        Q_EMIT clientCountChanged(m_clients);
}

void PtyServer::onDeviceOpenedOrClosed(bool closed)
{
    m_closedSinceCount = m_closedSinceCount || closed;
    requestCensus(this);
}

void PtyServer::close()
{
    const bool wasOpen = isOpen();
    censusWaiting.remove(this);
    DeviceWatch::remove(this);
    m_watching = false;
    m_clients = -1;
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
    m_pending.clear();
    m_onLine.clear();
    m_lineTimer.stop();
    m_closeWhenSent = false;
    if (!m_linkPath.isEmpty()) {
        if (QFileInfo(m_linkPath).isSymLink())
            ::unlink(QFile::encodeName(m_linkPath).constData());
        m_linkPath.clear();
    }
    if (wasOpen)
        Q_EMIT closed();
}

void PtyServer::onReadable()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_module.receive(QByteArray(buffer, static_cast<qsizetype>(n)));
            if (!isOpen()) // the module left the line while taking these bytes
                return;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN: all read. EIO would mean no program holds the device, which
        // cannot happen while the server holds it itself.
        return;
    }
}

void PtyServer::send(const QByteArray &bytes)
{
    if (!isOpen())
        return;
    if (m_byteNs == 0) {
        m_pending.append(bytes);
        onWritable();
        return;
    }
    // A line that was idle starts on the first of these bytes now.
    if (m_onLine.isEmpty())
        m_lineStartNs = std::max(m_lineStartNs, m_lineClock.nsecsElapsed());
    m_onLine.append(bytes);
    releaseArrived();
}

// Hands the terminal the bytes that have crossed the line by now, and waits
// for the next one to cross.
void PtyServer::releaseArrived()
{
    const qint64 now = m_lineClock.nsecsElapsed();
    if (!m_onLine.isEmpty()) {
        const qsizetype arrived = std::min<qsizetype>(m_onLine.size(), qsizetype((now - m_lineStartNs) / m_byteNs));
        if (arrived > 0) {
            m_pending.append(m_onLine.left(arrived));
            m_onLine.remove(0, arrived);
            m_lineStartNs += arrived * m_byteNs;
            m_lastReleaseNs = now;
            onWritable();
        }
        if (!m_onLine.isEmpty()) {
            m_lineTimer.start(int((m_lineStartNs + m_byteNs - now + kNsPerMs - 1) / kNsPerMs));
            return;
        }
    }
    if (!m_closeWhenSent || !isOpen())
        return;
    // What crossed a serial line stays with the program at its end; a
    // terminal that hangs up drops what that program has not read yet. The
    // terminal closes once the program has taken it all (counted a moment
    // after the last bytes, which the terminal hands on in its own time), or
    // gave it no look for a second.
    int unread = 0;
    const bool settled = now - m_lastReleaseNs >= kHandOnMs * kNsPerMs;
    if (now >= m_closeByNs
        || (m_pending.isEmpty() && settled && (::ioctl(m_slave, FIONREAD, &unread) != 0 || unread == 0)))
        close();
    else
        m_lineTimer.start(1);
}

void PtyServer::onWritable()
{
    writeWhatFits(m_master, m_pending, m_writeNotifier);
}

} // namespace korva

#include "moc_pty_server.cpp"
