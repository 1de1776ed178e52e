#pragma once

#include "port.h"
#include "port_call.h"

#include <QByteArray>
#include <QList>

#include <optional>

// A scriptable stand-in for the serial port. It records every Write,
// TransmitChar and Flush in call order, and it answers writes like a module would:
// asynchronously, from the event loop, some time after the write.
//
// Script: a write whose bytes start with a given prefix is answered with the
// given bytes after the given delay. One-shot answers (answerOnce) are used up
// in the order they were given, before the standing answers (answer); among
// standing answers the longest matching prefix wins, and a standing answer
// replaces the one given before for the same prefix. An empty answer, or a
// write that matches nothing, gets no reply at all.
//
// It starts closed, like the real port.
class FakePort : public korva::Port
{
    Q_OBJECT
public:
    explicit FakePort(QObject *parent = nullptr);

    void answer(const QByteArray &prefix, const QByteArray &reply, int delayMs = 0);
    void answerOnce(const QByteArray &prefix, const QByteArray &reply, int delayMs = 0);
    void clearScript();
    // The answers arrive in pieces of at most this many bytes, each announced
    // by its own RxChar (0: all at once).
    int chunkSize = 0;

    // Failures on demand: Open raises; Write raises; TransmitChar raises once
    // this many calls have succeeded (-1: never); Flush raises.
    bool failOpen = false;
    bool failWrite = false;
    int transmitLimit = -1;
    bool failFlush = false;
    // A failing write, transmit or flush finds the device gone: the port closes
    // before the error is raised, as the real port does.
    bool failureClosesPort = false;
    // The device goes away under the open port: it closes, then LineError.
    void vanish();

    // Bytes arrive now from the module (synchronously; dropped while closed).
    void deliver(const QByteArray &bytes);
    // The answers reach the port but are not reported (no RxChar) until
    // CollectArrived asks for them: an event loop too busy to get to them.
    bool unreported = false;
    // Answers scheduled and not yet delivered.
    int answersInFlight() const { return m_inFlight; }

    QList<PortCall> calls;

    bool Connected() const override { return m_open; }
    void setCustomBaudRate(qint32 baud) override { m_customBaud = baud; }
    qint32 customBaudRate() const override { return m_customBaud; }
    void Open() override;
    void Close() override;
    QByteArray ReadStr(qint64 count) override;
    void Write(const QByteArray &bytes) override;
    void TransmitChar(char byte) override;
    void Flush() override;
    void CollectArrived() override;

private:
    struct Answer {
        QByteArray prefix;
        QByteArray reply;
        int delayMs;
    };
    [[noreturn]] void fail(const QString &what);
    std::optional<Answer> takeAnswer(const QByteArray &written);
    void schedule(const QByteArray &written);

    QList<Answer> m_once;
    QList<Answer> m_standing;
    QByteArray m_incoming;
    bool m_open = false;
    qint32 m_customBaud = 9600;
    int m_inFlight = 0;
    qsizetype m_unreported = 0; // of m_incoming
    quint64 m_session = 0; // answers scheduled before a Close never arrive
};
