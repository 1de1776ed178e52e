/*
 * Keeps a text file open for the trace: the constructor opens it and marks the start, then each
 * call of add turns one event into lines and flushes them.
 */
#include "trace_log.h"

#include "error.h"

#include <QDateTime>

namespace korva {

TraceLog::TraceLog(const QString &path)
    : m_file(path)
{
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        throw Error(QStringLiteral("Cannot write the trace to %1: %2").arg(path, m_file.errorString()));
    m_file.write(QStringLiteral("-- trace started %1\n")
                     .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                     .toUtf8());
    m_file.flush();
}

void TraceLog::add(const TraceEvent &event)
{
    // One event can give several rows, which go out in a single write.
    QByteArray out;
    for (const QString &line : m_text.lines(event))
        out += line.toUtf8() + '\n';
    m_file.write(out);
    m_file.flush();
}

} // namespace korva
