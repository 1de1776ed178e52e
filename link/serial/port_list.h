#pragma once

#include <QList>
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

// The ports the system reports now, sorted by name with numbers in numeric
// order ("COM2" before "COM10").
QList<PortInfo> systemPorts();

} // namespace korva
