/*
 * Joins a kind's control prefix to the one-based channel number: kind 0, index 1 gives
 * "Edit_Name_Ch2".
 */
#include "settings_fields.h"

namespace korva {

QString channelControlName(int kind, int channelIndex)
{
    return QLatin1String(kChannelKinds[static_cast<std::size_t>(kind)].control) + QString::number(channelIndex + 1);
}

} // namespace korva
