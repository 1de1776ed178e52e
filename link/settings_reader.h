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

// The parts of a module a read takes; all three unless told otherwise.
struct ReadParts {
    bool image = true;
    bool network = true;
    bool mac = true;
};

// Reads a module: load all, then the network read, then the MAC read, each
// with its own reply window, one after the other, leaving out the parts not
// asked for. It ends with finished() once every part asked for was taken, or
// with failed() at the first that did not end Done. The session's own signals
// (messages, loads) go on as for any command; a caller that wants the read to
// stay quiet ignores them while the reader runs.
class SettingsReader : public QObject
{
    Q_OBJECT
public:
    explicit SettingsReader(ModuleSession &session, QObject *parent = nullptr);

    // Starts a read; a read under way starts over. A part not asked for keeps
    // what the last read that took it found.
    void start(ReadParts parts = {});
    bool isRunning() const { return m_step >= 0; }
    const ModuleSettings &settings() const { return m_settings; }

Q_SIGNALS:
    void finished(const korva::ModuleSettings &settings);
    void failed(korva::Operation operation, korva::Outcome outcome);

private:
    void issueFrom(int step);
    void onFinished(Operation operation, Outcome outcome);

    ModuleSession &m_session;
    ReadParts m_parts;
    int m_step = -1; // the load under way, in the reader's order; -1: none
    ModuleSettings m_settings;
};

} // namespace korva
