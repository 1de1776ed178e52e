#include "row_walk.h"

#include "conversions.h"
#include "field_error.h"
#include "settings_file_layout.h"

namespace korva {

QString controlName(const FieldDesc &row, const QString &suffix)
{
    return QLatin1String(row.control) + suffix;
}

namespace {

void packValue(const ControlPanel &panel, const FieldDesc &row, std::span<quint8> record, const QString &suffix)
{
    const std::size_t at = row.offset;
    switch (row.encoding) {
    case Encoding::Text: codec::putText(record, at, textToBytes(panel.text(controlName(row, suffix)))); break;
    case Encoding::Selection: codec::putSelection(record, at, panel.itemIndex(controlName(row, suffix))); break;
    case Encoding::Count: codec::putCount(record, at, panel.itemIndex(controlName(row, suffix))); break;
    case Encoding::Flag: codec::putFlag(record, at, panel.isChecked(controlName(row, suffix))); break;
    case Encoding::Float:
        codec::putFloat(record, at, StrToSingle(panel.text(controlName(row, suffix))));
        break;
    case Encoding::UByte: codec::putUByte(record, at, StrToInt(panel.text(controlName(row, suffix)))); break;
    case Encoding::HexByte:
        codec::putUByte(record, at, StrToInt(QLatin1Char('x') + panel.text(controlName(row, suffix))));
        break;
    case Encoding::ZeroWord: codec::putZeroWord(record, at); break;
    case Encoding::NetworkWord: codec::putWord(record, at, kNetworkWordValue); break;
    case Encoding::Marker: codec::putMarker(record, at); break;
    case Encoding::Unused: break;
    }
}

} // namespace

void packRow(const ControlPanel &panel, const FieldDesc &row, std::span<quint8> record, const QString &suffix)
{
    try {
        packValue(panel, row, record, suffix);
    } catch (const FieldError &) {
        throw;
    } catch (const Error &error) {
        const QString control = controlName(row, suffix);
        const SettingsFileLine *setting = settingOfControl(control);
        if (!setting)
            throw;
        throw FieldError(*setting, panel.text(control), error.message());
    }
}

void packRows(const ControlPanel &panel, std::span<const FieldDesc> rows, std::span<quint8> record,
              const QString &suffix)
{
    for (const FieldDesc &row : rows)
        packRow(panel, row, record, suffix);
}

void showRow(ControlPanel &panel, const FieldDesc &row, std::span<const quint8> record, const QString &suffix)
{
    const std::size_t at = row.offset;
    switch (row.encoding) {
    case Encoding::Text: panel.setText(controlName(row, suffix), bytesToText(codec::getText(record, at))); break;
    case Encoding::Selection: panel.setItemIndex(controlName(row, suffix), codec::getSelection(record, at)); break;
    case Encoding::Count: panel.setItemIndex(controlName(row, suffix), codec::getCount(record, at)); break;
    case Encoding::Flag: panel.setChecked(controlName(row, suffix), codec::getFlag(record, at)); break;
    case Encoding::Float:
        panel.setText(controlName(row, suffix), FormatFloat(double(codec::getFloat(record, at))));
        break;
    case Encoding::UByte: panel.setText(controlName(row, suffix), QString::number(codec::getUByte(record, at))); break;
    case Encoding::HexByte:
        panel.setText(controlName(row, suffix),
                      QStringLiteral("%1").arg(codec::getUByte(record, at), 2, 16, QLatin1Char('0')).toUpper());
        break;
    case Encoding::ZeroWord:
    case Encoding::NetworkWord:
    case Encoding::Marker:
    case Encoding::Unused: break;
    }
}

void showRows(ControlPanel &panel, std::span<const FieldDesc> rows, std::span<const quint8> record,
              const QString &suffix)
{
    for (const FieldDesc &row : rows)
        showRow(panel, row, record, suffix);
}

} // namespace korva
