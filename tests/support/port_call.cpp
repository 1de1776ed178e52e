#include "port_call.h"

QList<QByteArray> writesIn(const QList<PortCall> &calls)
{
    QList<QByteArray> result;
    for (const PortCall &c : calls)
        if (c.kind == PortCall::Write)
            result.append(c.bytes);
    return result;
}

QByteArray transmittedIn(const QList<PortCall> &calls)
{
    QByteArray result;
    for (const PortCall &c : calls)
        if (c.kind == PortCall::Transmit)
            result.append(c.bytes);
    return result;
}
