#pragma once

#include "clock_payload.h"
#include "enable_timer.h"
#include "module_request.h"
#include "network_config.h"
#include "port.h"
#include "records.h"
#include "send_all_sequencer.h"
#include "operation.h"
#include "trace_event.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <functional>
#include <memory>

namespace korva {

// One conversation with one module: the port, the reply window and the
// send-all run. The window, the command line and the tests all drive the
// module through a session; it knows nothing of controls.
//
// Every operation tests the port, writes its command in one Write, opens the
// reply window (200 ms, one shot), clears the reply buffer and records the
// pending request, in that order and without returning to event dispatch in
// between. Every byte received afterwards counts as the reply; bytes that
// arrive while no window is open are dropped (they can never be a reply) and
// only traced. When the window closes, an empty reply means the module is not
// ready; otherwise the operation is finished: a set transmits its payload one
// TransmitChar per byte and flushes once, a load takes its data from the reply.
//
// Each operation returns its request, which ends exactly once with a typed
// result (ModuleRequest): at the close of its window, at once when the port
// is closed, when the line fails or the port closes under it, or when a newer
// command replaces it. The session says nothing to the user: its callers
// turn results into their own words.
//
// Issuing while a window is open keeps the window's first expiry and replaces
// the pending request (it ends Replaced): only the latest command is
// finished, with the bytes received since its own clear.
//
// The session runs its own timers. An error raised while a window closes or a
// send-all step runs (a port that refuses a write, a section that does not
// pack) ends that step and is reported through failed(); the issuing calls
// raise korva::Error to their caller unchanged.
//
// A line that fails under an open port (the device vanished) ends the open
// request, ends a send-all run at once and is reported once, through
// lineLost(); nothing else is said about it.
class ModuleSession : public QObject
{
    Q_OBJECT
public:
    // Command bytes written at issue.
    static constexpr quint8 kLoadAllCommand = 0x23;
    static constexpr quint8 kChannelSetCommand = 0x24;
    static constexpr quint8 kSystemSetCommand = 0x25;
    static constexpr quint8 kAuxSetCommand = 0x26;
    static constexpr quint8 kClockSetCommand = 0x40;

    // The operations by their codes: ModuleSession::ChannelSet, ...
    using enum Operation;

    static constexpr int kReplyWindowMs = 200;

    // A session over a port it owns, or over one its caller keeps alive.
    explicit ModuleSession(std::unique_ptr<Port> port, QObject *parent = nullptr);
    explicit ModuleSession(Port &port, QObject *parent = nullptr);
    ~ModuleSession() override;

    Port &port() { return *m_port; }
    const Port &port() const { return *m_port; }
    bool isConnected() const { return m_port->Connected(); }

    // Opens the line (raises korva::Error when it cannot) / drops an open
    // reply window without any effect and closes the line.
    void open();
    void close();

    // Where syncClock takes the time from; the PC's local clock by default.
    void setTimeSource(std::function<QDateTime()> now);

    // The module's operations. The sends take a packed record; channelIndex
    // is 0..3 and the channel number index + 1 goes out before the record
    // (any other index raises korva::Error and sends nothing). Each returns
    // its request, owned by the session until it has ended.
    ModuleRequest *sendChannel(int channelIndex, const ChannelRecord &record);
    ModuleRequest *sendAux(const AuxRecord &record);
    ModuleRequest *sendSystem(const SystemRecord &record);
    ModuleRequest *loadAll();
    ModuleRequest *syncClock();
    ModuleRequest *setNetwork(const NetworkBlock &block);
    ModuleRequest *loadNetwork();
    ModuleRequest *setMac(const MacBlock &block);
    ModuleRequest *loadMac();

    // Send-all: every 500 ms the step callback is asked to send the section at
    // position 0..5 (channels 1..4, AUX, system) through the calls above; it
    // may raise korva::Error, which ends the run. A window that closes empty
    // ends the run one section later. A run that finds the port closed, at
    // its start or at a step, ends with sendAllPortClosed().
    using SectionStep = std::function<void(int position)>;
    void setSectionStep(SectionStep step);
    void startSendAll();
    // Ends a run at once, without a message; a section whose window is open
    // still ends as usual.
    void stopSendAll() { m_sequencer.stop(); }
    bool sendAllRunning() const { return m_sequencer.isRunning(); }

