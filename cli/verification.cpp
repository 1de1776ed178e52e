/*
 * Compares what was sent to a module with what it answered afterwards and turns each mismatch into
 * a line of text. Sections go through unheldSettings, the comparison CheckTool uses too; the
 * network and MAC blocks are compared here byte by byte, following the rows of kBlockTable. Bytes
 * decide whether a setting differs, and panels are built only to word the result. Parts that were
 * not written are skipped, so an empty list speaks only for those that were.
 */
#include "verification.h"

#include "check_tool.h"
#include "field_error.h"
#include "field_values.h"
#include "network_fields.h"
#include "setting_place.h"
#include "record_compare.h"
#include "settings_compare.h"
#include "settings_file_layout.h"

#include <algorithm>

namespace korva::cli {

namespace {

// An empty value is spelled out, so the line never reads "sent , holds 5". The three texts go into
// one arg() call, which keeps a "%1" inside a value from being replaced in turn.
QString heldLine(const SettingsFileLine &line, const QString &sent, const QString &held)
{
    return QStringLiteral("%1: sent %2, holds %3")
        .arg(line.caption, sent.isEmpty() ? QStringLiteral("(empty)") : sent,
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
        differences += heldLine(settingLine(difference.field), difference.first, difference.second);

    // The blocks written, setting by setting: what the module should hold is
    // what it answered with the settings sent in it.
    NetworkBlock expectedNetwork = heldNetwork;
    MacBlock expectedMac = heldMac;
    struct Written {
        bool wanted;
        std::span<const quint8> sent;
        std::span<quint8> expected;
        std::span<const quint8> held;
    };
    // Indexed in step with kBlockTable, so the rows must stand in its order; the assertion below
    // stops the build if they do not. The expected spans point into the two local copies, and
    // writing through them changes those.
    const std::array<Written, kBlockTable.size()> written{{
        {network, sent.network, expectedNetwork, heldNetwork},
        {mac, sent.mac, expectedMac, heldMac},
    }};
    static_assert(kBlockTable[0].part == ModulePart::Network && kBlockTable[1].part == ModulePart::Mac);
    QList<const SettingsFileLine *> unheld;
    for (std::size_t b = 0; b < kBlockTable.size(); ++b) {
        if (!written[b].wanted)
            continue;
        for (const FieldDesc &row : kBlockTable[b].rows) {
            if (!holdsSetting(row))
                continue;
            // Only setting bytes are carried over: with 10 sent and 12 held, expected becomes 10
            // and the setting is listed, while reserved bytes stay as the module answered.
            written[b].expected[row.offset] = written[b].sent[row.offset];
            if (written[b].sent[row.offset] != written[b].held[row.offset])
                unheld += &settingLine(fieldOf(row));
        }
    }
    if (unheld.isEmpty())
        return differences;
    // Both panels share heldImage, so they can differ in the blocks alone.
    const ValuePanel expected = panelOfModule(heldImage, expectedNetwork, expectedMac);
    const ValuePanel held = panelOfModule(heldImage, heldNetwork, heldMac);
    for (const SettingsFileLine *line : std::as_const(unheld))
        differences += heldLine(*line, shownValue(expected, *line), shownValue(held, *line));
    return differences;
}

} // namespace korva::cli
