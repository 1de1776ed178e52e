#pragma once

#include "module_session.h"

#include <QObject>

namespace korva {

// Everything a module holds, as one read brings it: the settings image, the
// network block and the MAC block.
struct ModuleSettings {
    SettingsImage image{};
    NetworkBlock network{};
    MacBlock mac{};
};

// Reads a module whole: load all, then the network read, then the MAC read,
// each with its own reply window, one after the other. It ends with
// finished() once all three were taken, or with failed() at the first that
// did not end Done. The session's own signals (messages, loads) go on as for
// any command; a caller that wants the read to stay quiet ignores them while
// the reader runs.
class SettingsReader : public QObject
{
    Q_OBJECT
public:
    explicit SettingsReader(ModuleSession &session, QObject *parent = nullptr);

    // Starts a read; a read under way starts over.
    void start();
    bool isRunning() const { return m_step != Step::Idle; }
    const ModuleSettings &settings() const { return m_settings; }

signals:
    void finished(const korva::ModuleSettings &settings);
    void failed(korva::Operation operation, korva::Outcome outcome);

private:
    enum class Step { Idle, Image, Network, Mac };
    void onFinished(Operation operation, Outcome outcome);

    ModuleSession &m_session;
    Step m_step = Step::Idle;
    ModuleSettings m_settings;
};

} // namespace korva
