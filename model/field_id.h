#pragma once

#include "field_desc.h"
#include "settings_fields.h"

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>

namespace korva {

// A setting, by its place in the field table: the index of its line in a
// settings file (settingsFileLines()), 0..124. Every layer below the window
// names a setting by it; the table gives its text key ("ch2.alarm_delay") for
// files, JSON and errors, and the window's control for the window alone.
struct FieldId {
    quint8 index = 0;

    constexpr bool operator==(const FieldId &) const = default;
    constexpr auto operator<=>(const FieldId &) const = default;
};

inline size_t qHash(FieldId field, size_t seed = 0) noexcept { return ::qHash(field.index, seed); }

// The settings among the first `end` rows of a table.
template<std::size_t N>
constexpr std::size_t settingsBefore(const std::array<FieldDesc, N> &rows, std::size_t end)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < end && i < N; ++i)
        n += holdsSetting(rows[i]) ? 1u : 0u;
    return n;
}

// A channel's setting of field kind 0..23; channelIndex 0..3. The channel
// blocks come first in the table, channel 1 first, fields in kind order.
constexpr FieldId channelField(int kind, int channelIndex)
{
    return {quint8(std::size_t(channelIndex) * kChannelKindCount + std::size_t(kind))};
}

// The serial number: after the channel blocks and the AUX settings.
inline constexpr FieldId kSerialNumberId{quint8(kChannelCount * kChannelKindCount
                                                + settingsBefore(kAuxRecordRows, kAuxRecordRows.size())
                                                + settingsBefore(kSystemRecordRows, kSerialNumberRow))};

} // namespace korva
