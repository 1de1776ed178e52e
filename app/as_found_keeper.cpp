/*
 * Holds a write back until the settings last read from the module are saved to the backup folder.
 * The session's signals set and reset flags for what has been read on this connection and whether
 * it is saved already. writeAfterBackup() saves and writes at once, or parks the write and starts
 * a load; onRead() then takes the parked write up, and both ways go through keepBeforeWrite().
 */
#include "as_found_keeper.h"

#include "as_found_backup.h"
#include "error.h"
#include "guarded.h"
#include "messages.h"
#include "module_session.h"
#include "settings_fields.h"

#include <QDateTime>
#include <QDir>

namespace korva {

AsFoundKeeper::AsFoundKeeper(ModuleSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_folder(defaultBackupFolder())
{
    connect(&session, &ModuleSession::connectionChanged, this, [this] {
        m_networkLoaded = m_macLoaded = false;
        m_keptSinceLoad = false;
    });
    connect(&session, &ModuleSession::imageLoaded, this, [this] { m_keptSinceLoad = false; });
    // A network or MAC read after the backup makes the next write save again, as the file kept
    // before lacks the new block.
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
    if (!m_session.isConnected() || m_session.hasLoadedImage()) {
        keepBeforeWrite();
        write();
        return;
    }
    // Quiet from the start: a command the load replaces ends quietly too.
    m_waitingWrite = std::move(write);
    ModuleRequest *read = nullptr;
    try {
        read = m_session.loadAll();
    } catch (...) {
        // No result will come from a load that raised; a write left here would keep isReading()
        // true.
        m_waitingWrite = {};
        throw;
    }
    read->whenDone(this, [this](const OperationResult &result) { onRead(result); });
}

void AsFoundKeeper::onRead(const OperationResult &result)
{
    if (!m_waitingWrite)
        return;
    // Emptied before the write runs, so that isReading() is false inside it and a new write parked
    // from there is not lost.
    const std::function<void()> write = std::exchange(m_waitingWrite, {});
    if (!result.done()) {
        // Said once the session has finished with the read (a newer command
        // may be on its way out).
        QMetaObject::invokeMethod(this, [] { ShowMessage(msgNotBackedUp()); }, Qt::QueuedConnection);
        return;
    }
    guarded([&] {
        keepBeforeWrite();
        write();
    });
}

QString AsFoundKeeper::keepBeforeWrite()
{
    if (!m_session.isConnected() || !m_session.hasLoadedImage() || m_keptSinceLoad)
        return {};
    const QString serial = QString::fromLatin1(codec::getText(systemIn(m_session.settingsImage()), kSerialNumberField.offset));
    QString path;
    try {
        path = saveAsFoundBackup(m_folder, serial, QDateTime::currentDateTime(), asFoundFileBytes(m_session.settingsImage(), m_networkLoaded ? &m_session.networkBlock() : nullptr,
                                                     m_macLoaded ? &m_session.macBlock() : nullptr));
    } catch (const Error &error) {
        throw Error(QStringLiteral("Nothing was sent: the module's settings as found could not be backed up. %1")
                        .arg(error.message()));
    }
    // Reached only when the save worked; after a failed one the next write tries again.
    m_keptSinceLoad = true;
    return path;
}

} // namespace korva
