#pragma once

#include "network_fields.h"
#include "records.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace korva {

// As-found backups: before anything is written to a module, the settings last
// loaded from it are kept as a settings file of their own, named by the
// module's serial number and the time, in a backup folder. A backup is never
// replaced and never half-written.

// What a module holds, as the settings file a backup keeps: the file the
// window's "Save" writes after a load-all and the network and MAC reads. The
// IP and MAC lines stay empty for a block that was not read, so that an
// opened backup never shows an address the module did not report. A text the
// module holds with a line feed, a carriage return or a byte 0x1A, which a
// settings file cannot hold on one line, is kept without them.
QByteArray asFoundFileBytes(const SettingsImage &image, const NetworkBlock *network, const MacBlock *mac);

// ~/.local/share/korva410/backups (under $XDG_DATA_HOME when set), shared by
// the window and the command line whatever each program calls itself.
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

// Keeps what a module holds (asFoundFileBytes) as a backup named by the serial
// number its system record holds; as saveAsFoundBackup above.
QString saveAsFoundBackup(const QString &folder, const QDateTime &time, const SettingsImage &image,
                          const NetworkBlock *network, const MacBlock *mac);

} // namespace korva
