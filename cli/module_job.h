#pragma once

#include "kept_identity.h"
#include "port_threads.h"
#include "settings_source.h"

#include "module_session.h"
#include "settings_reader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace korva::cli {

// What one module's run does, in this order: open the port; read the module
// as found (load-all, network, MAC) and make sure the answer looks like a
// module's settings; keep the as-found backup; write the chosen sections one
// after the other, the first as soon as the read is done (then a command
// every 500 ms, as the window's send-all), the network block, the MAC block
// and the clock, as asked; give the module 300 ms to take the last payload;
// read back what was written (the settings image for the sections, the
// network and MAC blocks when they were written) and compare it with what
// was sent. The first failure ends the run: nothing is written after it, but
// a payload already due still goes out, and is given its time, before the
// port is closed.
struct JobPlan {
    // Reads the module whole (settings image, network and MAC blocks) first.
    bool read = true;

    // The settings to write, made from the module's as-found settings (which
    // it may keep in part); none: nothing is written.
    std::function<ValuePanel(const ValuePanel &asFound)> target;
    // Chooses, once the module has been read, which of the sections and
    // blocks above are written: those where the target differs from the
    // module as found. None chosen: nothing is written, nor backed up.
    std::function<PackSelection(const ValuePanel &asFound, const ValuePanel &target)> narrow;
    QString source; // the settings' origin, for messages
    KeptIdentity keep{}; // the module's own identity parts sent back as found
    SectionSet sections;
    bool network = false;
    bool mac = false;
    bool clock = false;

    bool backup = false;
    QString backupFolder;

    bool writes() const;
    PackSelection selection() const;
};

// How far a part of a write (a section, a block, the clock) got.
enum class PartWrite { NotWritten, Written, InPart };

struct JobResult {
    QString port;
    bool ok = false;
    bool opened = false; // the port opened: something was tried
    QString error;   // one line, naming the port
    QString serial;  // as found; empty when not read
    SettingsImage image{};
    NetworkBlock network{};
    MacBlock mac{};
    QString backupPath;
    QStringList differences; // settings the module does not hold as sent
    qint64 elapsedMs = 0;

    // The parts the run was to write, in order ("CH1" ... "SYSTEM",
    // "network", "MAC", "clock"), and how far each got.
    QStringList parts;
    QList<PartWrite> partWrites;
    bool serialKept = true; // the SYSTEM section sent the module's own serial number

    bool readAsFound = false; // the as-found read came and looks like a module's settings

    // What the module answered to the read-back, once it came: the image
    // when a section was written, the network and MAC blocks when they were.
    std::optional<SettingsImage> heldImage;
    std::optional<NetworkBlock> heldNetwork;
    std::optional<MacBlock> heldMac;

    QStringList partsThat(PartWrite state) const;
    bool wroteAnything() const;
    // The identity part as the module holds it after the run: read back, or
    // as found when the run did not touch it; empty when not known (written
    // but not read back).
    QString identityAfter(IdentityPart part) const;
};

class ModuleJob : public QObject
{
    Q_OBJECT
public:
    ModuleJob(QString port, JobPlan plan, QObject *parent = nullptr);
    ~ModuleJob() override;

    // Opens and closes the port on those threads instead of in start and at
    // the end.
    void openThrough(PortThreads *threads) { m_threads = threads; }
    void start();
    // Ends the run as soon as it may: a section whose reply window is open
    // still gets its payload; nothing new is started. The result is a
    // failure with the reason given.
    void stop(const QString &reason);
    bool isFinished() const { return m_ended; }
    const JobResult &result() const { return m_result; }
    // What the run does now, e.g. "writing CH2", "verifying", "done".
    QString stateText() const { return m_state; }
    qint64 elapsedMs() const;

Q_SIGNALS:
    void progressed();
    void finished();

private:
    struct Step {
        QString label;
        std::deque<Operation> awaited; // the operations it waits for, in order
        bool reads = false;            // waits for the reader instead
        // Issues the step's operation and returns its request; a read
        // starts the reader and returns none.
        std::function<ModuleRequest *()> issue;
        std::function<void()> then;
        int part = -1; // the part of m_result.parts it writes, if any
    };

    // Runs the plan on the port once it is open (none: it did not open).
    void begin(std::unique_ptr<Port> port, const QString &error);
    // The parts the plan writes, none of them written yet.
    void listParts();
    void addReadStep(const QString &label, ReadParts parts, std::function<void()> then);
    void addWriteStep(int part, const QString &label, Operation operation, std::function<ModuleRequest *()> issue);
    void notePartEnd(int part, const OperationResult &result);
    void finishEnd();
    void completeStep();
    void failOperation(const OperationResult &result);
    void afterAsFoundRead();
    bool holdsAlready(const ValuePanel &target) const;
    void afterReadBack();
    void runNextStep();
    qint64 nsBeforeNextStep(bool writesNext) const;
    void onWritten(const OperationResult &result);
    void setState(const QString &state);
    void fail(const QString &message);
    void succeed();
    void end();

    JobPlan m_plan;
    JobResult m_result;
    PortThreads *m_threads = nullptr;
    std::unique_ptr<Port> m_port; // outlives the session on it
    std::unique_ptr<ModuleSession> m_session;
    std::unique_ptr<SettingsReader> m_reader;
    std::deque<Step> m_steps;
    std::optional<Step> m_current;
    std::optional<PackedSettings> m_packed;
    QTimer m_gap;
    QElapsedTimer m_sinceCommand; // since the last write step's command
    QElapsedTimer m_sincePayload; // since the last payload went out
    qint64 m_payloadWireNs = 0;   // its bytes' time on the line
    QTimer m_watchdog;
    QElapsedTimer m_clock;
    QString m_state;
    OperationResult m_lastLoad; // the reader's last load to end
    bool m_finished = false;
    bool m_ended = false; // finished() emitted
};

} // namespace korva::cli
