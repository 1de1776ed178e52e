#pragma once

#include "module_request.h"

#include <QObject>
#include <QString>

#include <functional>

namespace korva {

class ModuleSession;

// The window's as-found backups: before a write, the module's settings as
// last loaded from it are kept as a settings file in the backup folder. Once
// per load: a second write after the same load keeps nothing new.
//
// A module not read since the port was opened (a port changed in "Setup"
// opens the new one without a load) is read first, quietly: its settings go
// neither into the controls nor into a message, so that what the window
// shows can still be sent to it (copying one module's settings to another by
// hand). The write follows once its backup is kept; a module that cannot be
// read is not written, and the user is told so. With the port closed the
// write goes ahead and says so itself.
//
// The network and MAC lines hold what the last network and MAC reads since
// connecting brought; without such a read they are left empty, so that an
// opened backup never shows addresses the module did not report.
class AsFoundKeeper : public QObject
{
    Q_OBJECT
public:
    explicit AsFoundKeeper(ModuleSession &session, QObject *parent = nullptr);

    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Keeps the backup when one is due; returns its path, or an empty string
    // when none was due. Raises Error, saying why, when it cannot be saved:
    // the write must not start then.
    QString keepBeforeWrite();

    // Runs write once the backup is kept: at once when the module was read
    // since the port was opened, else after the quiet read. Errors of the
    // backup or the write are shown, not raised, when they come after the read.
    void writeAfterBackup(std::function<void()> write);
    // The quiet read is under way: its messages are its own, and its image is
    // not shown.
    bool isReading() const { return static_cast<bool>(m_waitingWrite); }
    // Drops the write waiting for the read (the port is changing); the read
    // itself ends with its window.
    void abandon() { m_waitingWrite = {}; }

private:
    void onRead(const OperationResult &result);

    ModuleSession &m_session;
    std::function<void()> m_waitingWrite;
    QString m_folder;
    bool m_networkLoaded = false;
    bool m_macLoaded = false;
    bool m_keptSinceLoad = false;
};

} // namespace korva
