#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace korva {

// Text to number and back, with the forms and messages that field engineers
// know from the tool:
//   StrToInt   leading blanks, optional sign, then decimal digits, or 1 to 8
//              hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
//              follow; 32-bit range. Raises "'%s' is not a valid integer value".
//   StrToFloat leading and trailing blanks, optional sign, digits with the
//              locale's decimal separator (a point is always accepted too),
//              optional exponent. A value beyond single precision is refused.
//              Raises "'%s' is not a valid floating point value".
//   StrToSingle the same forms and message as StrToFloat, converted straight
//              to the nearest single-precision value (one rounding).
//   FormatFloat the pattern "0.0": one digit after the separator, rounded half
//              away from zero, locale decimal separator.
qint32 StrToInt(const QString &text);
double StrToFloat(const QString &text);
float StrToSingle(const QString &text);
QString FormatFloat(double value);

// The decimal separator in force (the system locale's unless overridden, as the
// tests do to run under a comma locale).
QChar decimalSeparator();
void setDecimalSeparator(QChar separator);
void resetDecimalSeparator();

// Texts travel as single bytes with no character-set conversion: every byte
// 0..255 maps to the character of the same code and back.
inline QByteArray textToBytes(const QString &text) { return text.toLatin1(); }
inline QString bytesToText(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

} // namespace korva
