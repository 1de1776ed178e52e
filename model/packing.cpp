#include "packing.h"

#include "conversions.h"
#include "settings_fields.h"

namespace korva {

namespace {

void packField(const ControlPanel &panel, const QString &control, std::span<quint8> record, const FieldDesc &field)
{
    const std::size_t at = field.offset;
    switch (field.encoding) {
    case Encoding::Text: codec::putText(record, at, textToBytes(panel.text(control))); break;
    case Encoding::Selection: codec::putSelection(record, at, panel.itemIndex(control)); break;
    case Encoding::Count: codec::putCount(record, at, panel.itemIndex(control)); break;
    case Encoding::Flag: codec::putFlag(record, at, panel.isChecked(control)); break;
    case Encoding::Float: codec::putFloat(record, at, static_cast<float>(StrToFloat(panel.text(control)))); break;
    case Encoding::UByte: codec::putUByte(record, at, StrToInt(panel.text(control))); break;
    case Encoding::ZeroWord: codec::putZeroWord(record, at); break;
    case Encoding::Marker: codec::putMarker(record, at); break;
    }
}

void showField(ControlPanel &panel, const QString &control, std::span<const quint8> record, const FieldDesc &field)
{
    const std::size_t at = field.offset;
    switch (field.encoding) {
    case Encoding::Text: panel.setText(control, bytesToText(codec::getText(record, at))); break;
    case Encoding::Selection: panel.setItemIndex(control, codec::getSelection(record, at)); break;
    case Encoding::Count: panel.setItemIndex(control, codec::getCount(record, at)); break;
    case Encoding::Flag: panel.setChecked(control, codec::getFlag(record, at)); break;
    case Encoding::Float: panel.setText(control, FormatFloat(double(codec::getFloat(record, at)))); break;
    case Encoding::UByte: panel.setText(control, QString::number(codec::getUByte(record, at))); break;
    case Encoding::ZeroWord:
    case Encoding::Marker: break;
    }
}

constexpr float kCurrentMinLimit = 100.0f;

} // namespace

void PackChannel(ControlPanel &panel, int channelIndex, ChannelRecord &staging)
{
    for (const int kind : kChannelPackOrder) {
        if (kind == kZeroWordStep)
            codec::putZeroWord(staging, kZeroWordOffset);
        else
            packField(panel, channelControlName(kind, channelIndex), staging, kChannelKinds[std::size_t(kind)]);
    }

    // CurrentMin must lie within -100..100 as stored; anything else, a value
    // that cannot be compared included, goes out as 0 and the edit says so.
    const std::size_t currentMin = kChannelKinds[kKindCurrMin].offset;
    const float stored = codec::getFloat(staging, currentMin);
    if (!(stored <= kCurrentMinLimit) || !(stored >= -kCurrentMinLimit)) {
        panel.setText(channelControlName(kKindCurrMin, channelIndex), QStringLiteral("0"));
        codec::putFloat(staging, currentMin, 0.0f);
    }
    codec::putMarker(staging, kChannelMarkerOffset);
}

void PackAux(const ControlPanel &panel, AuxRecord &staging)
{
    for (const FieldDesc &field : kAuxFields)
        packField(panel, QLatin1String(field.control), staging, field);
    codec::putMarker(staging, kAuxMarkerOffset);
}

void PackSystem(const ControlPanel &panel, SystemRecord &staging)
{
    const QString serial = QLatin1String(kSerialNumberField.control);
    if (panel.isEnabled(serial))
        packField(panel, serial, staging, kSerialNumberField);
    else
        staging[kSerialNumberField.offset] = 0;
    packField(panel, QLatin1String(kSlaveNumberField.control), staging, kSlaveNumberField);
    // The Modbus line settings travel with the section too; the module shows
    // them on a load, so a choice made here must reach it.
    for (const FieldDesc &field : kModbusFields)
        packField(panel, QLatin1String(field.control), staging, field);
    codec::putMarker(staging, kSystemMarkerOffset);
}

void showImage(ControlPanel &panel, const SettingsImage &image)
{
    for (std::size_t channel = 1; channel <= kChannelCount; ++channel) {
        const auto record = channelIn(image, channel);
        for (const int kind : kChannelPackOrder) {
            if (kind != kZeroWordStep)
                showField(panel, channelControlName(kind, int(channel) - 1), record, kChannelKinds[std::size_t(kind)]);
        }
    }
    const auto aux = auxIn(image);
    for (const FieldDesc &field : kAuxFields)
        showField(panel, QLatin1String(field.control), aux, field);

    const auto system = systemIn(image);
    showField(panel, QLatin1String(kSlaveNumberField.control), system, kSlaveNumberField);
    for (const FieldDesc &field : kModbusFields)
        showField(panel, QLatin1String(field.control), system, field);
    showField(panel, QLatin1String(kSerialNumberField.control), system, kSerialNumberField);
}

} // namespace korva
