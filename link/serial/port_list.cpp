/*
 * Turns Qt's list of serial ports into PortInfo entries, one for each name, and sorts them with
 * ComPort::portNameLess.
 */
#include "port_list.h"

#include "com_port.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace korva {

QList<PortInfo> systemPorts()
{
    QList<PortInfo> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
#ifdef Q_OS_WIN
        const QString name = info.portName();
#else
        // The full path, such as "/dev/ttyUSB0", where Windows uses the short "COM3".
        const QString name = info.systemLocation();
#endif
        // A name reported twice keeps its first entry.
        if (std::any_of(ports.cbegin(), ports.cend(), [&](const PortInfo &p) { return p.name == name; }))
            continue;
        ports.append({name, info.description(), info.manufacturer(), info.serialNumber()});
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortInfo &a, const PortInfo &b) { return ComPort::portNameLess(a.name, b.name); });
    return ports;
}

} // namespace korva
