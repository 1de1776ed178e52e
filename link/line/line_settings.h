#pragma once

#include <QSerialPort>
#include <QString>
#include <QStringList>

#include <array>

namespace korva {

// The port that a new connection uses unless told otherwise: "COM1" on
// Windows, "/dev/ttyS0" elsewhere.
QString defaultPortName();

// Everything that sets up the serial line, applied together.
struct LineSettings
{
    // The baud-rate choice that stands for the port's custom baud rate.
    static constexpr qint32 CustomBaud = 0;
    // The choices offered besides Custom, slowest first.
    static constexpr std::array<qint32, 15> StandardBaudRates = {
        110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};

    QString portName = defaultPortName();
    // A standard rate, or CustomBaud: then the line runs at the port's custom baud rate.
    qint32 baudRate = 115200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;

    bool operator==(const LineSettings &) const = default;
};

} // namespace korva
