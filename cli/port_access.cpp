#include "port_access.h"

#include "com_port.h"
#include "error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace korva::cli {

QString openFailure(const QString &portName, const QString &systemMessage)
{
    const QFileInfo info(portName);
    if (!info.exists()) // a dangling link too: the simulator or the adapter is gone
        return QStringLiteral("%1: no such port").arg(portName);
    const QByteArray path = QFile::encodeName(portName);
    if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        return QStringLiteral("%1: permission denied; join the dialout group (sudo adduser $USER dialout), "
                              "then log out and in again")
            .arg(portName);
    }
    // Readable and writable by this user, and still refused: another program
    // holds it (the port is opened for exclusive use).
    if (systemMessage.contains(QLatin1String("ermission")) || systemMessage.contains(QLatin1String("busy"),
                                                                                       Qt::CaseInsensitive)
        || systemMessage.contains(QLatin1String("lock"), Qt::CaseInsensitive))
        return QStringLiteral("%1: busy: another program is using the port").arg(portName);
    return systemMessage;
}

std::unique_ptr<ModuleSession> openSession(const QString &portName)
{
    auto port = std::make_unique<ComPort>();
    LineSettings settings;
    settings.portName = portName;
    port->applySettings(settings);
    port->setCustomBaudRate(settings.baudRate);
    auto session = std::make_unique<ModuleSession>(std::move(port));
    try {
        session->open();
    } catch (const Error &error) {
        throw Error(openFailure(portName, error.message()));
    }
    return session;
}

} // namespace korva::cli
