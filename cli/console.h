#pragma once

#include <QByteArray>
#include <QString>

namespace korva::cli {

// Standard output and error, each line written and flushed at once.
void out(const QString &text);
void err(const QString &text);
void outBytes(const QByteArray &bytes);
// The width of the terminal on standard output; 0 when it is no terminal or
// its width is unknown.
int terminalColumns();
// line cut to fit in columns without wrapping (the last column is left free:
// some terminals wrap on writing it); as it is when columns is 0.
QString fitToColumns(const QString &line, int columns);

} // namespace korva::cli
