#pragma once

#include <QString>
#include <QStringList>

namespace korva::cli {

// The checks made before any port opens, so that a slip at the terminal ends
// at once, in one line, with nothing sent to a module. Each returns the
// problem in a user's words, or nothing when there is none.

// What is at path, when it exists and is not a regular file: "a device", "a
// named pipe", "a folder", "a socket"; empty otherwise.
QString specialFileKind(const QString &path);

// A settings file argument that is not a regular file (a device, a pipe, a
// folder): usage is the verb's synopsis, for the hint that the arguments may
// be swapped.
QString settingsFileArgumentProblem(const QString &file, const QString &usage);

// PORT arguments that cannot be serial ports (a regular file or a folder), a
// malformed tcp://HOST:PORT, and one device named twice, however spelt (links
// and "..", resolved).
QString portArgumentsProblem(const QStringList &ports, const QString &usage);

// -o FILE: a folder that does not exist or cannot take the file, or a folder
// given as the file.
QString outputFileProblem(const QString &file);

} // namespace korva::cli
