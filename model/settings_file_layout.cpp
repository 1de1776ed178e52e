#include "settings_file_layout.h"

namespace korva {

namespace {

using Lines = std::array<SettingsFileLine, kSettingsFileLineCount>;

void append(Lines &lines, std::size_t &n, const FieldDesc &row, int channel = 0)
{
    const QString suffix = channel > 0 ? QString::number(channel) : QString();
    const QString caption = QString::fromUtf8(row.caption);
    lines[n++] = {QLatin1String(row.control) + suffix, controlKindOf(row.encoding), &row, channel,
                  channel > 0 ? QStringLiteral("CH%1 %2").arg(channel).arg(caption) : caption};
}

template<typename Rows>
void appendSettings(Lines &lines, std::size_t &n, const Rows &rows)
{
    for (const FieldDesc &row : rows) {
        if (holdsSetting(row))
            append(lines, n, row);
    }
}

Lines buildLines()
{
    Lines lines;
    std::size_t n = 0;
    for (int channel = 1; channel <= int(kChannelCount); ++channel) {
        for (const FieldDesc &row : kChannelKinds)
            append(lines, n, row, channel);
    }
    appendSettings(lines, n, kAuxRecordRows);
    appendSettings(lines, n, kSystemRecordRows);
    appendSettings(lines, n, ipEditRows());
    appendSettings(lines, n, macEditRows());
    Q_ASSERT(n == lines.size());
    return lines;
}

} // namespace

const std::array<SettingsFileLine, kSettingsFileLineCount> &settingsFileLines()
{
    static const std::array<SettingsFileLine, kSettingsFileLineCount> lines = buildLines();
    return lines;
}

} // namespace korva
