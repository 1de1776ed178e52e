#pragma once

#include "settings_source.h"

#include <QStringList>

#include <array>

namespace korva::cli {

// The settings a module does not hold as they were sent, in the user's words
// ("CH3 Danger: sent 9.0, holds 8.0"), comparing the written sections and
// blocks with what the module answered to the loads that followed. Only the
// bytes of settings count: reserved bytes and markers are the module's own.
QStringList readBackDifferences(const PackedSettings &sent, const SectionSet &sections, bool network,
                                bool mac, const SettingsImage &heldImage, const NetworkBlock &heldNetwork,
                                const MacBlock &heldMac);

} // namespace korva::cli
