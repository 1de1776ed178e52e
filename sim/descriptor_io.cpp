/*
 * Pushes queued bytes out through a non-blocking descriptor, and words errno for error messages.
 */
#include "descriptor_io.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korva {

void writeWhatFits(int fd, QByteArray &pending, QSocketNotifier *writable)
{
    while (!pending.isEmpty()) {
        const ssize_t n = ::write(fd, pending.constData(), static_cast<size_t>(pending.size()));
        if (n > 0) {
            // A short write leaves the tail queued: when 3 of 10 bytes go out, the next round
            // offers the other 7.
            pending.remove(0, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // full for now (EAGAIN), or gone: the reader sees that
    }
    // Left enabled on an empty queue, the notifier would fire again and again.
    if (writable)
        writable->setEnabled(!pending.isEmpty());
}

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace korva
