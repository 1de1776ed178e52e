#pragma once

#include <QSerialPort>
#include <QString>

namespace korva {

// Why a port did not open, in plain words, to follow the system's error text:
//  - permission denied: who may use the device (its owner, group and
//    permissions) and how to join the group that may;
//  - in use: which process holds it, from the lock file or the processes'
//    open files, when the system says;
//  - no such device: the ports that do exist;
//  - a file, a folder or a device that is no terminal: not a serial port.
// retry says how to try again once the cause is gone; empty: the window's
// "click "Connect" again". Starts with a blank; empty when there is nothing
// to add.
QString explainOpenFailure(const QString &portName, QSerialPort::SerialPortError error, const QString &retry = {});

// The device a port name leads to, for opening and locking it: a path that
// exists (one with a '/', relative or not) with its links resolved, so that
// every spelling of one device is the same name; any other name as given (a
// bare name is looked up under /dev).
QString portDevice(const QString &portName);

// The process that holds portName open or locked, other than this one, as
// "process 1234 (name)"; empty when none is known.
QString portHolder(const QString &portName);

// Follows the message of a line lost while open.
QString lineLostAdvice();

} // namespace korva
