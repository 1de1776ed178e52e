#pragma once

#include "control_panel.h"

namespace korva {

// The temperature units of a channel. When the text of the channel's unit
// selector is exactly "C(PT100)" or "C(10mV)" (case-sensitive, no trimming),
// the four scale edits (full scale, sensitivity, display max, display min)
// take that unit's fixed values and are locked: disabled, button-face
// background. Any other text unlocks them and leaves their texts as they are.
//
// This is the whole change handler of the four unit selectors and the four
// input-type selectors; channelIndex (0..3) is the channel of the selector
// that changed. An input-type selector's own text plays no part.
void applyUnitPreset(ControlPanel &panel, int channelIndex);

} // namespace korva
