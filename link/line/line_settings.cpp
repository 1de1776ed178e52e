/*
 * Chooses the starting port name at compile time, by platform.
 */
#include "line_settings.h"

namespace korva {

QString defaultPortName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("COM1");
#else
    return QStringLiteral("/dev/ttyS0");
#endif
}

} // namespace korva
