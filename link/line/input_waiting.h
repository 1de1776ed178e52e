#pragma once

#include <QtGlobal>

namespace korva {

// Whether the system holds input for the descriptor (bytes to read, or a
// hang-up that a read reveals), asked without waiting. False where the
// system cannot be asked, and for an invalid descriptor.
bool inputWaiting(qintptr descriptor);

} // namespace korva
