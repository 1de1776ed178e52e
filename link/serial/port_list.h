#pragma once

#include "port_info.h"

#include <QList>

namespace korva {

// The ports the system reports now, sorted by name with numbers in numeric
// order ("COM2" before "COM10").
QList<PortInfo> systemPorts();

} // namespace korva
