#pragma once

#include <QString>

namespace korva {

// What is at a path that exists and is not a regular file. A settings file
// is never one of these: a pipe without a writer or a device would keep a
// reader waiting, or reading, for ever.
enum class SpecialFile { None, Folder, NamedPipe, Socket, Device };

SpecialFile specialFileAt(const QString &path);

// "a folder", "a named pipe", "a socket", "a device"; empty for None.
QString specialFileName(SpecialFile kind);

} // namespace korva
