/*
 * Finds a module's backups by file name alone, without opening them. It derives the serial part
 * from backupFileName(), so both sides must keep to the same name format, then lists, filters and
 * sorts the matches.
 */
#include "backup_catalog.h"

#include "as_found_backup.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace korva {

QList<BackupFile> backupsOf(const QString &folder, const QString &serialNumber)
{
    // The name's serial part, as backupFileName makes it.
    static const QString kTimeText = QStringLiteral("_20000101-000000.dat");
    const QString sample = backupFileName(serialNumber, QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    const QString prefix = sample.left(sample.size() - kTimeText.size());
    // The wildcard listing for serial "A" also brings in "A_7_..." files; this pattern refuses
    // them. The prefix is escaped because a serial may hold '.'.
    const QRegularExpression name(QStringLiteral("^%1_(\\d{8}-\\d{6})(?:_(\\d+))?\\.dat$")
                                      .arg(QRegularExpression::escape(prefix)));
    QList<BackupFile> found;
    const QDir dir(folder);
    for (const QString &file : dir.entryList({prefix + QStringLiteral("_*.dat")}, QDir::Files)) {
        const QRegularExpressionMatch match = name.match(file);
        if (!match.hasMatch())
            continue;
        const QDateTime time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMdd-HHmmss"));
        if (!time.isValid())
            continue;
        found.append(BackupFile{dir.filePath(file), time, match.hasCaptured(2) ? match.captured(2).toInt() : 1});
    }
    std::sort(found.begin(), found.end(), [](const BackupFile &a, const BackupFile &b) {
        // Sequences compare as numbers, so "_10" follows "_9".
        return a.time != b.time ? a.time < b.time : a.sequence < b.sequence;
    });
    return found;
}

} // namespace korva
