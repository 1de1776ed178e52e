#pragma once

#include <QObject>
#include <QString>

namespace korva {

class ModuleSession;

// The window's as-found backups: before a write, the module's settings as
// last loaded from it are kept as a settings file in the backup folder. Once
// per load: a second write after the same load keeps nothing new. When
// nothing was loaded since connecting (or the port is closed), nothing is
// kept and nothing is said.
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

private:
    ModuleSession &m_session;
    QString m_folder;
    bool m_networkLoaded = false;
    bool m_macLoaded = false;
    bool m_keptSinceLoad = false;
};

} // namespace korva
