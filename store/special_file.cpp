/*
 * Tells regular files from folders, pipes, sockets and devices by asking for the path's status,
 * without opening it, so a pipe cannot block the check.
 */
#include "special_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace korva {

SpecialFile specialFileAt(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
    // examined, such as a missing one, also gives None; the caller's own open then reports the
    // reason.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return SpecialFile::None;
    if (S_ISDIR(info.st_mode))
        return SpecialFile::Folder;
    if (S_ISFIFO(info.st_mode))
        return SpecialFile::NamedPipe;
    if (S_ISSOCK(info.st_mode))
        return SpecialFile::Socket;
    // What remains is taken as a device, character or block.
    return SpecialFile::Device;
#else
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return SpecialFile::None;
    return info.isDir() ? SpecialFile::Folder : SpecialFile::Device;
#endif
}

QString specialFileName(SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::None: break;
    case SpecialFile::Folder: return QStringLiteral("a folder");
    case SpecialFile::NamedPipe: return QStringLiteral("a named pipe");
    case SpecialFile::Socket: return QStringLiteral("a socket");
    case SpecialFile::Device: return QStringLiteral("a device");
    }
    return {};
}

} // namespace korva
