#pragma once

#include "line_settings.h"
#include "port.h"
#include "port_info.h"

#include <QList>

namespace korva {

// A serial port with its line settings, as the window and the "Setup" dialog
// use it: the real port (ComPort), or the window's port that loads the port
// libraries when first needed (OnDemandPort).
class SerialLine : public Port
{
    Q_OBJECT
public:
    using Port::Port;

    virtual const LineSettings &settings() const = 0;
    // Takes all settings at once. On an open port they take effect at once; a
    // changed port name closes the port and opens the newly named one, raising
    // Error when that fails (the port is closed then).
    virtual void applySettings(const LineSettings &settings) = 0;
    // The serial ports the system reports now, to choose from; raises Error
    // when they cannot be asked for.
    virtual QList<PortInfo> portChoices() const = 0;
};

} // namespace korva
