#include "pty_server.h"

#include "simulated_module.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace korva {

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyServer::PtyServer(SimulatedModule &module, QObject *parent)
    : QObject(parent)
    , m_module(module)
{
    connect(&m_module, &SimulatedModule::output, this, &PtyServer::send);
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

void PtyServer::close()
{
    const bool wasOpen = isOpen();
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
    if (!m_linkPath.isEmpty()) {
        if (QFileInfo(m_linkPath).isSymLink())
            ::unlink(QFile::encodeName(m_linkPath).constData());
        m_linkPath.clear();
    }
    if (wasOpen)
        emit closed();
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
    m_pending.append(bytes);
    onWritable();
}

void PtyServer::onWritable()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_master, m_pending.constData(), static_cast<size_t>(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: the terminal's buffer is full; wait until it drains
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(!m_pending.isEmpty());
}

} // namespace korva
