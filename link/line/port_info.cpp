/*
 * Joins a port's details into one text, trimming each and dropping blank ones, so a lone serial
 * number A1 gives "serial number A1".
 */
#include "port_info.h"

#include <QStringList>

namespace korva {

QString PortInfo::details() const
{
    QStringList parts;
    for (const QString &part : {description, manufacturer}) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    if (!serialNumber.trimmed().isEmpty())
        parts << QStringLiteral("serial number %1").arg(serialNumber.trimmed());
    return parts.join(QLatin1String(", "));
}

} // namespace korva
