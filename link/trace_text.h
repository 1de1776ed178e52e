#pragma once

#include "trace_event.h"

#include <QStringList>

namespace korva {

// The session's trace as plain text, one line per row of at most 16 bytes:
//
//   02:15:03.412  ->  23                                               #                 load all: command
//   02:15:03.420  <-  00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00  ................  load all: reply, 464 bytes
//                     ...
//   02:15:03.612  ==  load all: window closed 200 ms after the command, 464 bytes: done
//   02:15:04.000  <-  06                                               .                 stray: no window open, dropped
//
// The time is the event's wall-clock time; bytes are shown in hex and, in the
// last column, as printable ASCII (a dot for any other byte). A window's
// close says how long after its command it closed (from the first command
// of that window: a command issued while a window is open keeps the first
// expiry), how many bytes it gathered and how the operation ended.
class TraceText
{
public:
    static constexpr int kBytesPerLine = 16;

    QStringList lines(const TraceEvent &event);

private:
    qint64 m_windowOpenedNs = -1;
};

// "23 24 FF" and "#$.": one row's two columns.
QString traceHex(const QByteArray &bytes);
QString tracePrintable(const QByteArray &bytes);

} // namespace korva
