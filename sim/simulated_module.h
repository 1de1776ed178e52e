#pragma once

#include "fault_options.h"
#include "records.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <array>
#include <cstddef>

namespace korva {

// A monitor module as the host sees it over the serial line. Bytes from the
// host go in through receive(); the module's answers come out through
// output(). It keeps a settings image, a network block, a MAC block and a
// clock, and changes them as the host's commands say:
//
//   0x23                      answers the 464-byte settings image
//   0x24 n + 96 bytes         answers one byte, then stores channel n (1..4)
//   0x25 + 36 bytes           answers one byte, then stores the system record;
//                             an empty serial number (byte 0 is 0) leaves the
//                             one it has, unless told to store it as it comes
//   0x26 + 40 bytes           answers one byte, then stores the AUX record
//   0x40 + 13 bytes           answers one byte, then sets its clock
//   0x02 N code data sum      stores the network (0x81, 24 bytes) or MAC
//                             (0x91, 9 bytes) block when the sum is right;
//                             answers Ack, or Nak when it is not stored
//   0x06 code                 answers 0x06, length, code, then the first 22
//                             network bytes or the first 7 MAC bytes
//
// Every exchange is reported in hex through logged(). Timing (answer delay,
// payload time-out) runs on QTimer, so the owner's event loop must run.
//
// Told the line's rate, the module also logs a payload or frame whose bytes
// came over longer than they take on the line: the host did not send it in
// one piece.
class SimulatedModule : public QObject
{
    Q_OBJECT
public:
    static constexpr std::size_t NetworkBlockSize = 24;
    static constexpr std::size_t MacBlockSize = 9;
    static constexpr std::size_t ClockPayloadSize = 13;
    using NetworkBlock = std::array<quint8, NetworkBlockSize>;
    using MacBlock = std::array<quint8, MacBlockSize>;

    static constexpr quint8 Ack = 0x06;
    static constexpr quint8 Nak = 0x15;

    explicit SimulatedModule(FaultOptions options = {}, QObject *parent = nullptr);

    // Bytes from the host, in arrival order.
    void receive(const QByteArray &bytes);
    // The line's rate in baud (8N1) for the check of payloads; 0, the
    // default, checks nothing.
    void setLineRate(int baud);

    const SettingsImage &image() const { return m_image; }
    void setImage(const SettingsImage &image) { m_image = image; }
    const NetworkBlock &networkBlock() const { return m_network; }
    void setNetworkBlock(const NetworkBlock &block) { m_network = block; }
    const MacBlock &macBlock() const { return m_mac; }
    void setMacBlock(const MacBlock &block) { m_mac = block; }
    // The last clock payload taken (13 bytes), empty before the first.
    QByteArray clockPayload() const { return m_clock; }
    // The time that payload names, or an invalid QDateTime.
    QDateTime clockTime() const;

    // Commands recognised so far, answered or not.
    int commandCount() const { return m_commandCount; }
    // True while no command is under way (no payload or frame awaited).
    bool isIdle() const { return m_state == State::Idle; }
    // True once the module has left the line (vanish mode).
    bool hasVanished() const { return m_state == State::Gone; }

    // What the module holds when it comes from the factory: names,
    // thresholds, units, slave and serial numbers, an address 192.168.0.40.
    static SettingsImage factoryImage();
    static NetworkBlock factoryNetworkBlock();
    static MacBlock factoryMacBlock();

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void logged(const QString &line);
    // The module has left the line; whoever serves it should close the terminal.
    void vanished();

private:
    enum class State { Idle, Payload, FrameLength, FrameCode, FrameData, FrameSum, ReadCode, Gone };

    void takeByte(quint8 byte);
    void startCommand(quint8 byte);
    void finishPayload();
    void finishFrame();
    void finishReadRequest(quint8 code);
    void expectMore(State state);
    void giveUp();
    // Logs a payload or frame of this many bytes, just taken whole, that came
    // over longer than its bytes' time on the line.
    void checkInOnePiece(const QString &what, qsizetype bytes);
    // Decides whether command number m_commandCount, with these bytes, is answered.
    bool answers(quint8 lead, int code = -1);
    // Sends an answer, or the fault's version of it, after the reply delay.
    void answer(const QByteArray &bytes);
    void log(const QString &text);

    FaultOptions m_options;
    SettingsImage m_image;
    NetworkBlock m_network;
    MacBlock m_mac;
    QByteArray m_clock;

    State m_state = State::Idle;
    quint8 m_command = 0;
    qsizetype m_needed = 0;
    QByteArray m_payload;
    // The frame under way: length, code, data.
    quint8 m_frameLength = 0;
    quint8 m_frameCode = 0;
    QByteArray m_frameData;
    bool m_answering = true;

    int m_commandCount = 0;
    QTimer m_payloadTimer;
    QRandomGenerator m_random;
    QElapsedTimer m_clockSinceStart;
    qint64 m_byteNs = 0;         // a byte's time on the line; 0: not checked
    // When the bytes being taken arrived (all bytes of one read arrive
    // together, however long taking them lasts), and when the payload or
    // frame under way began to arrive; on m_clockSinceStart.
    qint64 m_arrivedNs = 0;
    qint64 m_firstByteNs = 0;
};

// Bytes as two-digit upper-case hex, separated by blanks.
QString hexBytes(const QByteArray &bytes);

} // namespace korva
