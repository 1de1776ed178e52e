#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace korva {

class SimulatedModule;

// Serves a SimulatedModule on a pseudo-terminal: what a program writes to the
// terminal's device (the slave side) reaches the module, and the module's
// answers come back out of it. The line is raw (no echo, no line editing).
//
// The server holds a descriptor of the device itself, so the terminal stays up
// while no program has it open; everything is driven by socket notifiers.
//
// A program that opens the device in exclusive mode (TIOCEXCL, as serial
// ports do) sets that mode on the terminal, which outlives the program because
// the server still holds the device. The server watches the device being
// closed (Linux: inotify) and clears the exclusive mode once no other process
// it can see holds the device, however the last one went, so that the next
// program can open it.
//
// A pseudo-terminal hands bytes over at once, whatever speed it is set to. At
// a given line rate the server paces the module's answers as a serial line
// would: each byte reaches the terminal once its ten bits (8N1) would have
// crossed the line, one after the other.
class PtyServer : public QObject
{
    Q_OBJECT
public:
    explicit PtyServer(SimulatedModule &module, QObject *parent = nullptr);
    ~PtyServer() override;

    // Creates the terminal. False, with a reason in errorString(), on failure.
    bool open();
    // The device path programs open, e.g. /dev/pts/3.
    QString devicePath() const { return m_devicePath; }
    // Makes path a symbolic link to the device, replacing an old link there;
    // removed again by close().
    bool makeLink(const QString &path);
    // Closes the terminal: programs that have it open see the line hang up.
    // Bytes still on their way are lost, as on a line that is cut.
    void close();
    // Closes the terminal once the bytes on their way have crossed the line
    // and the program at its end has read them (at once when not paced).
    void closeWhenSent();
    // Paces what the module sends at baud (8N1); 0, the default, sends it as
    // fast as the terminal takes it.
    void setBaudRate(int baud);
    bool isOpen() const { return m_master >= 0; }
    QString errorString() const { return m_error; }

    // Descriptors of the device held by other processes, as of the last open
    // or close; -1 where opens and closes cannot be watched.
    int clientCount() const { return m_clients; }

    // Runs on the look's own thread before each look through the processes'
    // descriptors; none by default. Lets a test hold a look up.
    static void setCensusGate(std::function<void()> gate);

Q_SIGNALS:
    void closed();
    // A program opened or closed the device; the exclusive mode is already
    // cleared when count is 0.
    void clientCountChanged(int count);

private:
    void onReadable();
    void onWritable();
    void send(const QByteArray &bytes);
    void releaseArrived();
    void watchOpens(const char *device);
    void onDeviceOpenedOrClosed(bool closed);
    // One look through every process's descriptors answers all the servers
    // of the process that asked since the last look, a moment after the last
    // one asked: a rack whose devices are opened at once costs one look, not
    // one per module. The look runs on a thread of its own, so that the
    // modules answer (and pace their answers) meanwhile, however long it
    // takes on a busy machine.
    static void requestCensus(PtyServer *server);
    static void runCensus();
    void takeCount(int held);

    SimulatedModule &m_module;
    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    bool m_watching = false;
    int m_clients = -1;
    bool m_closedSinceCount = false;
    QByteArray m_pending; // arrived at the far end, not yet taken by the terminal
    // Paced sending: the bytes on their way over the line, and when the first
    // of them started (on m_lineClock).
    qint64 m_byteNs = 0;
    QByteArray m_onLine;
    qint64 m_lineStartNs = 0;
    QElapsedTimer m_lineClock;
    QTimer m_lineTimer;
    bool m_closeWhenSent = false;
    qint64 m_closeByNs = 0; // closes by then even when not all was read
    qint64 m_lastReleaseNs = 0;
    QString m_devicePath;
    QString m_linkPath;
    QString m_error;
};

} // namespace korva
