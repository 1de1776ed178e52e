#pragma once

#include "control_panel.h"
#include "records.h"
#include "sections.h"

#include <span>

namespace korva {

// Controls to records. A packing writes exactly its own fields, in a fixed
// order; every other byte of the staging record keeps what it held. A number
// that does not convert raises Error at its field: the fields before it stay
// written, that field and the ones after it keep their old bytes.

// channelIndex 0..3. Clamps CurrentMin: a value above 100.0 or not at least
// -100.0 packs as 0.0 and sets the edit's text to "0".
void PackChannel(ControlPanel &panel, int channelIndex, ChannelRecord &staging);
void PackAux(const ControlPanel &panel, AuxRecord &staging);
// The serial number is packed while its edit is enabled; otherwise only its
// first byte is zeroed. The four Modbus selections go to bytes 11..14.
void PackSystem(const ControlPanel &panel, SystemRecord &staging);

// The section's record, packed as its own send packs it (one of the three
// above); staging must be of the section's size, else Error is raised.
void packSection(ControlPanel &panel, Section section, std::span<quint8> staging);

// Record to controls: shows the whole image in every channel, AUX and SYSTEM
// control. Selections and check states are set without running any handler.
void showImage(ControlPanel &panel, const SettingsImage &image);

} // namespace korva
