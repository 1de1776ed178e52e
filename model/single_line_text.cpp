/*
 * Detects, counts, removes and names the characters that a one-line text may not hold. All four
 * functions rest on one lookup in a small table, so a character added there is handled by each of
 * them.
 */
#include "single_line_text.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {

struct LineBreaking {
    char16_t code;
    const char *name;
};

constexpr std::array<LineBreaking, 3> kLineBreaking{{
    {u'\n', "a line feed"},
    {u'\r', "a carriage return"},
    {u'\x1A', "byte 0x1A (end of file)"},
}};

const LineBreaking *find(QChar c)
{
    for (const LineBreaking &entry : kLineBreaking) {
        if (c.unicode() == entry.code)
            return &entry;
    }
    return nullptr;
}

} // namespace

bool isLineBreaking(QChar c) { return find(c) != nullptr; }

qsizetype lineBreakingCount(const QString &text)
{
    return std::count_if(text.cbegin(), text.cend(), isLineBreaking);
}

QString withoutLineBreaking(const QString &text)
{
    QString kept = text;
    kept.removeIf(isLineBreaking);
    return kept;
}

QStringList lineBreakingNames(const QString &text)
{
    QStringList names;
    // Names are listed once each though the count takes every occurrence: "a\r\nb\n" counts 3 but
    // names a carriage return, then a line feed.
    for (const QChar c : text) {
        if (const LineBreaking *entry = find(c)) {
            const QString name = QString::fromLatin1(entry->name);
            if (!names.contains(name))
                names += name;
        }
    }
    return names;
}

} // namespace korva
