#include "record_compare.h"

#include "error.h"
#include "settings_fields.h"

#include <algorithm>

namespace korva {

std::size_t sectionSize(Section section)
{
    switch (section) {
    case Section::Aux: return kAuxRecordSize;
    case Section::System: return kSystemRecordSize;
    default: return kChannelRecordSize;
    }
}

std::span<const quint8> sectionIn(const SettingsImage &image, Section section)
{
    switch (section) {
    case Section::Aux: return auxIn(image);
    case Section::System: return systemIn(image);
    default: return channelIn(image, std::size_t(section) + 1);
    }
}

namespace {

bool fieldDiffers(std::span<const quint8> sent, std::span<const quint8> held, std::size_t offset, Encoding encoding)
{
    if (encoding == Encoding::Text)
        return codec::getText(sent, offset) != codec::getText(held, offset);
    const std::size_t size = encodedSize(encoding);
    return !std::equal(sent.begin() + std::ptrdiff_t(offset), sent.begin() + std::ptrdiff_t(offset + size),
                       held.begin() + std::ptrdiff_t(offset));
}

} // namespace

QStringList differingControls(Section section, std::span<const quint8> sent, std::span<const quint8> held)
{
    if (sent.size() != sectionSize(section) || held.size() != sectionSize(section))
        throw Error(QStringLiteral("A section of %1 bytes compared with one of %2 bytes")
                        .arg(sent.size())
                        .arg(held.size()));
    QStringList controls;
    auto check = [&](const QString &control, std::size_t offset, Encoding encoding) {
        if (fieldDiffers(sent, held, offset, encoding))
            controls.append(control);
    };
    switch (section) {
    case Section::Aux:
        for (const FieldDesc &field : kAuxFields)
            check(QLatin1String(field.control), field.offset, field.encoding);
        break;
    case Section::System:
        for (const FieldDesc &field : {kSerialNumberField, kSlaveNumberField})
            check(QLatin1String(field.control), field.offset, field.encoding);
        for (const FieldDesc &field : kModbusFields)
            check(QLatin1String(field.control), field.offset, field.encoding);
        break;
    default:
        for (int kind = 0; kind < int(kChannelKindCount); ++kind) {
            const FieldDesc &field = kChannelKinds[std::size_t(kind)];
            check(channelControlName(kind, int(section)), field.offset, field.encoding);
        }
        break;
    }
    return controls;
}

} // namespace korva
