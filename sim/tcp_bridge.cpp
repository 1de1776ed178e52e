/*
 * Carries bytes both ways between one TCP client and the module's terminal, driven by socket
 * notifiers on the owner's event loop. start() opens both ends and must succeed before anything
 * moves. Each direction has a queue: what drain() reads from one side is appended to it, and
 * writeWhatFits() passes it on to the other, with a write notifier for what is left over. The
 * client's descriptor, notifiers and outgoing queue live and die together in dropClient(), while
 * the terminal and the listener stay open until destruction.
 */
#include "tcp_bridge.h"

#include "descriptor_io.h"

#include <QFile>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace korva {

namespace {

// Connections waiting to be taken: a rack's client connects to all its
// modules at once.
constexpr int kBacklog = 64;

// Everything that waits at fd, without waiting; false once the other end has gone.
bool drain(int fd, QByteArray &into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Only "nothing more for now" counts as still open; end of file (n is 0) and other errors
        // both give false. Bytes read before that are already in the caller's buffer.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

} // namespace

TcpBridge::TcpBridge(QObject *parent)
    : QObject(parent)
{
}

TcpBridge::~TcpBridge()
{
    // Notifiers go before their descriptors are closed, so that none watches a number the system
    // may hand out again.
    dropClient();
    delete m_listenerReadable;
    delete m_deviceReadable;
    delete m_deviceWritable;
    if (m_listener >= 0)
        ::close(m_listener);
    if (m_device >= 0)
        ::close(m_device);
}

bool TcpBridge::start(const QString &device, quint16 port)
{
    // Without O_NONBLOCK, drain() would hang in its last read instead of seeing EAGAIN.
    m_device = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_device < 0) {
        m_error = systemError("cannot open the module's terminal");
        return false;
    }
    termios settings{};
    // Raw mode stops the terminal layer from echoing, waiting for line ends or translating CR and
    // LF, which would spoil binary records.
    if (::tcgetattr(m_device, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_device, TCSANOW, &settings);
    }
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname() writes the bound address back here, so with port 0 m_port below becomes the
    // port the system picked.
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, kBacklog) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        m_error = systemError(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port).toLocal8Bit().constData());
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_deviceReadable = new QSocketNotifier(m_device, QSocketNotifier::Read, this);
    connect(m_deviceReadable, &QSocketNotifier::activated, this, &TcpBridge::onDeviceReadable);
    m_deviceWritable = new QSocketNotifier(m_device, QSocketNotifier::Write, this);
    // Off at first: a descriptor with room to write would activate it on each turn of the event
    // loop.
    m_deviceWritable->setEnabled(false);
    connect(m_deviceWritable, &QSocketNotifier::activated, this, [this] { writeWhatFits(m_device, m_toDevice, m_deviceWritable); });
    m_listenerReadable = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenerReadable, &QSocketNotifier::activated, this, &TcpBridge::onConnection);
    return true;
}

void TcpBridge::onConnection()
{
    for (;;) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0)
            return; // all taken
        // Dropped inside the loop, so when three connections wait, the last one taken is the one
        // that stays.
        dropClient();
        m_client = client;
        // A module's answer leaves as it comes off the line.
        const int yes = 1;
        ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        m_clientReadable = new QSocketNotifier(m_client, QSocketNotifier::Read, this);
        connect(m_clientReadable, &QSocketNotifier::activated, this, &TcpBridge::onClientReadable);
        m_clientWritable = new QSocketNotifier(m_client, QSocketNotifier::Write, this);
        m_clientWritable->setEnabled(false);
        connect(m_clientWritable, &QSocketNotifier::activated, this, [this] { writeWhatFits(m_client, m_toClient, m_clientWritable); });
    }
}

void TcpBridge::onDeviceReadable()
{
    QByteArray arrived;
    drain(m_device, arrived);
    // Nobody connected: what the module says is lost, as on an unwatched line.
    if (m_client < 0 || arrived.isEmpty())
        return;
    m_toClient.append(arrived);
    writeWhatFits(m_client, m_toClient, m_clientWritable);
}

void TcpBridge::onClientReadable()
{
    const bool open = drain(m_client, m_toDevice);
    // Forwarded before the connection is dropped, so a command sent just before the client closes
    // still reaches the module.
    writeWhatFits(m_device, m_toDevice, m_deviceWritable);
    if (!open)
        dropClient();
}

void TcpBridge::dropClient()
{
    delete m_clientReadable;
    m_clientReadable = nullptr;
    delete m_clientWritable;
    m_clientWritable = nullptr;
    if (m_client >= 0)
        ::close(m_client);
    m_client = -1;
    // A later client must not receive answers meant for this one. m_toDevice is kept, so commands
    // already taken still go out.
    m_toClient.clear();
}

} // namespace korva

#include "moc_tcp_bridge.cpp"
