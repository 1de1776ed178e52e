#pragma once

#include <QString>

namespace korva {

// Where a serial device server takes raw TCP: a port named "tcp://HOST:PORT",
// HOST a host name, an IPv4 address or an IPv6 address in brackets, PORT 1 to
// 65535.
struct TcpAddress
{
    QString host;
    quint16 port = 0;

    // "HOST:PORT" ("[::1]:4001" for an IPv6 address).
    QString text() const;
    bool operator==(const TcpAddress &) const = default;
};

// True for a port name that names a device server: it starts with "tcp://"
// (in any case).
bool isTcpPortName(const QString &name);

// The address of a "tcp://HOST:PORT" name. On a malformed one, returns an
// empty host and sets *problem to what is wrong with it, naming the name.
TcpAddress parseTcpAddress(const QString &name, QString *problem);

} // namespace korva
