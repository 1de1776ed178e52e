#pragma once

#include <QString>

namespace korva {

// A serial port the system offers, with what it says about the device.
struct PortInfo {
    QString name; // the device as it is opened: "/dev/ttyUSB0", "COM3"
    QString description;
    QString manufacturer;
    QString serialNumber;

    // "description, manufacturer, serial number" with the empty ones left out.
    QString details() const;
};

} // namespace korva
