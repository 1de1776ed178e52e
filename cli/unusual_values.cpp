/*
 * Looks through a panel's selected settings for values that convert but are probably not what was
 * meant, and returns them as lines of text without changing the panel. unusualValues() walks the
 * section rows and then the IP and MAC edits, asking unusualSetting() about the rows that hold a
 * setting and are not skipped. An address whose edits raise no complaint is then judged as a whole
 * by ipProblem() or macProblem(). Number text that does not convert is passed over.
 */
#include "unusual_values.h"

#include "conversions.h"
#include "error.h"
#include "network_fields.h"
#include "settings_fields.h"
#include "settings_file_layout.h"

#include <optional>
#include <span>

namespace korva::cli {

namespace {

// The byte a number edit's text becomes (its low 8 bits), and the number
// itself; nothing when it does not convert (the packing has refused it then).
std::optional<qint32> numberOf(const FieldDesc &row, const QString &text)
{
    try {
        // A hex edit holds bare digits, so "1F" is converted as "x1F"; other text goes in as it
        // stands.
        return StrToInt(row.encoding == Encoding::HexByte ? QLatin1Char('x') + text : text);
    } catch (const Error &) {
        return std::nullopt;
    }
}

// A byte value that means something else than a user would expect, for the
// setting with this field name.
struct SpecialByte {
    const char *field;
    qint32 value;
    const char *meaning;
};
// The value is compared with the byte that is sent, not with the number typed. A new row needs its
// field name spelled exactly as in the FieldDesc rows.
constexpr SpecialByte kSpecialBytes[] = {
    {"slave_number", 0, "the Modbus broadcast address, to which no module answers"},
};

// What is unusual about one setting's value; empty when nothing is.
QString unusualSetting(const ValuePanel &panel, const FieldDesc &row, FieldId field)
{
    switch (row.encoding) {
    case Encoding::Text: {
        const QString text = panel.text(field);
        // The text is cut only to show what the module would keep; the panel still holds it whole.
        if (text.size() > qsizetype(kTextMaxChars)) {
            return QStringLiteral("\"%1\" is longer than the %2 characters a module keeps; it keeps \"%3\"")
                .arg(text)
                .arg(kTextMaxChars)
                .arg(text.left(qsizetype(kTextMaxChars)));
        }
        return {};
    }
    case Encoding::UByte:
    case Encoding::HexByte: {
        const std::optional<qint32> number = numberOf(row, panel.text(field));
        if (!number)
            return {};
        const qint32 byte = *number & 0xFF;
        QString problem;
        // Number and byte differ just when the number lies outside 0 to 255: hex 1FF is reported
        // as sent as FF.
        if (byte != *number) {
            problem = row.encoding == Encoding::HexByte
                          ? QStringLiteral("%1 does not fit in a byte and is sent as %2")
                                .arg(panel.text(field), QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper())
                          : QStringLiteral("%1 does not fit in a byte (0 to 255) and is sent as %2")
                                .arg(panel.text(field))
                                .arg(byte);
        }
        for (const SpecialByte &special : kSpecialBytes) {
            // Both remarks can apply: slave number 256 wraps to 0, so the line says that it does
            // not fit and then that 0 is the broadcast address.
            if (QLatin1String(row.field) == QLatin1String(special.field) && byte == special.value) {
                const QString meaning = QStringLiteral("%1 is %2").arg(byte).arg(QLatin1String(special.meaning));
                problem = problem.isEmpty() ? meaning : problem + QLatin1String(", and ") + meaning;
            }
        }
        return problem;
    }
    case Encoding::Selection:
    case Encoding::Count:
        if (panel.itemIndex(field) < 0)
            return QStringLiteral("no item of its list is chosen (its index is outside the list of %1)")
                .arg(row.items.size());
        return {};
    default: return {};
    }
}

// The bytes of an address's edits, or nothing when one does not convert.
std::optional<QList<qint32>> addressBytes(const ValuePanel &panel, std::span<const FieldDesc> rows)
{
    QList<qint32> bytes;
    for (const FieldDesc &row : rows) {
        const std::optional<qint32> number = numberOf(row, panel.text(fieldOf(row)));
        if (!number)
            return std::nullopt;
        bytes += *number & 0xFF;
    }
    return bytes;
}

QString ipProblem(const QList<qint32> &bytes)
{
    if (bytes == QList<qint32>{0, 0, 0, 0})
        return QStringLiteral("IP address 0.0.0.0 means no address; the module cannot be reached at it");
    if (bytes == QList<qint32>{255, 255, 255, 255})
        return QStringLiteral("IP address 255.255.255.255 is the broadcast address, not one for a module");
    return {};
}

QString macProblem(const QList<qint32> &bytes)
{
    // Two upper-case hex digits per byte, so 10 is shown as 0A.
    QStringList hex;
    for (const qint32 byte : bytes)
        hex += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    const QString shown = hex.join(QLatin1Char(':'));
    // Tested before the multicast bit, since FF is odd and the broadcast address would match that
    // test too.
    if (std::all_of(bytes.begin(), bytes.end(), [](qint32 b) { return b == 0xFF; }))
        return QStringLiteral("MAC address %1 is the broadcast address, not one for a module").arg(shown);
    if (std::all_of(bytes.begin(), bytes.end(), [](qint32 b) { return b == 0; }))
        return QStringLiteral("MAC address %1 is all zeros, not one for a module").arg(shown);
    // The lowest bit of the first byte marks a group address: 01 has it set, 02 does not.
    if (!bytes.isEmpty() && (bytes.first() & 1) != 0)
        return QStringLiteral("MAC address %1 is a multicast address (its first byte is odd), not one for a module")
            .arg(shown);
    return {};
}

} // namespace

// Lines come out in kSectionTable's order, then those for the IP address, then those for the MAC
// address. An empty source leaves out the file name and line number.
QStringList unusualValues(const ValuePanel &panel, const PackSelection &selection, const QString &source,
                          const QList<FieldId> &skipped)
{
    QStringList found;
    const auto where = [&source](FieldId field) {
        const QString &caption = settingLine(field).caption;
        return source.isEmpty() ? caption : QStringLiteral("%1 line %2, %3").arg(source).arg(field.index + 1).arg(caption);
    };
    const auto walk = [&](std::span<const FieldDesc> rows, int channel) {
        for (const FieldDesc &row : rows) {
            if (!holdsSetting(row))
                continue;
            const FieldId field = fieldOf(row, channel);
            if (skipped.contains(field))
                continue;
            if (const QString problem = unusualSetting(panel, row, field); !problem.isEmpty())
                found += QStringLiteral("%1: %2").arg(where(field), problem);
        }
    };
    for (const SectionDesc &desc : kSectionTable) {
        if (selection.sections.contains(desc.section))
            walk(desc.rows, desc.channel);
    }
    // An address is judged whole, once its bytes are each in range.
    const auto address = [&](std::span<const FieldDesc> rows, QString (*problemOf)(const QList<qint32> &)) {
        const qsizetype before = found.size();
        walk(rows, 0);
        // The first edit stands for the whole address: when it is skipped the address is not
        // judged, and its line number is the one shown.
        const FieldId first = fieldOf(rows.front());
        if (found.size() != before || skipped.contains(first))
            return;
        // An edit that does not convert gives no bytes, and the address then goes without a
        // remark.
        if (const auto bytes = addressBytes(panel, rows)) {
            if (const QString problem = problemOf(*bytes); !problem.isEmpty())
                found += source.isEmpty() ? problem
                                          : QStringLiteral("%1 line %2: %3").arg(source).arg(first.index + 1).arg(problem);
        }
    };
    if (selection.network)
        address(ipEditRows(), ipProblem);
    if (selection.mac)
        address(macEditRows(), macProblem);
    return found;
}

} // namespace korva::cli
