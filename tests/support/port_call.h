#pragma once

#include <QByteArray>
#include <QList>

// One call the host made on the port: a Write with all its bytes, or a
// TransmitChar with its one byte.
struct PortCall {
    enum Kind { Write, Transmit } kind;
    QByteArray bytes;
    friend bool operator==(const PortCall &, const PortCall &) = default;
};

inline PortCall written(const QByteArray &bytes) { return {PortCall::Write, bytes}; }
inline PortCall written(char byte) { return {PortCall::Write, QByteArray(1, byte)}; }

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
