#pragma once

#include "records.h"

#include <vector>

namespace korva {

// The offsets in a settings image of the marker byte of each of its records
// (the four channels, AUX, SYSTEM), taken from the record tables.
std::vector<std::size_t> imageMarkerOffsets();

// True when every record of the image holds RecordMarker in its marker byte,
// as every module's answer to a load-all does: a first test that an answer
// is a module's settings and not noise.
bool holdsRecordMarkers(const SettingsImage &image);

} // namespace korva
