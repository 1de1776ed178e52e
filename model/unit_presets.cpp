/*
 * Locks or unlocks a channel's four scale edits according to its unit text. The text is looked up
 * in a small preset table, and the result, a preset or null, decides the value, enabled state and
 * background of each edit.
 */
#include "unit_presets.h"

#include "settings_fields.h"

#include <array>

namespace korva {

namespace {

struct UnitPreset {
    const char *unit;
    std::array<const char *, 4> values; // in the order of kScaleKinds
};

// The scale edits in the order they are written.
constexpr std::array<int, 4> kScaleKinds = {kKindMax, kKindMin, kKindScale, kKindOffset};

// Values pair with kScaleKinds by position: "C(PT100)" sets full scale 215, sensitivity -38,
// display max 120 and display min -20.
constexpr std::array<UnitPreset, 2> kUnitPresets = {{
    {"C(PT100)", {"215", "-38", "120", "-20"}},
    {"C(10mV)", {"500", "0", "100", "0"}},
}};

const UnitPreset *presetFor(const QString &unit)
{
    for (const UnitPreset &preset : kUnitPresets) {
        if (unit == QLatin1StringView(preset.unit))
            return &preset;
    }
    return nullptr;
}

} // namespace

void applyUnitPreset(ControlPanel &panel, int channelIndex)
{
    const UnitPreset *preset = presetFor(panel.text(channelField(kKindUnit, channelIndex)));
    for (std::size_t k = 0; k < kScaleKinds.size(); ++k) {
        const FieldId field = channelField(kScaleKinds[k], channelIndex);
        if (preset)
            panel.setText(field, QString::fromLatin1(preset->values[k]));
        // Done with or without a preset, since this is what unlocks the edits when the unit
        // changes back.
        panel.setEnabled(field, preset == nullptr);
        panel.setBackground(field, preset ? ControlPanel::Background::ButtonFace : ControlPanel::Background::Window);
    }
}

} // namespace korva
