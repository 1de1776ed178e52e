/*
 * Runs one ser2net process that puts each given serial device behind its own TCP port on
 * 127.0.0.1. The constructor picks the ports, writes a configuration into m_dir, starts the
 * program and waits until the ports are in use. A failure on the way is left as text in m_problem,
 * not thrown. The destructor stops the process, and kill() ends it abruptly while the object lives
 * on.
 */
#include "device_server.h"

#include "support/ends_with_suite.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

namespace {

// The sbin folders are often missing from an ordinary user's PATH, so they are searched second.
QString ser2netProgram()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    return onPath.isEmpty()
               ? QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                                {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")})
               : onPath;
}

// A port on 127.0.0.1 that nothing listens on now.
quint16 freePort()
{
    // Port 0 lets the system choose. The probe closes on return, which frees the port for ser2net;
    // a result of 0 means that listening failed.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// True while something else listens on port.
bool taken(quint16 port)
{
    QTcpServer probe;
    return !probe.listen(QHostAddress::LocalHost, port);
}

} // namespace

DeviceServer::DeviceServer(const QStringList &devices)
{
    const QString program = ser2netProgram();
    if (program.isEmpty()) {
        m_problem = QStringLiteral("ser2net is not installed (Debian: apt-get install ser2net); the device-server "
                                   "tests need it");
        return;
    }
    // With no devices there is nothing to serve: no process starts and no problem is set. A
    // missing ser2net is still reported, as that check comes first.
    if (devices.isEmpty())
        return;
    QByteArray config;
    QList<quint16> ports;
    for (qsizetype k = 0; k < devices.size(); ++k) {
        // The system may offer a port again once its probe has closed.
        quint16 port = freePort();
        for (int attempt = 0; attempt < 100 && ports.contains(port); ++attempt)
            port = freePort();
        // Still a duplicate after 100 more tries: 0 sends it into the error branch below.
        if (ports.contains(port))
            port = 0;
        // Resolves symbolic links to the real device path; empty when the path does not exist.
        const QString device = QFileInfo(devices.at(k)).canonicalFilePath();
        if (port == 0 || device.isEmpty()) {
            m_problem = QStringLiteral("no free TCP port or no device %1").arg(devices.at(k));
            return;
        }
        ports << port;
        m_ports << QStringLiteral("tcp://127.0.0.1:%1").arg(port);
        // The device goes in last, so a percent sign followed by a digit in its path is not taken
        // for a placeholder.
        config += QStringLiteral("connection: &module%1\n"
                                 "    accepter: tcp,127.0.0.1,%2\n"
                                 "    connector: serialdev,%3,115200n81,local\n"
                                 "    options:\n"
                                 "      kickolduser: true\n"
                                 "      mdns: false\n")
                      .arg(k + 1)
                      .arg(port)
                      .arg(device)
                      .toUtf8();
    }
    const QString file = m_dir.filePath(QStringLiteral("ser2net.yaml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(config) != config.size()) {
        m_problem = QStringLiteral("cannot write %1").arg(file);
        return;
    }
    // Closing flushes the buffered text, so ser2net reads a complete file.
    out.close();
    // Error output joins standard output, so one read collects both for the checks and the message
    // below.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endsWithSuite(m_process);
    // -n keeps ser2net in the foreground; if it detached, m_process would lose track of the
    // server.
    m_process.start(program, {QStringLiteral("-n"), QStringLiteral("-c"), file});
    QByteArray said;
    const bool listening = QTest::qWaitFor(
        [&] {
            // A configuration it refuses leaves it running, without the port.
            said += m_process.readAll();
            // Returning true here just ends the wait early on failure; the check after the wait
            // tells failure from success.
            if (m_process.state() == QProcess::NotRunning || said.contains("invalid"))
                return true;
            for (const quint16 port : std::as_const(ports)) {
                if (!taken(port))
                    return false;
            }
            return true;
        },
        10000);
    if (m_process.state() == QProcess::NotRunning || !listening || said.contains("invalid")) {
        m_problem = QStringLiteral("ser2net did not take connections: %1")
                        .arg(QString::fromLocal8Bit(said + m_process.readAll()).trimmed());
    }
}

DeviceServer::~DeviceServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Asks for an orderly exit first and forces it after 10 seconds. The last wait collects
        // the killed process before m_process is destroyed.
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    m_process.waitForFinished(10000);
}

void DeviceServer::kill()
{
    m_process.kill();
    // Waits for the exit, so the state is normally NotRunning on return and the destructor has
    // nothing left to terminate.
    m_process.waitForFinished(10000);
}
