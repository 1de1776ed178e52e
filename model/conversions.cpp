/*
 * Turns typed text into integers and floating-point numbers, and a number into text with one
 * decimal. Floating-point input takes two steps: plainNumber checks the typed form and rebuilds it
 * with a point, then readNumber hands it to from_chars and uses the recorded exponent to tell a
 * result that is too large from one that is too small. Input that does not convert raises an Error
 * that quotes the text as typed. Reading and formatting share the separator override, so changing
 * it affects both.
 */
#include "conversions.h"

#include "error.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace korva {

namespace {

// While this is empty, the system locale is asked at each call.
std::optional<QChar> g_separatorOverride;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

[[noreturn]] void notAnInteger(const QString &text)
{
    throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

[[noreturn]] void notAFloat(const QString &text)
{
    throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

QChar decimalSeparator()
{
    if (g_separatorOverride)
        return *g_separatorOverride;
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

void setDecimalSeparator(QChar separator) { g_separatorOverride = separator; }
void resetDecimalSeparator() { g_separatorOverride.reset(); }

qint32 StrToInt(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= n)
        notAnInteger(text);

    bool hex = false;
    if (text[i] == u'$' || text[i] == u'x' || text[i] == u'X') {
        hex = true;
        ++i;
    } else if (text[i] == u'0' && i + 1 < n && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        // This may step to the end of the text: "0x" alone is then refused for having no digits.
        hex = true;
        i += 2;
    }

    if (hex) {
        const qsizetype digits = n - i;
        // With at most eight digits, the shifts below never push a digit out of the 32 bits.
        if (digits < 1 || digits > 8)
            notAnInteger(text);
        quint32 value = 0;
        for (; i < n; ++i) {
            const int d = hexValue(text[i]);
            if (d < 0)
                notAnInteger(text);
            value = (value << 4) | static_cast<quint32>(d);
        }
        // Eight digits cover the whole 32-bit pattern: FFFFFFFF is -1.
        const auto pattern = static_cast<qint32>(value);
        // Negated as unsigned, because the pattern 80000000 has no positive counterpart in qint32;
        // it comes out as itself. "-$FF" gives -255.
        return negative ? static_cast<qint32>(0u - static_cast<quint32>(pattern)) : pattern;
    }

    if (i >= n)
        notAnInteger(text);
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            notAnInteger(text);
        magnitude = magnitude * 10 + (text[i].unicode() - u'0');
        // Allows one more than the maximum, since -2147483648 is valid. Stopping here also keeps a
        // long row of digits from overflowing the 64-bit sum.
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1)
            notAnInteger(text);
    }
    const qint64 value = negative ? -magnitude : magnitude;
    // Refuses 2147483648 typed without a minus sign.
    if (value > std::numeric_limits<qint32>::max())
        notAnInteger(text);
    return static_cast<qint32>(value);
}

namespace {

// A typed number rebuilt in the plain C form that from_chars reads, and the
// decimal exponent of its first significant digit (how an out-of-range
// result tells an overflow from an underflow).
struct PlainNumber {
    std::string text;
    qint64 leadExponent = 0;
};

PlainNumber plainNumber(const QString &text)
{
    // Exponents are capped here, so that a long row of exponent digits cannot overflow the
    // arithmetic. The text handed to from_chars keeps the digits as typed.
    constexpr qint64 kExponentLimit = 1'000'000'000;
    const QChar separator = decimalSeparator();
    qsizetype i = 0;
    qsizetype n = text.size();
    while (i < n && text[i] == u' ')
        ++i;
    while (n > i && text[n - 1] == u' ')
        --n;

    PlainNumber number;
    std::string &plain = number.text;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        // Only a minus is copied: from_chars does not accept a leading plus.
        if (text[i] == u'-')
            plain += '-';
        ++i;
    }
    int mantissaDigits = 0;
    qint64 integerDigits = 0;       // counted from the first significant one
    qint64 leadingFractionZeros = 0;
    bool significant = false;
    for (; i < n && isDigit(text[i]); ++i, ++mantissaDigits) {
        significant = significant || text[i] != u'0';
        integerDigits += significant ? 1 : 0;
        plain += static_cast<char>(text[i].unicode());
    }
    // Either separator becomes a point, the one form from_chars reads whatever the locale.
    if (i < n && (text[i] == separator || text[i] == u'.')) {
        plain += '.';
        for (++i; i < n && isDigit(text[i]); ++i, ++mantissaDigits) {
            if (!significant && text[i] == u'0')
                ++leadingFractionZeros;
            significant = significant || text[i] != u'0';
            plain += static_cast<char>(text[i].unicode());
        }
    }
    // Digits on one side of the separator are enough, so "5." and ".5" pass, while "." or a lone
    // sign is refused.
    if (mantissaDigits == 0)
        notAFloat(text);
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        plain += 'e';
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            // Unlike the sign of the number, a plus in the exponent is accepted by from_chars and
            // can be copied.
            plain += static_cast<char>(text[i++].unicode());
        }
        int exponentDigits = 0;
        for (; i < n && isDigit(text[i]); ++i, ++exponentDigits) {
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), kExponentLimit);
            plain += static_cast<char>(text[i].unicode());
        }
        if (exponentDigits == 0)
            notAFloat(text);
        if (negative)
            exponent = -exponent;
    }
    // Whatever is left over is refused, including a second separator or a blank inside the number.
    if (i != n)
        notAFloat(text);
    // "123.4" has three integer digits and gives 2; "0.005" has two zeros after the point and
    // gives -3; "0.005e4" gives 1.
    number.leadExponent = (integerDigits > 0 ? integerDigits - 1 : -(leadingFractionZeros + 1)) + exponent;
    return number;
}

