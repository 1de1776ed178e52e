/*
 * Finds the marker bytes by scanning the record tables, then tests an image at those places. A
 * marker row added to a table is therefore checked without a change here.
 */
#include "record_markers.h"

#include "settings_fields.h"

#include <algorithm>
#include <span>

namespace korva {

namespace {

void addMarkers(std::vector<std::size_t> &offsets, std::span<const FieldDesc> rows, std::size_t recordOffset)
{
    for (const FieldDesc &row : rows) {
        // Row offsets count from the start of their record, so the record's place is added:
        // channel 2 starts at 36 + 96 = 132.
        if (row.encoding == Encoding::Marker)
            offsets.push_back(recordOffset + row.offset);
    }
}

} // namespace

std::vector<std::size_t> imageMarkerOffsets()
{
    std::vector<std::size_t> offsets;
    addMarkers(offsets, kSystemRecordRows, kSystemOffset);
    for (std::size_t channel = 1; channel <= kChannelCount; ++channel)
        addMarkers(offsets, kChannelRecordRows, channelOffset(channel));
    addMarkers(offsets, kAuxRecordRows, kAuxOffset);
    return offsets;
}

bool holdsRecordMarkers(const SettingsImage &image)
{
    // Filled at the first call and then kept, since the tables are constant.
    static const std::vector<std::size_t> offsets = imageMarkerOffsets();
    return std::all_of(offsets.begin(), offsets.end(), [&image](std::size_t at) { return image[at] == RecordMarker; });
}

} // namespace korva
