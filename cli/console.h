#pragma once

#include <QByteArray>
#include <QString>

namespace korva::cli {

// Standard output and error, each line written and flushed at once.
void out(const QString &text);
void err(const QString &text);
void outBytes(const QByteArray &bytes);
bool stdoutIsTerminal();

} // namespace korva::cli
