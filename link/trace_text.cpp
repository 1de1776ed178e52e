/*
 * Turns trace events into text lines. A line starts with the time and a mark for the event's kind;
 * bytes follow in a hex and a printable column, while a window's close and a lost line get a
 * sentence instead. The time of a window's first command is kept between calls, so events must
 * come in the order they happened.
 */
#include "trace_text.h"

namespace korva {

namespace {

// Two digits a byte and one blank between bytes: 16 * 3 - 1 = 47 characters.
constexpr int kHexWidth = TraceText::kBytesPerLine * 3 - 1;
const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

QString direction(TraceEvent::Kind kind)
{
    switch (kind) {
    case TraceEvent::Kind::Command:
    case TraceEvent::Kind::Payload: return QStringLiteral("->");
    case TraceEvent::Kind::Reply:
    case TraceEvent::Kind::Stray: return QStringLiteral("<-");
    case TraceEvent::Kind::WindowClosed: return QStringLiteral("==");
    case TraceEvent::Kind::LineLost: break;
    }
    return QStringLiteral("!!");
}

QString note(const TraceEvent &event)
{
    const QString name = QLatin1String(operationName(event.operation));
    switch (event.kind) {
    case TraceEvent::Kind::Command: return name + QStringLiteral(": command");
    case TraceEvent::Kind::Payload: return name + QStringLiteral(": payload, %1 bytes").arg(event.bytes.size());
    case TraceEvent::Kind::Reply: return name + QStringLiteral(": reply, %1 bytes").arg(event.bytes.size());
    case TraceEvent::Kind::Stray: return QStringLiteral("stray: no window open, %1 bytes dropped").arg(event.bytes.size());
    default: return {};
    }
}

} // namespace

QString traceHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

QString tracePrintable(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    // Bytes from 0x80 up become dots whether char is signed (they are negative) or unsigned (they
    // are above 0x7F).
    for (const char c : bytes)
        out.append(c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QLatin1Char('.'));
    return out;
}

QStringList TraceText::lines(const TraceEvent &event)
{
    const QString time = event.time.toString(kTimeFormat);
    const QString lead = time + QStringLiteral("  ") + direction(event.kind) + QStringLiteral("  ");

    if (event.kind == TraceEvent::Kind::WindowClosed) {
        QString after;
        // -1 means that no command was noted, and the delay is then left out. Adding half a
        // millisecond rounds to the nearest: 199'600'000 ns reads as 200 ms.
        if (m_windowOpenedNs >= 0)
            after = QStringLiteral(" %1 ms after the command").arg((event.elapsedNs - m_windowOpenedNs + 500'000) / 1'000'000);
        m_windowOpenedNs = -1;
        return {lead + QStringLiteral("%1: window closed%2, %3 bytes: %4")
                           .arg(QLatin1String(operationName(event.operation)), after)
                           .arg(event.bytes.size())
                           .arg(QLatin1String(outcomeName(event.outcome)))};
    }
    if (event.kind == TraceEvent::Kind::LineLost) {
        // Forgets the open window, so that the next command starts a new measurement.
        m_windowOpenedNs = -1;
        return {lead + QStringLiteral("line lost: ") + event.text};
    }
    if (event.kind == TraceEvent::Kind::Command && m_windowOpenedNs < 0)
        m_windowOpenedNs = event.elapsedNs;

    QStringList out;
    const QString indent(lead.size(), QLatin1Char(' '));
    // The second condition gives an event without bytes one row, which still carries its note.
    for (qsizetype at = 0; at < event.bytes.size() || at == 0; at += kBytesPerLine) {
        const QByteArray row = event.bytes.mid(at, kBytesPerLine);
        QString line = (at == 0 ? lead : indent) + traceHex(row).leftJustified(kHexWidth) + QStringLiteral("  ")
                       + tracePrintable(row).leftJustified(kBytesPerLine);
        if (at == 0)
            line += QStringLiteral("  ") + note(event);
        // Removes the column padding of rows that have no note.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out.append(line);
    }
    return out;
}

} // namespace korva
