#include "packing.h"

#include "row_walk.h"
#include "settings_fields.h"

namespace korva {

namespace {

constexpr float kCurrentMinLimit = 100.0f;

QString channelSuffix(int channelIndex) { return QString::number(channelIndex + 1); }

} // namespace

void PackChannel(ControlPanel &panel, int channelIndex, ChannelRecord &staging)
{
    packRows(panel, kChannelRecordRows, staging, channelSuffix(channelIndex));

    // CurrentMin must lie within -100..100 as stored; anything else, a value
    // that cannot be compared included, goes out as 0 and the edit says so.
    const std::size_t currentMin = kChannelKinds[kKindCurrMin].offset;
    const float stored = codec::getFloat(staging, currentMin);
    if (!(stored <= kCurrentMinLimit) || !(stored >= -kCurrentMinLimit)) {
        panel.setText(channelControlName(kKindCurrMin, channelIndex), QStringLiteral("0"));
        codec::putFloat(staging, currentMin, 0.0f);
    }
}

void PackAux(const ControlPanel &panel, AuxRecord &staging)
{
    packRows(panel, kAuxRecordRows, staging);
}

void PackSystem(const ControlPanel &panel, SystemRecord &staging)
{
    if (panel.isEnabled(controlName(kSerialNumberField)))
        packRow(panel, kSerialNumberField, staging);
    else
        staging[kSerialNumberField.offset] = 0;
    for (const FieldDesc &row : kSystemRecordRows) {
        if (&row != &kSerialNumberField)
            packRow(panel, row, staging);
    }
}

void showImage(ControlPanel &panel, const SettingsImage &image)
{
    for (std::size_t channel = 1; channel <= kChannelCount; ++channel)
        showRows(panel, kChannelRecordRows, channelIn(image, channel), channelSuffix(int(channel) - 1));
    showRows(panel, kAuxRecordRows, auxIn(image));
    showRows(panel, kSystemRecordRows, systemIn(image));
}

} // namespace korva
