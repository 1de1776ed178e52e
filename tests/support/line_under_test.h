#pragma once

#include "port.h"
#include "port_call.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>

// The serial line a link suite runs on: the port the host drives, the record
// of what the host did on it, and the module at the other end. The suites get
// their line from a factory, so the same sequencing runs on the scripted fake
// and on any other line that can play the module.
class LineUnderTest
{
public:
    virtual ~LineUnderTest() = default;

    virtual korva::Port &port() = 0;
    // The host's Write and TransmitChar calls so far, in call order (its
    // Flush calls are left out).
    virtual QList<PortCall> calls() const = 0;

    // Scripts the module: a write starting with prefix is answered with reply
    // after delayMs (an empty reply: no answer). answerOnce applies to the next
    // matching write only, ahead of the standing answers; a standing answer
    // replaces the earlier one for the same prefix. False when this line
    // cannot be scripted so (the test then skips).
    virtual bool answer(const QByteArray &prefix, const QByteArray &reply, int delayMs = 0) = 0;
    virtual bool answerOnce(const QByteArray &prefix, const QByteArray &reply, int delayMs = 0) = 0;

    // Waits until every answer under way has arrived. False on a time-out.
    virtual bool settle() = 0;
};

// Inside a test function: scripts the module, or skips the test on a line
// that cannot be scripted so.
#define SCRIPT_OR_SKIP(call)                                                                                           \
    do {                                                                                                               \
        if (!(call))                                                                                                   \
            QSKIP("the module on this line cannot be scripted so");                                                    \
    } while (false)

// Makes a new line for each test; nothing when the line is not available here.
using LineFactory = std::function<std::unique_ptr<LineUnderTest>()>;

// The scripted fake port (FakePort).
std::unique_ptr<LineUnderTest> makeFakeLine();
class FakePort;
// The fake behind a line made by makeFakeLine, for the failure switches.
FakePort *fakePortOf(LineUnderTest &line);
