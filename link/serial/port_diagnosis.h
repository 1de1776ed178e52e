#pragma once

#include <QSerialPort>
#include <QString>

namespace korva {

// Why a port did not open, in plain words, to follow the system's error text:
//  - permission denied: who may use the device (its owner, group and
//    permissions) and how to join the group that may;
//  - in use: which process holds it, from the lock file or the processes'
//    open files, when the system says;
//  - no such device: the ports that do exist.
// Starts with a blank; empty when there is nothing to add.
QString explainOpenFailure(const QString &portName, QSerialPort::SerialPortError error);

// The process that holds portName open or locked, other than this one, as
// "process 1234 (name)"; empty when none is known.
QString portHolder(const QString &portName);

// Follows the message of a line lost while open.
QString lineLostAdvice();

} // namespace korva