    // What the timers call; public for the window's named handlers and the
    // tests that fire the timers by hand. They raise korva::Error. Closing
    // with no window open does nothing.
    void closeReplyWindow();
    void sendAllStep();
    // Bytes have arrived: up to count of them join the reply (or are dropped
    // when no window is open).
    void onRxChar(int count);
    // Dis Con: the open window is dropped without any effect (its request
    // ends Cancelled); its reply stays as it was until the next command.
    void cancelReplyWindow() { dropOpenWindow(Outcome::Cancelled); }

    // Tests fire the timers by hand; in manual timing the session does not
    // act on its own timers' expiry.
    void setManualTiming(bool manual) { m_manualTiming = manual; }

    EnableTimer &replyTimer() { return m_replyTimer; }
    const EnableTimer &replyTimer() const { return m_replyTimer; }
    EnableTimer &sendAllTimer() { return m_sequencer.timer(); }
    const SendAllSequencer &sequencer() const { return m_sequencer; }

    // Whether a command waits for its reply window's close.
    enum class State { Idle, AwaitingReply };
    State state() const { return m_state; }
    bool isWindowOpen() const { return m_state == State::AwaitingReply; }
    // The request whose window is open; none when idle.
    ModuleRequest *pendingRequest() const { return m_request; }
    const QByteArray &replyBuffer() const { return m_replyBuffer; }
    // The last operation issued (a channel set before the first).
    Operation pendingOperation() const { return m_operation; }
    quint8 pendingChannel() const { return m_pendingChannel; }

    // The payloads as they go out at the close of their windows.
    const ChannelRecord &channelPayload() const { return m_channelPayload; }
    const SystemRecord &systemPayload() const { return m_systemPayload; }
    const AuxRecord &auxPayload() const { return m_auxPayload; }
    const ClockPayload &clockPayload() const { return m_clockPayload; }

    // The data of the last successful loads; zero before the first.
    const SettingsImage &settingsImage() const { return m_settingsImage; }
    const NetworkBlock &networkBlock() const { return m_networkBlock; }
    const MacBlock &macBlock() const { return m_macBlock; }
    // True once a load-all has been taken since the port was last opened.
    bool hasLoadedImage() const { return m_imageLoadedSinceOpen; }

Q_SIGNALS:
    // A load's data, as soon as it is taken, whoever asked for it; before
    // its request ends.
    void imageLoaded(const korva::SettingsImage &image);
    void networkLoaded(const korva::NetworkBlock &block);
    void macLoaded(const korva::MacBlock &block);
    void sendAllFinished(bool completed);
    // A send-all run found the port closed: at its start (no run began), or
    // at a step (the run has ended by now).
    void sendAllPortClosed();
    // An error raised while a window closed or a send-all step ran.
    void failed(const QString &message);
    // The line failed under an open port; the port is closed by now.
    void lineLost(const QString &message);
    // The port was opened or closed, for whatever reason.
    void connectionChanged(bool connected);
    // Everything that crosses the line, and every window's close.
    void traced(const korva::TraceEvent &event);

private:
    ModuleRequest *issue(const QByteArray &command, Operation operation, quint8 channelNumber = 0);
    template <typename Write>
    void onLine(Write &&write);
    void transmit(const QByteArray &payload);
    QByteArray payloadAtClose(Operation operation) const;
    OperationResult resultOfClose() const;
    void takeLoad(OperationResult &result);
    void dropOpenWindow(Outcome outcome);
    void onReplyTimer();
    void onSendAllTimer();
    void onConnectedChanged(bool connected);
    void onLineError(const QString &message);
    TraceEvent makeTrace(TraceEvent::Kind kind, const QByteArray &bytes, Operation operation,
                         Outcome outcome) const;
    bool isTraced() const;
    void trace(TraceEvent::Kind kind, const QByteArray &bytes = {}, Operation operation = LoadAll,
               Outcome outcome = Outcome::Done);

    std::unique_ptr<Port> m_ownedPort;
    Port *m_port;
    QElapsedTimer m_clock;
    std::function<QDateTime()> m_now;
    EnableTimer m_replyTimer;
    SendAllSequencer m_sequencer;
    bool m_manualTiming = false;

    QByteArray m_replyBuffer;
    State m_state = State::Idle;
    Operation m_operation = ChannelSet;
    quint8 m_pendingChannel = 0;
    ModuleRequest *m_request = nullptr;

    ChannelRecord m_channelPayload{};
    SystemRecord m_systemPayload{};
    AuxRecord m_auxPayload{};
    ClockPayload m_clockPayload{};

    SettingsImage m_settingsImage{};
    NetworkBlock m_networkBlock{};
    MacBlock m_macBlock{};
    bool m_imageLoadedSinceOpen = false;
};

} // namespace korva
