/*
 * Reads settings out of the controls into typed values. fieldValues walks the settings-file lines
 * and hands each to fieldValue, which takes the type from the row's encoding and fills the members
 * for that type, leaving the others at their defaults.
 */
#include "field_values.h"

namespace korva {

namespace {

FieldValue::Type typeOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Float:
    case Encoding::UByte:
    case Encoding::HexByte: return FieldValue::Type::Number;
    case Encoding::Selection:
    case Encoding::Count: return FieldValue::Type::Choice;
    case Encoding::Flag: return FieldValue::Type::Flag;
    default: return FieldValue::Type::Text;
    }
}

std::optional<double> numberOf(const QString &text, Encoding encoding)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // No range test and no cut to a byte: "EE" as a HexByte gives 238, and "300" as a UByte gives
    // 300, although a packing would store only its low 8 bits, 44.
    const double value = encoding == Encoding::HexByte ? double(trimmed.toUInt(&ok, 16))
                         : encoding == Encoding::UByte ? double(trimmed.toInt(&ok))
                                                       : trimmed.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

FieldValue fieldValue(const ControlPanel &panel, const SettingsFileLine &line)
{
    FieldValue value;
    value.key = line.key;
    value.caption = line.caption;
    value.type = typeOf(line.row->encoding);
    switch (value.type) {
    case FieldValue::Type::Flag:
        value.flag = panel.isChecked(line.id);
        value.shown = value.flag ? QStringLiteral("ticked") : QStringLiteral("clear");
        break;
    case FieldValue::Type::Choice:
        value.item = panel.itemIndex(line.id);
        value.shown = panel.text(line.id);
        break;
    case FieldValue::Type::Number:
        value.shown = panel.text(line.id);
        // number stays empty when the text does not convert; shown still carries the text, so a
        // bad entry remains visible to the caller.
        value.number = numberOf(value.shown, line.row->encoding);
        break;
    case FieldValue::Type::Text: value.shown = panel.text(line.id); break;
    }
    return value;
}

QList<FieldValue> fieldValues(const ControlPanel &panel)
{
    QList<FieldValue> values;
    values.reserve(qsizetype(settingsFileLines().size()));
    for (const SettingsFileLine &line : settingsFileLines())
        values.append(fieldValue(panel, line));
    return values;
}

} // namespace korva
