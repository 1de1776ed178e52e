#pragma once

#include "control_panel.h"
#include "module_session.h"
#include "record_compare.h"
#include "settings_compare.h"
#include "settings_reader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

#include <map>
#include <optional>

namespace korva {

// The settings that a read-back shows the module does not hold as they were
// sent: for each section sent, the controls whose bytes differ, in the order
// of their settings-file lines, with the value sent first and the module's
// second, each as a load would show it.
QList<SettingDifference> unheldSettings(const std::map<Section, QByteArray> &sent, const SettingsImage &readBack);

// Checks what a module holds against what is shown and what was sent: the
// logic of the window's "Check" group, below any window.
//
// compare() waits for an exchange under way (a reply window, a send of all
// sections) to end, then reads the module whole (load all, network, MAC) and
// gives every setting whose shown value differs from what a load would show
// (a locked serial number, which is never sent, left out).
//
// With verifying on, every section that got out (sectionEnded()) is read
// back: one load all, 300 ms after its close (after the last section of a
// send of all sections), never cutting into an exchange under way; the bytes
// sent are compared with those read back.
//
// The reads are the tool's own requests. Errors are values: a command the
// port refuses ends the read with refused(), never with an exception.
class CheckTool : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReadBackDelayMs = 300;
    static constexpr int kCompareRetryMs = 20;

    enum class Read { Compare, ReadBack };

    CheckTool(ModuleSession &session, const ControlPanel &shown, QObject *parent = nullptr);

    void setVerifying(bool on) { m_verifying = on; }
    bool verifying() const { return m_verifying; }

    void compare();
    void sectionEnded(const OperationResult &result);
    // Stops what waits for its turn and forgets the sections sent; a read
    // under way ends with its window.
    void abandon();

    // The read under way.
    std::optional<Read> reading() const { return m_reading; }
    // The same, or one that waits for its turn.
    std::optional<Read> pendingRead() const;
    bool isBusy() const { return m_reading || m_readBackTimer.isActive() || m_compareTimer.isActive(); }

Q_SIGNALS:
    // One of the tool's loads ended, before the tool acts on it.
    void loadEnded(const korva::OperationResult &result);
    void compared(const QList<korva::SettingDifference> &differences);
    // A compare's read did not end Done: the load that did not.
    void compareFailed(korva::Operation operation, korva::Outcome outcome);
    void verified(const QList<korva::SettingDifference> &unheld);
    // The port refused a read's command.
    void refused(const QString &error);
    // Something waits for its turn, or no more: the tool's busy state may
    // have changed.
    void busyChanged();

private:
    void startCompare();
    void onRead(const ModuleSettings &settings);
    void onReadFailed(Operation operation, Outcome outcome, const QString &refusal);
    void readBack();
    void onReadBack(const OperationResult &result);

    ModuleSession &m_session;
    const ControlPanel &m_shown;
    SettingsReader m_reader;
    bool m_verifying = false;
    std::optional<Read> m_reading;
    // Sections got out since the last read-back, as sent.
    std::map<Section, QByteArray> m_sent;
    QTimer m_readBackTimer;
    QTimer m_compareTimer;
};

} // namespace korva
