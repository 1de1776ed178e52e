#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A serial device server on this machine: ser2net, bridging each given device
// (a simulated module's pseudo-terminal) to a raw TCP port of its own on
// 127.0.0.1, in the foreground, from a configuration file of its own.
//
// ser2net is a requirement of the suites that use this, not an option: when it
// is missing, problem() says so and the test fails.
class DeviceServer
{
public:
    // No devices: only looks for ser2net.
    explicit DeviceServer(const QStringList &devices);
    ~DeviceServer();
    DeviceServer(const DeviceServer &) = delete;
    DeviceServer &operator=(const DeviceServer &) = delete;

    // Empty once every port takes connections; otherwise why not.
    QString problem() const { return m_problem; }
    // The port name of device n (1 is the first): "tcp://127.0.0.1:PORT".
    QString port(int n) const { return m_ports.value(n - 1); }
    // Ends the server at once, as a device server that loses power: every
    // connection drops.
    void kill();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QStringList m_ports;
    QString m_problem;
};
