#include "startup_port.h"

#include "remembered_settings.h"

#include <QSettings>

namespace korva {

QString startupPort(const QString &option, const QString &environment, const QSettings &remembered)
{
    for (const QString &given : {option, environment}) {
        const QString port = given.trimmed();
        if (!port.isEmpty())
            return port;
    }
    // The remembered port, or the default when none is.
    return loadLineSettings(remembered).portName;
}

} // namespace korva
