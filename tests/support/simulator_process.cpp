/*
 * Starts the simulator, takes its first line of output as the device path, and stops the process
 * on destruction.
 */
#include "simulator_process.h"

#include "ends_with_suite.h"
#include "test_time.h"

SimulatorProcess::SimulatorProcess(QStringList arguments)
{
    m_process.setProgram(qEnvironmentVariable("KORVA410_SIM"));
    m_process.setArguments(arguments << QStringLiteral("--quiet"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Must come before start(), since it sets what the child runs as it starts.
    endsWithSuite(m_process);
    m_process.start();
    if (!m_process.waitForStarted(testTimeMs(10000)))
        return;
    // Output may come in pieces, so this waits until a whole line is there or a wait fails.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(testTimeMs(10000))) {
    }
    m_path = QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

SimulatorProcess::~SimulatorProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(testTimeMs(10000)))
            m_process.kill();
    }
    m_process.waitForFinished(testTimeMs(10000));
}
