/*
 * Makes a port from default line settings and the given name, then opens it, alone or inside a
 * session; if opening raises, the unique_ptr frees the object.
 */
#include "port_access.h"

#include "com_port.h"

namespace korva::cli {

std::unique_ptr<Port> openPort(const QString &portName)
{
    auto port = std::make_unique<ComPort>();
    LineSettings settings;
    settings.portName = portName;
    port->applySettings(settings);
    port->setCustomBaudRate(settings.baudRate);
    port->setRetryAdvice(QStringLiteral("run the command again"));
    port->Open();
    return port;
}

std::unique_ptr<ModuleSession> openSession(const QString &portName)
{
    auto session = std::make_unique<ModuleSession>(openPort(portName));
    session->open();
    return session;
}

} // namespace korva::cli
