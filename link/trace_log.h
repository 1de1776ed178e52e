#pragma once

#include "trace_text.h"

#include <QFile>
#include <QString>

namespace korva {

// The session's trace, written to a file as it happens: the lines of
// TraceText, each event flushed at once so that nothing is lost when the
// program ends. The file is appended to, after a line that marks the start.
class TraceLog
{
public:
    // Raises Error when the file cannot be opened for appending.
    explicit TraceLog(const QString &path);

    void add(const TraceEvent &event);
    QString path() const { return m_file.fileName(); }

private:
    QFile m_file;
    TraceText m_text;
};

} // namespace korva