// Reads the plain number as T. A result beyond T's range is refused; one
// below it counts as zero.
template<typename T>
std::optional<T> readNumber(const PlainNumber &number, const QString &text)
{
    T value{};
    const char *first = number.text.data();
    const char *last = first + number.text.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range))
        notAFloat(text);
    // from_chars reports both directions with the same code and leaves the value unchanged. The
    // exponent decides: "1e400" has 400 and is refused, "1e-400" has -400 and returns nothing,
    // which the caller handles.
    if (ec == std::errc::result_out_of_range) {
        if (number.leadExponent > 0)
            notAFloat(text);
        return std::nullopt;
    }
    return value;
}

double strToDouble(const PlainNumber &number, const QString &text)
{
    // Nothing returned means too small for a double, which counts as zero.
    const double value = readNumber<double>(number, text).value_or(0.0);
    // Every value ends up in a single-precision field.
    if (!std::isfinite(static_cast<float>(value)))
        notAFloat(text);
    return value;
}

} // namespace

double StrToFloat(const QString &text)
{
    return strToDouble(plainNumber(text), text);
}

float StrToSingle(const QString &text)
{
    // Parsed once and kept, because the fallback below reads the same number again as a double.
    const PlainNumber number = plainNumber(text);
    if (const std::optional<float> value = readNumber<float>(number, text))
        return *value;
    // Below single precision's range: what the double becomes, a signed zero
    // or the nearest tiny value.
    return static_cast<float>(strToDouble(number, text));
}

QString FormatFloat(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    // The exact decimal expansion, then rounding half away from zero at the
    // first decimal digit.
    char buffer[512];
    // 60 decimals guarantee a point and at least two digits after it, which the code below indexes
    // without a check. The largest double has 309 integer digits, so the result fits the buffer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed, 60);
    std::string digits(buffer, written.ptr);
    const auto point = digits.find('.');
    std::string whole = digits.substr(0, point);
    const char tenth = digits[point + 1];
    const char hundredth = digits[point + 2];

    std::string number = whole + tenth; // value in tenths
    // The digits are those of the stored binary value: 0.25 is exact and gives 0.3, but 0.15 is
    // stored slightly below and gives 0.1.
    if (hundredth >= '5') {
        // Carries through trailing nines. 9.97 starts as "99", turns into "00", and gets a 1 in
        // front: "100", printed as 10.0.
        int k = static_cast<int>(number.size()) - 1;
        while (k >= 0 && number[static_cast<std::size_t>(k)] == '9')
            number[static_cast<std::size_t>(k--)] = '0';
        if (k < 0)
            number.insert(number.begin(), '1');
        else
            ++number[static_cast<std::size_t>(k)];
    }
    // Tested after rounding, so that -0.04 prints as 0.0 without a minus sign.
    const bool zero = number.find_first_not_of('0') == std::string::npos;
    QString out;
    if (value < 0 && !zero)
        out += u'-';
    // The last character is the tenth; those before it are the whole part, which has at least one
    // digit.
    out += QString::fromLatin1(number.data(), static_cast<qsizetype>(number.size() - 1));
    out += decimalSeparator();
    out += QChar::fromLatin1(number.back());
    return out;
}

} // namespace korva
