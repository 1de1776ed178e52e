#pragma once

#include "clock_payload.h"
#include "control_panel.h"
#include "enable_timer.h"
#include "network_config.h"
#include "port.h"
#include "records.h"
#include "send_all_state.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>

#include <functional>

namespace korva {

// The host's side of every exchange with the module. An operation packs what it
// sends (section sends), tests the port, writes its command in one Write, opens
// the reply window (Timer1, 200 ms, one shot), clears the ReplyBuffer and
// records the PendingOperation, in that order and without returning to event
// dispatch in between. Every byte received afterwards counts as the reply. When
// the window closes (Timer1Timer), an empty ReplyBuffer means the module is not
// ready; otherwise the pending operation is finished: a set transmits its
// payload one TransmitChar per byte, a load takes its data from the reply.
//
// Issuing while a window is open keeps the window's first expiry and replaces
// the pending operation: only the latest command is finished, with the bytes
// received since its own clear.
//
// Wiring: the owner connects the port's RxChar to onRxChar. Timer1Timer and the
// issuing operations raise korva::Error (a field that does not convert, a port
// that refuses a write) unchanged, so the owner connects timer1().timeout to
// Timer1Timer through the same error display as its button handlers. Messages
// and displays are signals, emitted synchronously, in this order on a load:
// the data is copied, then imageLoaded / networkLoaded / macLoaded (the owner
// shows the data), then the message.
class CommandProtocol : public QObject
{
    Q_OBJECT
public:
    // Command bytes written at issue.
    static constexpr quint8 kLoadAllCommand = 0x23;
    static constexpr quint8 kChannelSetCommand = 0x24;
    static constexpr quint8 kSystemSetCommand = 0x25;
    static constexpr quint8 kAuxSetCommand = 0x26;
    static constexpr quint8 kClockSetCommand = 0x40;

    // PendingOperation codes.
    enum Operation : qint32 {
        ChannelSet = 0,
        SystemSet = 1,
        AuxSet = 2,
        LoadAll = 3,
        ClockSet = 4,
        NetworkSet = 20,
        NetworkLoad = 21,
        MacSet = 22,
        MacLoad = 23,
    };

    static constexpr int kReplyWindowMs = 200;

    CommandProtocol(Port &port, SendAllState &sendAll, QObject *parent = nullptr);

    // Where syncClock takes the time from; the PC's local clock by default.
    void setTimeSource(std::function<QDateTime()> now);

    // "Send Set Ch1".."Ch4": packs channel tag % 4 into ChannelStaging, then
    // writes 0x24 and remembers the channel number (index + 1) in
    // PendingChannel. At close: the channel number, then the 96 record bytes.
    void sendChannel(ControlPanel &panel, int tag);
    // "Send Set Aux": packs AuxStaging, writes 0x26. At close: its 40 bytes.
    void sendAux(const ControlPanel &panel);
    // "Send Set Data": packs SystemStaging, writes 0x25. At close: its 36 bytes.
    void sendSystem(const ControlPanel &panel);
    // "Load" (and Connect): writes 0x23. At close: the first 464 reply bytes
    // become the SettingsImage. A shorter reply changes nothing and says so.
    void loadAll();
    // "Time Syn": builds the ClockPayload from the time source, writes 0x40.
    // At close: the 13 payload bytes.
    void syncClock();
    // Network and MAC set and load. The sets fill their block from the edits
    // first; with the port closed all four return silently.
    void setNetwork(const ControlPanel &panel);
    void loadNetwork();
    void setMac(const ControlPanel &panel);
    void loadMac();

    // Bytes have arrived: up to count of them are appended to the ReplyBuffer.
    void onRxChar(int count);
    // Close of the reply window.
    void Timer1Timer();
    // Dis Con: the open window is dropped without any effect or message.
    void cancelReplyWindow();

    const QByteArray &replyBuffer() const { return m_replyBuffer; }
    qint32 pendingOperation() const { return m_pendingOperation; }
    quint8 pendingChannel() const { return m_pendingChannel; }
    const SettingsImage &settingsImage() const { return m_settingsImage; }
    const ChannelRecord &channelStaging() const { return m_channelStaging; }
    const SystemRecord &systemStaging() const { return m_systemStaging; }
    const AuxRecord &auxStaging() const { return m_auxStaging; }
    const NetworkBlock &networkBlock() const { return m_networkBlock; }
    const MacBlock &macBlock() const { return m_macBlock; }
    const ClockPayload &clockPayload() const { return m_clockPayload; }
    EnableTimer &timer1() { return m_timer1; }
    const EnableTimer &timer1() const { return m_timer1; }

signals:
    // " Com Port Not Connect ", " Send OK ", " Load OK ", " Not Ready ", or the
    // notice of an incomplete load-all answer.
    void message(const QString &text);
    // The SettingsImage holds a new load: show it (load_disp).
    void imageLoaded();
    // The NetworkBlock / MacBlock holds a new read: show it (net_disp 1 / 11).
    void networkLoaded();
    void macLoaded();

private:
    // Write, (channel set: remember the channel number,) open the window, clear
    // the reply, set the pending operation. With the port closed: the message
    // unless silent, nothing else.
    void issue(const QByteArray &command, Operation operation, bool silentWhenClosed = false,
               quint8 channelNumber = 0);
    void transmit(std::span<const quint8> bytes);
    void sendOk();
    void finishLoadAll();
    void finishNetworkLoad();
    void finishMacLoad();

    Port &m_port;
    SendAllState &m_sendAll;
    std::function<QDateTime()> m_now;

    QByteArray m_replyBuffer;
    qint32 m_pendingOperation = 0;
    quint8 m_pendingChannel = 0;
    EnableTimer m_timer1;

    SettingsImage m_settingsImage{};
    ChannelRecord m_channelStaging{};
    SystemRecord m_systemStaging{};
    AuxRecord m_auxStaging{};
    NetworkBlock m_networkBlock{};
    MacBlock m_macBlock{};
    ClockPayload m_clockPayload{};
};

} // namespace korva
