/*
 * Turns a module's settings into a settings file and keeps it under a name that no earlier backup
 * holds. The image and the optional network and MAC blocks pass through a ValuePanel, which
 * settingsFileBytes then writes out as text. Saving goes in a fixed order: make the folder, write
 * a temporary file in full, claim a free name, rename over the claim. Failures while saving are
 * thrown as Error, and no state is kept between calls.
 */
#include "as_found_backup.h"

#include "error.h"
#include "settings_fields.h"
#include "settings_compare.h"
#include "settings_file.h"
#include "settings_file_layout.h"
#include "single_line_text.h"
#include "value_panel.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace korva {

namespace {

// Bounds the search for a free name: the plain name first, then "_2" up to "_1000".
constexpr int kMaxNameAttempts = 1000;

// Works on the trimmed text, one QChar at a time, so "A/12 b" gives "A_12_b", while blanks alone
// or ".." give "unknown". Since '/' and '%' never survive, the result stays a single path
// component and can go through QString::arg.
QString safeSerial(const QString &serialNumber)
{
    QString safe;
    for (const QChar c : serialNumber.trimmed()) {
        const bool plain = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')
                           || c == QLatin1Char('.');
        safe.append(plain ? c : QLatin1Char('_'));
    }
    // A name made of dots alone would walk out of the folder.
    if (safe.isEmpty() || safe.count(QLatin1Char('.')) == safe.size())
        return QStringLiteral("unknown");
    return safe;
}

} // namespace

QByteArray asFoundFileBytes(const SettingsImage &image, const NetworkBlock *network, const MacBlock *mac)
{
    ValuePanel panel;
    // A block that was not read is shown as zeros here, so its rows must be blanked afterwards;
    // otherwise the file would hold those zeros as if the module had reported them.
    showModuleSettings(panel, image, network ? *network : NetworkBlock{}, mac ? *mac : MacBlock{});
    if (!network) {
        for (const FieldDesc &row : ipEditRows())
            panel.setText(fieldOf(row), QString());
    }
    if (!mac) {
        for (const FieldDesc &row : macEditRows())
            panel.setText(fieldOf(row), QString());
    }
    // Comes after all the other panel changes, so that it checks the very texts the file will
    // hold.
    for (const SettingsFileLine &line : settingsFileLines()) {
        if (line.form == ControlKind::TextField && lineBreakingCount(panel.text(line.id)) > 0)
            panel.setText(line.id, withoutLineBreaking(panel.text(line.id)));
    }
    return settingsFileBytes(panel);
}

QString defaultBackupFolder()
{
    // Named here, not by the program's own names: the window and the command
    // line name themselves differently, and must still share one folder.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("korva410/backups"));
}

QString backupFileName(const QString &serialNumber, const QDateTime &time)
{
    return QStringLiteral("%1_%2.dat").arg(safeSerial(serialNumber), time.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

QString saveAsFoundBackup(const QString &folder, const QString &serialNumber, const QDateTime &time,
                          const QByteArray &content)
{
    QDir dir(folder);
    if (!dir.exists()) {
        std::error_code made;
        // The error_code overload reports failure without throwing and makes missing parents too.
        // The folder is tested again because a path that is still no folder may come without an
        // error code.
        std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), made);
        if (made || !dir.exists()) {
            const QString reason = made ? QString::fromLocal8Bit(made.message().c_str())
                                        : QStringLiteral("it is not a folder");
            throw Error(QStringLiteral("Cannot make the backup folder \"%1\": %2")
                            .arg(QDir::toNativeSeparators(folder), reason));
        }
    }
    // Kept in the target folder so that the later rename stays within one file system. Until
    // auto-removal is switched off, each throw below deletes this file through its destructor.
    QTemporaryFile file(dir.filePath(QStringLiteral(".backup-XXXXXX.tmp")));
    if (!file.open()) {
        throw Error(QStringLiteral("Cannot write a backup in \"%1\": %2")
                        .arg(QDir::toNativeSeparators(folder), file.errorString()));
    }
    // The flush brings out errors of buffered data, such as a full disk, before any backup name is
    // claimed.
    if (file.write(content) != content.size() || !file.flush()) {
        throw Error(QStringLiteral("Cannot write a backup in \"%1\": %2")
                        .arg(QDir::toNativeSeparators(folder), file.errorString()));
    }
    file.close();

    // A name is taken by creating it, which fails when it exists (another
    // program may back up the same module in the same second); the written
    // bytes then replace the empty file at once, so a backup is never seen
    // half written and never replaces another.
    const std::filesystem::path temporary(QFile::encodeName(file.fileName()).toStdString());
    const QString name = backupFileName(serialNumber, time);
    // Drops ".dat", so a second backup in the same second becomes "<serial>_<time>_2.dat".
    const QString stem = name.chopped(4);
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const QString candidate =
            dir.filePath(attempt == 1 ? name : QStringLiteral("%1_%2.dat").arg(stem).arg(attempt));
        QFile claim(candidate);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Only a taken name is worth another try; any other failure, such as a denied
            // permission, would repeat for every candidate.
            if (QFile::exists(candidate))
                continue;
            throw Error(QStringLiteral("Cannot save the backup \"%1\": %2")
                            .arg(QDir::toNativeSeparators(candidate), claim.errorString()));
        }
        claim.close();
        std::error_code moved;
        std::filesystem::rename(temporary, std::filesystem::path(QFile::encodeName(candidate).toStdString()), moved);
        if (moved) {
            // Takes away the empty file that claimed the name, which would otherwise pass for a
            // backup.
            QFile::remove(candidate);
            throw Error(QStringLiteral("Cannot save the backup \"%1\": %2")
                            .arg(QDir::toNativeSeparators(candidate), QString::fromLocal8Bit(moved.message().c_str())));
        }
        // The rename has used up the temporary name, so the destructor has nothing left to delete.
        file.setAutoRemove(false);
        return candidate;
    }
    throw Error(QStringLiteral("Cannot save a backup of %1 in \"%2\": every name is taken")
                    .arg(safeSerial(serialNumber), QDir::toNativeSeparators(folder)));
}

QString saveAsFoundBackup(const QString &folder, const QDateTime &time, const SettingsImage &image,
                          const NetworkBlock *network, const MacBlock *mac)
{
    // The serial number comes from the same image as the content, so name and file describe one
    // module.
    const QString serial = QString::fromLatin1(codec::getText(systemIn(image), kSerialNumberField.offset));
    return saveAsFoundBackup(folder, serial, time, asFoundFileBytes(image, network, mac));
}

} // namespace korva
