#include "verification.h"

#include "check_tool.h"
#include "network_fields.h"
#include "record_compare.h"
#include "settings_compare.h"

#include <algorithm>

namespace korva::cli {

namespace {

QString heldLine(const QString &control, const QString &sent, const QString &held)
{
    return QStringLiteral("%1: sent %2, holds %3")
        .arg(settingCaption(control), sent.isEmpty() ? QStringLiteral("(empty)") : sent,
             held.isEmpty() ? QStringLiteral("(empty)") : held);
}

} // namespace

QStringList readBackDifferences(const PackedSettings &sent, const SectionSet &sections, bool network,
                                bool mac, const SettingsImage &heldImage, const NetworkBlock &heldNetwork,
                                const MacBlock &heldMac)
{
    // The sections as the window's Verify after Send compares them.
    std::map<Section, QByteArray> sentSections;
    for (const Section section : kSections) {
        if (!sections.contains(section))
            continue;
        const std::span<const quint8> record = sectionIn(sent.image, section);
        sentSections[section] = QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
    }
    QStringList differences;
    for (const SettingDifference &difference : unheldSettings(sentSections, heldImage))
        differences += heldLine(difference.control, difference.first, difference.second);

    QStringList controls;
    NetworkBlock expectedNetwork = heldNetwork;
    if (network) {
        for (const FieldDesc &row : ipEditRows()) {
            expectedNetwork[row.offset] = sent.network[row.offset];
            if (sent.network[row.offset] != heldNetwork[row.offset])
                controls += QLatin1String(row.control);
        }
    }
    MacBlock expectedMac = heldMac;
    if (mac) {
        for (const FieldDesc &row : macEditRows()) {
            expectedMac[row.offset] = sent.mac[row.offset];
            if (sent.mac[row.offset] != heldMac[row.offset])
                controls += QLatin1String(row.control);
        }
    }
    if (controls.isEmpty())
        return differences;
    const ValuePanel expected = panelOfModule(heldImage, expectedNetwork, expectedMac);
    const ValuePanel held = panelOfModule(heldImage, heldNetwork, heldMac);
    for (const QString &control : std::as_const(controls))
        differences += heldLine(control, shownValue(expected, control), shownValue(held, control));
    return differences;
}

} // namespace korva::cli
