/*
 * Packs the controls into section records and shows a whole image back in them. The typed Pack
 * functions and packSection end in the same helpers or row walk, so a section gets the same bytes
 * by either route. Channel and system records each add one rule to the walk: a limit on
 * CurrentMin, and a serial number that depends on its edit.
 */
#include "packing.h"

#include "error.h"
#include "row_walk.h"
#include "settings_fields.h"

namespace korva {

namespace {

constexpr float kCurrentMinLimit = 100.0f;

void packChannel(ControlPanel &panel, int channelIndex, std::span<quint8> staging)
{
    packRows(panel, kChannelRecordRows, staging, channelIndex + 1);

    // CurrentMin must lie within -100..100 as stored; anything else, a value
    // that cannot be compared included, goes out as 0 and the edit says so.
    const std::size_t currentMin = kChannelKinds[kKindCurrMin].offset;
    const float stored = codec::getFloat(staging, currentMin);
    // Both tests are negated so that NaN, which fails every comparison, takes this branch too.
    // 100.0 itself passes; 100.5 is replaced by 0.
    if (!(stored <= kCurrentMinLimit) || !(stored >= -kCurrentMinLimit)) {
        panel.setText(channelField(kKindCurrMin, channelIndex), QStringLiteral("0"));
        codec::putFloat(staging, currentMin, 0.0f);
    }
}

void packSystem(const ControlPanel &panel, std::span<quint8> staging)
{
    // Handled ahead of the walk, so a later row that fails to convert finds the serial number
    // already written.
    if (panel.isEnabled(kSerialNumberId))
        packRow(panel, kSerialNumberField, staging);
    else
        staging[kSerialNumberField.offset] = 0;
    for (const FieldDesc &row : kSystemRecordRows) {
        // Compares addresses, not contents: the row is skipped only if kSerialNumberField refers
        // to the table's own element. A copy would be packed again here, over the zero written for
        // a disabled edit.
        if (&row != &kSerialNumberField)
            packRow(panel, row, staging);
    }
}

} // namespace

void PackChannel(ControlPanel &panel, int channelIndex, ChannelRecord &staging)
{
    packChannel(panel, channelIndex, staging);
}

void PackAux(const ControlPanel &panel, AuxRecord &staging)
{
    packRows(panel, kAuxRecordRows, staging);
}

void PackSystem(const ControlPanel &panel, SystemRecord &staging)
{
    packSystem(panel, staging);
}

void packSection(ControlPanel &panel, Section section, std::span<quint8> staging)
{
    const SectionDesc &desc = sectionOf(section);
    if (staging.size() != desc.size)
        throw Error(QStringLiteral("A %1 record of %2 bytes packed into %3 bytes")
                        .arg(QLatin1String(desc.name))
                        .arg(desc.size)
                        .arg(staging.size()));
    switch (desc.operation) {
    // desc.channel counts from 1 and packChannel from 0: channel 3 goes in as index 2.
    case Operation::ChannelSet: packChannel(panel, desc.channel - 1, staging); break;
    case Operation::SystemSet: packSystem(panel, staging); break;
    default: packRows(panel, desc.rows, staging); break;
    }
}

void showImage(ControlPanel &panel, const SettingsImage &image)
{
    for (const SectionDesc &desc : kSectionTable)
        showRows(panel, desc.rows, sectionIn(image, desc.section), desc.channel);
}

} // namespace korva
