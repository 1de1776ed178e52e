/*
 * Polls a descriptor with a zero timeout, so the call returns at once.
 */
#include "input_waiting.h"

#ifdef Q_OS_UNIX
#include <poll.h>
#endif

namespace korva {

bool inputWaiting([[maybe_unused]] qintptr descriptor)
{
#ifdef Q_OS_UNIX
    if (descriptor < 0)
        return false;
    pollfd fd{};
    fd.fd = static_cast<int>(descriptor);
    fd.events = POLLIN;
    // A failed poll returns -1 and counts as no input.
    return ::poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
#else
    return false;
#endif
}

} // namespace korva
