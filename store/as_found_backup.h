#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace korva {

// As-found backups: before anything is written to a module, the settings last
// loaded from it are kept as a settings file of their own, named by the
// module's serial number and the time, in a backup folder. A backup is never
// replaced and never half-written.

// <AppDataLocation>/backups, shared by the window and the command line.
QString defaultBackupFolder();

// "<serial>_<yyyyMMdd-HHmmss>.dat". Characters of the serial number other than
// letters, digits, '-' and '.' become '_'; an empty serial number gives
// "unknown".
QString backupFileName(const QString &serialNumber, const QDateTime &time);

// Writes content as a new file in folder (made when missing) and returns its
// path. The content goes to a temporary file in the same folder first, which
// is then given its name without ever replacing a file: when the name is
// taken, "_2", "_3", ... goes before ".dat". Raises Error naming the folder
// or file and the system's reason; nothing is left behind then.
QString saveAsFoundBackup(const QString &folder, const QString &serialNumber, const QDateTime &time,
                          const QByteArray &content);

} // namespace korva
