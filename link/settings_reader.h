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
// asked for. Each load's request is the reader's own: loadEnded() tells each
// as it ends. The read ends with finished() once every part asked for was
// taken, or with failed() at the first that did not end Done. A load the port
// refused to write ends the read with failed(..., Failed, the port's error):
// nothing is raised out of the reader, and the session said nothing of it.
class SettingsReader : public QObject
{
    Q_OBJECT
public:
    explicit SettingsReader(ModuleSession &session, QObject *parent = nullptr);

    // Starts a read; a read under way starts over. A part not asked for keeps
    // what the last read that took it found.
    void start(ReadParts parts = {});
    // Ends a read under way: the load whose window is open ends on its own,
    // and nothing follows it.
    void stop();
    bool isRunning() const { return m_step >= 0; }
    const ModuleSettings &settings() const { return m_settings; }

Q_SIGNALS:
    void finished(const korva::ModuleSettings &settings);
    void failed(korva::Operation operation, korva::Outcome outcome, const QString &refusal);
    // One of the read's loads ended; said before the read goes on or ends.
    void loadEnded(const korva::OperationResult &result);

private:
    void issueFrom(int step);
    void onLoadEnded(const OperationResult &result);

    ModuleSession &m_session;
    ReadParts m_parts;
    int m_step = -1; // the load under way, in the reader's order; -1: none
    int m_generation = 0; // counts the loads issued: a restarted read ignores the old one's end
    ModuleSettings m_settings;
};

} // namespace korva
