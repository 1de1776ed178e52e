#pragma once

#include <QString>

class QSettings;

namespace korva {

// The port a run of the window starts on, decided once at start-up: the
// --port option when given, else KORVA410_PORT when set, else the port last
// chosen in "Setup", else the platform's default port. A blank value counts
// as not given.
QString startupPort(const QString &option, const QString &environment, const QSettings &remembered);

} // namespace korva
