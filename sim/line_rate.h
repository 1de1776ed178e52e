#pragma once

#include <QtGlobal>

namespace korva {

// A byte's time on a serial line at baud, 8N1 (a start bit, eight data bits,
// a stop bit), in nanoseconds; 0 for no rate.
constexpr qint64 byteNanoseconds(int baud)
{
    return baud > 0 ? 10 * qint64(1'000'000'000) / baud : 0;
}

} // namespace korva
