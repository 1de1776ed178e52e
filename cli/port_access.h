#pragma once

#include "module_session.h"

#include <QString>

#include <memory>

namespace korva::cli {

// The serial port named portName (115200 8N1, no flow control), opened on the
// calling thread, which then owns it. Raises Error with the window's
// diagnosis of a port that does not open, in one line: no such port (and the
// ports there are), not a serial port, held by another program (which one),
// or not allowed to this user (the group that may use it, and how to join it).
std::unique_ptr<Port> openPort(const QString &portName);

// A session on that port, opened; raises Error as openPort does.
std::unique_ptr<ModuleSession> openSession(const QString &portName);

} // namespace korva::cli
