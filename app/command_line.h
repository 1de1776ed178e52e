#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The window program's command line. Qt's own options (-platform, -style,
// -geometry, ...) pass through to the application object.
struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    // --port: the serial port for this run; empty when not given.
    QString port;
    // --trace: also append the trace of every exchange with the module here.
    QString traceFile;
    // What to print before exiting: the help, the version, or the one-line error.
    QString text;
    int exitCode = 0;
};

// arguments: the program's arguments, the program itself first.
CommandLine parseCommandLine(const QStringList &arguments);

// Empty when a window can be shown; otherwise one line saying why not.
// environment answers the value of a variable ("" when unset).
QString missingDisplay(const QStringList &arguments, const std::function<QString(const char *)> &environment);
