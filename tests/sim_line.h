#pragma once

#include "line_under_test.h"

// The real serial port (ComPort) on the pseudo-terminal of a korva410-sim
// process of its own, found through the environment variable KORVA410_SIM.
// The host's calls are recorded on the way to the port. The module answers as
// a module does, so only its own answers can be scripted: one Ack byte to a
// section send, a clock set or a framed set. A test that asks for anything
// else skips. settle() lets the module's 200 ms to answer run out after the
// last write.
//
// Returns nothing when the simulator is not there or does not start.
std::unique_ptr<LineUnderTest> makeSimLine();

// The same module behind a serial device server: ser2net bridges its
// pseudo-terminal to a TCP port on 127.0.0.1, and the real port reaches it as
// tcp://127.0.0.1:PORT.
std::unique_ptr<LineUnderTest> makeDeviceServerLine();
// Why the device-server line cannot be made here (ser2net missing); empty
// when it can.
QString deviceServerProblem();
