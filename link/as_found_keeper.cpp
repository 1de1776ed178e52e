/*
 * Makes sure a write to the module is preceded by a saved copy of its settings. The session's
 * signals keep three flags up to date, which tell whether a backup is due and which blocks it may
 * include. writeAfterBackup either saves and writes at once, or parks the write, loads the module
 * and comes back through onRead.
 */
#include "as_found_keeper.h"

#include "as_found_backup.h"
#include "error.h"
#include "module_session.h"

#include <QDateTime>

namespace korva {

AsFoundKeeper::AsFoundKeeper(ModuleSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_folder(defaultBackupFolder())
{
    // The next port may lead to another module, so blocks read earlier must not end up in its
    // backup.
    connect(&session, &ModuleSession::connectionChanged, this, [this] {
        m_networkLoaded = m_macLoaded = false;
        m_keptSinceLoad = false;
    });
    connect(&session, &ModuleSession::imageLoaded, this, [this] { m_keptSinceLoad = false; });
    connect(&session, &ModuleSession::networkLoaded, this, [this] {
        m_networkLoaded = true;
        m_keptSinceLoad = false;
    });
    connect(&session, &ModuleSession::macLoaded, this, [this] {
        m_macLoaded = true;
        m_keptSinceLoad = false;
    });
}

void AsFoundKeeper::writeAfterBackup(std::function<void()> write)
{
    if (m_session.isConnected() && !m_session.hasLoadedImage()) {
        // Quiet from the start: a command the load replaces ends quietly too.
        m_waitingWrite = std::move(write);
        try {
            m_session.loadAll()->whenDone(this, [this](const OperationResult &result) { onRead(result); });
        } catch (const Error &error) {
            // Cleared before the signal, so isReading() is already false for whoever handles it.
            m_waitingWrite = {};
            Q_EMIT writeStopped({AsFoundKeeping::Status::Refused, {}, error.message()});
        }
        return;
    }
    const AsFoundKeeping keeping = keepBeforeWrite();
    if (keeping.allowsWrite())
        write();
    else
        Q_EMIT writeStopped(keeping);
}

void AsFoundKeeper::onRead(const OperationResult &result)
{
    // Empty when abandon() dropped the write in the meantime; the read's end then has nothing to
    // do.
    if (!m_waitingWrite)
        return;
    // Taken out before anything else runs, so the write starts with isReading() false and cannot
    // be run twice.
    std::function<void()> write = std::exchange(m_waitingWrite, {});
    if (!result.done()) {
        // Said once the session has finished with the read (a newer command
        // may be on its way out).
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT writeStopped({AsFoundKeeping::Status::NotRead, {}, {}}); }, Qt::QueuedConnection);
        return;
    }
    // The module is read now: its backup is due.
    writeAfterBackup(std::move(write));
}

AsFoundKeeping AsFoundKeeper::keepBeforeWrite()
{
    // The default result is NotDue, which lets the write go ahead.
    if (!m_session.isConnected() || !m_session.hasLoadedImage() || m_keptSinceLoad)
        return {};
    try {
        const QString path = saveAsFoundBackup(m_folder, QDateTime::currentDateTime(), m_session.settingsImage(),
                                               m_networkLoaded ? &m_session.networkBlock() : nullptr,
                                               m_macLoaded ? &m_session.macBlock() : nullptr);
        // Set only after the save succeeded, so a failed one is tried again at the next write.
        m_keptSinceLoad = true;
        return {AsFoundKeeping::Status::Kept, path, {}};
    } catch (const Error &error) {
        return {AsFoundKeeping::Status::NotSaved, {}, error.message()};
    }
}

} // namespace korva

#include "moc_as_found_keeper.cpp"
