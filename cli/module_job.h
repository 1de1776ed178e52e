#pragma once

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
// as found (load-all, network, MAC); keep the as-found backup; write
// the sections (the window's send-all: one every 500 ms), the network block,
// the MAC block and the clock, as asked; read the written parts back and
// compare them with what was sent. The first failure ends the run: nothing is
// written after it.
struct JobPlan {
    // Reads the module whole (settings image, network and MAC blocks) first.
    bool read = true;

    // The settings to write, made from the module's as-found settings (which
    // it may keep in part); none: nothing is written.
    std::function<ValuePanel(const ValuePanel &asFound)> target;
    QString source; // the settings' origin, for messages
    std::array<bool, 6> sections{}; // channels 1..4, AUX, SYSTEM
    bool network = false;
    bool mac = false;
    bool clock = false;

    bool backup = false;
    QString backupFolder;

    bool writes() const;
    PackSelection selection() const;
};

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
};

class ModuleJob : public QObject
{
    Q_OBJECT
public:
    ModuleJob(QString port, JobPlan plan, QObject *parent = nullptr);
    ~ModuleJob() override;

    void start();
    bool isFinished() const { return m_finished; }
    const JobResult &result() const { return m_result; }
    // What the run does now, e.g. "writing CH2", "verifying", "done".
    QString stateText() const { return m_state; }
    qint64 elapsedMs() const;

signals:
    void progressed();
    void finished();

private:
    struct Step {
        QString label;
        std::deque<Operation> awaited; // the operations it waits for, in order
        bool reads = false;            // waits for the reader instead
        std::function<void()> issue;
        std::function<void()> then;
        int gapAfterMs = 0; // the module's time to take a payload before the next command
    };

    void addReadStep(const QString &label, std::function<void()> then);
    void completeStep();
    void failOperation(Operation operation, Outcome outcome);
    void afterAsFoundRead();
    void afterReadBack();
    void runNextStep();
    void onFinished(Operation operation, Outcome outcome);
    void sendSection(int position);
    void setState(const QString &state);
    void fail(const QString &message);
    void succeed();
    void end();

    JobPlan m_plan;
    JobResult m_result;
    std::unique_ptr<ModuleSession> m_session;
    std::unique_ptr<SettingsReader> m_reader;
    std::deque<Step> m_steps;
    std::optional<Step> m_current;
    std::optional<PackedSettings> m_packed;
    QTimer m_gap;
    QTimer m_watchdog;
    QElapsedTimer m_clock;
    QString m_state;
    QString m_lastMessage;
    bool m_finished = false;
};

} // namespace korva::cli
