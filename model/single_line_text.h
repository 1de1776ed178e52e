#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace korva {

// A setting's text is one line: in a settings file every value takes one line
// and nothing is escaped, so a line feed or a carriage return in a text would
// break or change its line and a byte 0x1A would end the file's reading.
// These are the characters no setting text may hold.
bool isLineBreaking(QChar c);

// How many of them the text holds.
qsizetype lineBreakingCount(const QString &text);

// The text without them.
QString withoutLineBreaking(const QString &text);

// What the user is told a text holds, one entry per kind in the order of
// first appearance: "a line feed", "a carriage return", "byte 0x1A (end of
// file)". Empty for a text that holds none.
QStringList lineBreakingNames(const QString &text);

} // namespace korva
