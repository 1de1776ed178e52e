/*
 * Compares two records of one section setting by setting and lists the ids of those that differ.
 * Both sizes are checked once at the start, so the row offsets can then be applied to either
 * record.
 */
#include "record_compare.h"

#include "error.h"
#include "settings_file_layout.h"
#include "settings_fields.h"

#include <algorithm>

namespace korva {

namespace {

bool fieldDiffers(std::span<const quint8> sent, std::span<const quint8> held, std::size_t offset, Encoding encoding)
{
    if (encoding == Encoding::Text)
        return codec::getText(sent, offset) != codec::getText(held, offset);
    // Raw bytes count here, not values: the floats 0.0 and -0.0 differ, and so do flag bytes 1 and
    // 2, although both read as ticked.
    const std::size_t size = encodedSize(encoding);
    return !std::equal(sent.begin() + std::ptrdiff_t(offset), sent.begin() + std::ptrdiff_t(offset + size),
                       held.begin() + std::ptrdiff_t(offset));
}

} // namespace

QList<FieldId> differingFields(Section section, std::span<const quint8> sent, std::span<const quint8> held)
{
    if (sent.size() != sectionSize(section) || held.size() != sectionSize(section))
        throw Error(QStringLiteral("A section of %1 bytes compared with one of %2 bytes")
                        .arg(sent.size())
                        .arg(held.size()));
    // The settings in the order of their lines in a settings file.
    const SectionDesc &desc = sectionOf(section);
    QList<FieldId> fields;
    for (const FieldDesc &row : desc.lines) {
        // The channel turns a row shared by all four channels into this channel's own setting.
        if (holdsSetting(row) && fieldDiffers(sent, held, row.offset, row.encoding))
            fields.append(fieldOf(row, desc.channel));
    }
    return fields;
}

} // namespace korva
