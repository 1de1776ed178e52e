#pragma once

#include "module_request.h"

#include <QObject>
#include <QString>

#include <functional>

namespace korva {

class ModuleSession;

// What came of keeping the module's settings as found before a write.
struct AsFoundKeeping
{
    enum class Status {
        NotDue,   // nothing to keep: the port is closed, or kept since the last load
        Kept,     // kept as `path`
        NotRead,  // the module could not be read, so nothing could be kept
        Refused,  // the port refused the read's command: `reason` says why
        NotSaved, // the backup could not be saved: `reason` names the folder or file and why
    };
    Status status = Status::NotDue;
    QString path;
    QString reason;

    // A write may follow only a backup kept, or one that was not due.
    bool allowsWrite() const { return status == Status::NotDue || status == Status::Kept; }
};

// The window's as-found backups: before a write, the module's settings as
// last loaded from it are kept as a settings file in the backup folder. Once
// per load: a second write after the same load keeps nothing new.
//
// A module not read since the port was opened (a port changed in "Setup"
// opens the new one without a load) is read first, quietly: its settings go
// neither into the controls nor into a message, so that what the window
// shows can still be sent to it (copying one module's settings to another by
// hand). The write follows once its backup is kept; a module that cannot be
// read is not written. With the port closed the write goes ahead and says so
// itself.
//
// The network and MAC lines hold what the last network and MAC reads since
// connecting brought; without such a read they are left empty, so that an
// opened backup never shows addresses the module did not report.
//
// Errors are values: a write that does not go out for want of its backup
// ends with writeStopped(), never with an exception.
class AsFoundKeeper : public QObject
{
    Q_OBJECT
public:
    explicit AsFoundKeeper(ModuleSession &session, QObject *parent = nullptr);

    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const { return m_folder; }

    // Keeps the backup when one is due.
    AsFoundKeeping keepBeforeWrite();

    // Runs write once the backup is kept: at once when the module was read
    // since the port was opened, else after the quiet read. A backup that
    // cannot be kept stops the write with writeStopped(): at once, or once
    // the session has finished with the read. write may run from the read's
    // end, and must not raise.
    void writeAfterBackup(std::function<void()> write);
    // The quiet read is under way: its messages are its own, and its image is
    // not shown.
    bool isReading() const { return static_cast<bool>(m_waitingWrite); }
    // Drops the write waiting for the read (the port is changing); the read
    // itself ends with its window.
    void abandon() { m_waitingWrite = {}; }

Q_SIGNALS:
    // A write did not go out: the backup due before it was not kept.
    void writeStopped(const korva::AsFoundKeeping &keeping);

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
