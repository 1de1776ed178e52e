#include "clock_payload.h"

#include "conversions.h"
#include "records.h"

#include <QLocale>

namespace korva {

ClockPayload makeClockPayload(const QDateTime &localTime)
{
    // The C locale keeps the digits ASCII whatever the user's locale.
    const QString digits = QLocale::c().toString(localTime, QStringLiteral("yyMMddHHmmss"));
    ClockPayload payload{};
    for (std::size_t i = 0; i + 1 < kClockPayloadSize; ++i)
        payload[i] = static_cast<quint8>(StrToInt(digits.mid(qsizetype(i), 1)) & 0xFF);
    payload[kClockPayloadSize - 1] = RecordMarker;
    return payload;
}

} // namespace korva
