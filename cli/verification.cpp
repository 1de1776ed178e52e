#include "verification.h"

#include "network_fields.h"
#include "record_compare.h"
#include "settings_compare.h"

#include <algorithm>

namespace korva::cli {

QStringList readBackDifferences(const PackedSettings &sent, const SectionSet &sections, bool network,
                                bool mac, const SettingsImage &heldImage, const NetworkBlock &heldNetwork,
                                const MacBlock &heldMac)
{
    QStringList controls;
    SettingsImage expectedImage = heldImage;
    for (const Section section : kSections) {
        if (!sections.contains(section))
            continue;
        const std::span<const quint8> record = sectionIn(sent.image, section);
        controls += differingControls(section, record, sectionIn(heldImage, section));
        std::ranges::copy(record, sectionIn(expectedImage, section).begin());
    }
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
        return {};

    const ValuePanel expected = panelOfModule(expectedImage, expectedNetwork, expectedMac);
    const ValuePanel held = panelOfModule(heldImage, heldNetwork, heldMac);
    QStringList differences;
    for (const QString &control : std::as_const(controls)) {
        const QString sentValue = shownValue(expected, control);
        const QString heldValue = shownValue(held, control);
        differences += QStringLiteral("%1: sent %2, holds %3")
                           .arg(settingCaption(control), sentValue.isEmpty() ? QStringLiteral("(empty)") : sentValue,
                                heldValue.isEmpty() ? QStringLiteral("(empty)") : heldValue);
    }
    return differences;
}

} // namespace korva::cli
