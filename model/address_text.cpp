/*
 * Checks a typed IP or MAC address part by part and rewrites each part in one fixed form; a single
 * bad part refuses the whole text.
 */
#include "address_text.h"

namespace korva {

std::optional<QStringList> parseIpText(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList texts;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        // toInt accepts a leading plus sign, so that is refused separately.
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        texts += QString::number(value);
    }
    return texts;
}

std::optional<QStringList> parseMacText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // One '-' anywhere makes '-' the separator. A text that mixes both is refused, since a ':'
    // stays inside a part or the count is not six.
    const QStringList parts = trimmed.split(trimmed.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(':'));
    if (parts.size() != 6)
        return std::nullopt;
    QStringList texts;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.isEmpty() || part.size() > 2 || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        texts += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return texts;
}

} // namespace korva
