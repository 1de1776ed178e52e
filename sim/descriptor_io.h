#pragma once

#include <QByteArray>
#include <QString>

class QSocketNotifier;

namespace korva {

// Writes as much of pending to the non-blocking descriptor fd as it takes
// now and drops what went out; the rest waits until fd is writable again, for
// which writable (when given) is enabled exactly while anything is pending.
void writeWhatFits(int fd, QByteArray &pending, QSocketNotifier *writable);

// "what: the system's reason" for the system call that failed last (errno).
QString systemError(const char *what);

} // namespace korva
