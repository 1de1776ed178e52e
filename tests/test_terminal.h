/*
 * Opens a pseudo-terminal pair for one test and closes both descriptors with the object. The
 * constructor reports no failure itself, so ask ok() before using device.
 */
#pragma once

#include <QString>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// A pseudo-terminal of the test's own, its other end kept open with it.
struct TestTerminal {
    int master = -1;
    int keep = -1;
    QString device;
    TestTerminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        device = QString::fromLocal8Bit(::ptsname(master));
        // With this end held, the master sees no hang-up when another user of the device closes
        // it.
        keep = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    }
    ~TestTerminal()
    {
        if (keep >= 0)
            ::close(keep);
        if (master >= 0)
            ::close(master);
    }
    TestTerminal(const TestTerminal &) = delete;
    TestTerminal &operator=(const TestTerminal &) = delete;
    bool ok() const { return master >= 0 && keep >= 0; }
};
