#pragma once

#include "module_session.h"

#include <QString>

#include <memory>

namespace korva::cli {

// A session on the serial port named portName (115200 8N1, no flow control),
// opened. Raises Error with one line a person can act on: the port does not
// exist, is in use by another program, or may not be used by this user (with
// how to join the dialout group); otherwise the system's reason.
std::unique_ptr<ModuleSession> openSession(const QString &portName);

// Why opening portName failed, in those words; systemMessage is the open's own
// message, used when none of them applies.
QString openFailure(const QString &portName, const QString &systemMessage);

} // namespace korva::cli
