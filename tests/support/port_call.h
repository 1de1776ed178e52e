#pragma once

#include <QByteArray>
#include <QList>

// One call the host made on the port: a Write with all its bytes, a
// TransmitChar with its one byte, or a Flush (no bytes).
struct PortCall {
    enum Kind { Write, Transmit, Flush } kind;
    QByteArray bytes;
    friend bool operator==(const PortCall &, const PortCall &) = default;
};

inline PortCall written(const QByteArray &bytes) { return {PortCall::Write, bytes}; }
inline PortCall written(char byte) { return {PortCall::Write, QByteArray(1, byte)}; }
inline PortCall flushed() { return {PortCall::Flush, QByteArray()}; }

// Every byte of `bytes` as its own TransmitChar.
inline QList<PortCall> transmittedEach(const QByteArray &bytes)
{
    QList<PortCall> calls;
    for (char byte : bytes)
        calls.append({PortCall::Transmit, QByteArray(1, byte)});
    return calls;
}

QList<QByteArray> writesIn(const QList<PortCall> &calls);   // the Write calls only
QByteArray transmittedIn(const QList<PortCall> &calls);     // the TransmitChar bytes, in order
QList<PortCall> withoutFlushes(const QList<PortCall> &calls); // the Write and TransmitChar calls
// What each Flush handed to the line: the TransmitChar bytes since the
// previous Flush (or the start), one entry per Flush, in order.
QList<QByteArray> flushesIn(const QList<PortCall> &calls);
