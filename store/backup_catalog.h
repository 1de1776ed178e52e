#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace korva {

// One as-found backup of a module in a backup folder.
struct BackupFile
{
    QString path;
    QDateTime time; // from its name: when the module was read
    int sequence = 1; // 2, 3, ... for the "_2", "_3" of backups taken in one second
};

// The as-found backups of the module with this serial number in folder (see
// backupFileName), oldest first; the newest is the last. Files whose names
// only look alike (another serial number that starts the same) are not
// taken.
QList<BackupFile> backupsOf(const QString &folder, const QString &serialNumber);

} // namespace korva
