#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <array>
#include <cstddef>

namespace korva {

// What the clock set sends once the module has answered: the twelve digits of
// the local time "yymmddhhnnss" (two-digit year, month, day, hour on the
// 24-hour clock, minutes, seconds), each as its value 0..9, then the record
// marker.
inline constexpr std::size_t kClockPayloadSize = 13;
using ClockPayload = std::array<quint8, kClockPayloadSize>;

ClockPayload makeClockPayload(const QDateTime &localTime);

} // namespace korva
