/*
 * Reduces a log of port calls to the views that tests compare, keeping the order of the calls in
 * each.
 */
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

QList<PortCall> withoutFlushes(const QList<PortCall> &calls)
{
    QList<PortCall> result;
    for (const PortCall &c : calls)
        if (c.kind != PortCall::Flush)
            result.append(c);
    return result;
}

QList<QByteArray> flushesIn(const QList<PortCall> &calls)
{
    QList<QByteArray> result;
    QByteArray queued;
    // Transmits of A and B, a flush, a transmit of C and two flushes give AB, C and an empty
    // entry. Bytes after the last flush are left out, and writes are ignored.
    for (const PortCall &c : calls) {
        if (c.kind == PortCall::Transmit) {
            queued.append(c.bytes);
        } else if (c.kind == PortCall::Flush) {
            result.append(queued);
            queued.clear();
        }
    }
    return result;
}
