/*
 * Builds the table of settings-file lines from the section and block tables, once, and looks lines
 * up in it. A line's position is also its field id, so the order in which the tables are appended
 * fixes both the file order and the ids. Lookups go from id to line by index, and from row to id
 * by kind or by address.
 */
#include "settings_file_layout.h"

#include "error.h"
#include "sections.h"

namespace korva {

namespace {

using Lines = std::array<SettingsFileLine, kSettingsFileLineCount>;

void appendSettings(Lines &lines, std::size_t &n, std::span<const FieldDesc> rows, const char *section, int channel = 0)
{
    const QString suffix = channel > 0 ? QString::number(channel) : QString();
    for (const FieldDesc &row : rows) {
        // Rows that hold no setting take no line and do not advance n, which keeps the ids
        // contiguous.
        if (!holdsSetting(row))
            continue;
        const QString caption = QString::fromUtf8(row.caption);
        // For channel 2 and kind 15 this gives id 39, control "Edit_Dtyme_Ch2" and key
        // "ch2.alarm_delay". The id is a quint8, which 125 lines fit.
        lines[n] = {FieldId{quint8(n)}, QLatin1String(row.control) + suffix, controlKindOf(row.encoding), &row, channel,
                      channel > 0 ? QStringLiteral("CH%1 %2").arg(channel).arg(caption) : caption,
                      QLatin1String(section) + QLatin1Char('.') + QLatin1String(row.field)};
        ++n;
    }
}

Lines buildLines()
{
    Lines lines;
    std::size_t n = 0;
    for (const SectionDesc &desc : kSectionTable)
        appendSettings(lines, n, desc.lines, desc.key, desc.channel);
    appendSettings(lines, n, ipEditRows(), "network");
    appendSettings(lines, n, macEditRows(), "mac");
    Q_ASSERT(n == lines.size());
    Q_ASSERT(lines[kSerialNumberId.index].row == &kSerialNumberField);
    Q_ASSERT(lines[channelField(kKindCurrMin, 3).index].row->offset == kChannelKinds[kKindCurrMin].offset);
    return lines;
}

} // namespace

const std::array<SettingsFileLine, kSettingsFileLineCount> &settingsFileLines()
{
    // Built on the first call and kept until the program ends, so references to its lines stay
    // valid.
    static const std::array<SettingsFileLine, kSettingsFileLineCount> lines = buildLines();
    return lines;
}

const SettingsFileLine &settingLine(FieldId field)
{
    return settingsFileLines().at(field.index);
}

FieldId fieldOf(const FieldDesc &row, int channel)
{
    // A channel setting's row appears in both kChannelRecordRows and kChannelKinds, so its kind
    // identifies it, not its address. A channel row passed with channel 0 goes on to the search
    // below and raises the Error.
    if (row.kind >= 0 && channel > 0)
        return channelField(row.kind, channel - 1);
    // The other settings are rows of their own tables, named by address.
    for (std::size_t n = kSettingsFileChannelLines; n < kSettingsFileLineCount; ++n) {
        if (settingsFileLines()[n].row == &row)
            return FieldId{quint8(n)};
    }
    throw Error(QStringLiteral("No setting is held by the row at offset %1").arg(row.offset));
}

} // namespace korva
