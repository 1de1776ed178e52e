/*
 * Carries values between controls and record bytes, one table row at a time. A row that holds a
 * setting is resolved to its FieldId and goes through packSetting or showValue; of the other rows,
 * packing writes the fixed values and showing passes them over. Conversion errors gain their
 * setting in packSetting, which packRow and packField share, so both report them alike.
 */
#include "row_walk.h"

#include "conversions.h"
#include "field_error.h"
#include "settings_file_layout.h"

namespace korva {

namespace {

// A text is converted before its codec runs, as an argument of the call, so a conversion that
// throws leaves the record's bytes untouched. Keep that order when adding an encoding: callers
// rely on the failed field keeping its old value.
void packValue(const ControlPanel &panel, Encoding encoding, FieldId field, std::span<quint8> record, std::size_t at)
{
    switch (encoding) {
    case Encoding::Text: codec::putText(record, at, textToBytes(panel.text(field))); break;
    case Encoding::Selection: codec::putSelection(record, at, panel.itemIndex(field)); break;
    case Encoding::Count: codec::putCount(record, at, panel.itemIndex(field)); break;
    case Encoding::Flag: codec::putFlag(record, at, panel.isChecked(field)); break;
    case Encoding::Float: codec::putFloat(record, at, StrToSingle(panel.text(field))); break;
    case Encoding::UByte: codec::putUByte(record, at, StrToInt(panel.text(field))); break;
    // The "x" in front marks the text as hexadecimal for StrToInt: "EE" goes in as "xEE" and is
    // stored as 238.
    case Encoding::HexByte: codec::putUByte(record, at, StrToInt(QLatin1Char('x') + panel.text(field))); break;
    case Encoding::ZeroWord: codec::putZeroWord(record, at); break;
    case Encoding::NetworkWord: codec::putWord(record, at, kNetworkWordValue); break;
    case Encoding::Marker: codec::putMarker(record, at); break;
    case Encoding::Unused: break;
    }
}

void packSetting(const ControlPanel &panel, FieldId field, std::span<quint8> record, std::size_t at)
{
    try {
        packValue(panel, settingLine(field).row->encoding, field, record, at);
    } catch (const FieldError &) {
        // FieldError is itself an Error, so this handler must stand before the next one, which
        // would otherwise wrap it a second time.
        throw;
    } catch (const Error &error) {
        // The text is read from the control again, because the conversion's error is used here
        // only for its message.
        throw FieldError(field, panel.text(field), error.message());
    }
}

void showValue(ControlPanel &panel, Encoding encoding, FieldId field, std::span<const quint8> record, std::size_t at)
{
    switch (encoding) {
    case Encoding::Text: panel.setText(field, bytesToText(codec::getText(record, at))); break;
    case Encoding::Selection: panel.setItemIndex(field, codec::getSelection(record, at)); break;
    case Encoding::Count: panel.setItemIndex(field, codec::getCount(record, at)); break;
    case Encoding::Flag: panel.setChecked(field, codec::getFlag(record, at)); break;
    case Encoding::Float: panel.setText(field, FormatFloat(double(codec::getFloat(record, at)))); break;
    case Encoding::UByte: panel.setText(field, QString::number(codec::getUByte(record, at))); break;
    case Encoding::HexByte:
        // Padded with a zero to two digits, then put in upper case: the byte 10 shows as "0A".
        panel.setText(field, QStringLiteral("%1").arg(codec::getUByte(record, at), 2, 16, QLatin1Char('0')).toUpper());
        break;
    case Encoding::ZeroWord:
    case Encoding::NetworkWord:
    case Encoding::Marker:
    case Encoding::Unused: break;
    }
}

} // namespace

void packRow(const ControlPanel &panel, const FieldDesc &row, std::span<quint8> record, int channel)
{
    // Rows without a setting have no control to name, so FieldId{} is passed as a filler. Its
    // index 0 is a real setting, but the zero word, network word, marker and unused cases do not
    // read it.
    if (holdsSetting(row))
        packSetting(panel, fieldOf(row, channel), record, row.offset);
    else
        packValue(panel, row.encoding, FieldId{}, record, row.offset);
}

void packRows(const ControlPanel &panel, std::span<const FieldDesc> rows, std::span<quint8> record, int channel)
{
    for (const FieldDesc &row : rows)
        packRow(panel, row, record, channel);
}

void showRow(ControlPanel &panel, const FieldDesc &row, std::span<const quint8> record, int channel)
{
    if (holdsSetting(row))
        showValue(panel, row.encoding, fieldOf(row, channel), record, row.offset);
}

void showRows(ControlPanel &panel, std::span<const FieldDesc> rows, std::span<const quint8> record, int channel)
{
    for (const FieldDesc &row : rows)
        showRow(panel, row, record, channel);
}

// Offset 0 replaces the row's own offset because the span holds this one field alone; it must have
// room for the whole encoding, 4 bytes for a float or 10 for a text.
void packField(const ControlPanel &panel, FieldId field, std::span<quint8> bytes) { packSetting(panel, field, bytes, 0); }

void showField(ControlPanel &panel, FieldId field, std::span<const quint8> bytes)
{
    showValue(panel, settingLine(field).row->encoding, field, bytes, 0);
}

} // namespace korva
