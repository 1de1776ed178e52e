/*
 * Judges arguments by their names and by what the file system says, and words the first problem
 * found. The answers hold for the moment of asking only, so a later open or write can still fail
 * and must handle that itself.
 */
#include "preflight.h"

#include "port_diagnosis.h"
#include "special_file.h"
#include "tcp_address.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace korva::cli {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString swapHint(const QString &usage)
{
    return QStringLiteral("are the arguments swapped? (korva410-cli %1)").arg(usage);
}

} // namespace

QString specialFileKind(const QString &path) { return specialFileName(specialFileAt(path)); }

QString settingsFileArgumentProblem(const QString &file, const QString &usage)
{
    // A path where nothing exists has no kind either, so a missing file passes this check.
    const QString kind = specialFileKind(file);
    if (kind.isEmpty())
        return {};
    return QStringLiteral("%1 is %2, not a settings file; %3").arg(shown(file), kind, swapHint(usage));
}

QString portArgumentsProblem(const QStringList &ports, const QString &usage)
{
    QHash<QString, QString> named; // device -> the argument that named it first
    for (const QString &port : ports) {
        if (isTcpPortName(port)) {
            // A device server's port: a well-formed address, each named once.
            QString problem;
            const TcpAddress address = parseTcpAddress(port, &problem);
            if (!problem.isEmpty())
                return problem;
            const QString key = QStringLiteral("tcp://") + address.host.toLower() + QLatin1Char(':')
                                + QString::number(address.port);
            if (const auto first = named.constFind(key); first != named.constEnd())
                return QStringLiteral("%1 is named twice; name each port once").arg(port);
            named.insert(key, port);
            continue;
        }
        // A bare name is a device under /dev; one that is not there but is a
        // file here was most likely meant as the settings file.
        const bool path = port.contains(QLatin1Char('/'));
        const QFileInfo info(port);
        // A name with a slash is refused as soon as it is a regular file. A bare name is looked up
        // in the current folder, and a file there matters only if /dev has no entry of that name.
        if (info.isFile() && (path || !QFileInfo::exists(QLatin1String("/dev/") + port)))
            return QStringLiteral("%1 is a file, not a serial port; %2").arg(shown(port), swapHint(usage));
        if (path && info.isDir())
            return QStringLiteral("%1 is a folder, not a serial port").arg(shown(port));
        const QString device = portDevice(port);
        if (const auto first = named.constFind(device); first != named.constEnd()) {
            // Two different spellings need the longer message, with both arguments and the device
            // they share, since the clash cannot be seen from the arguments alone.
            return first.value() == port
                       ? QStringLiteral("%1 is named twice; name each port once").arg(port)
                       : QStringLiteral("%1 and %2 are the same device (%3); name each port once")
                             .arg(first.value(), port, shown(device));
        }
        named.insert(device, port);
    }
    return {};
}

QString outputFileProblem(const QString &file)
{
    const QFileInfo info(file);
    if (info.isDir())
        return QStringLiteral("%1 is a folder; -o names the settings file to write").arg(shown(file));
    // For a bare file name this is the current folder.
    const QFileInfo folder(info.absolutePath());
    // Existence is tested first, because isDir() is false for a missing path too and would give
    // the wrong reason.
    if (!folder.exists())
        return QStringLiteral("cannot write %1: there is no folder %2").arg(shown(file), shown(folder.filePath()));
    if (!folder.isDir())
        return QStringLiteral("cannot write %1: %2 is not a folder").arg(shown(file), shown(folder.filePath()));
    // A folder that is not writable is accepted when the file is already there and writable
    // itself.
    if (!folder.isWritable() && !(info.exists() && info.isWritable()))
        return QStringLiteral("cannot write %1: the folder %2 is not writable").arg(shown(file), shown(folder.filePath()));
    return {};
}

} // namespace korva::cli
