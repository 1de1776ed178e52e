#pragma once

#include <QProcess>
#include <QStringList>

// One korva410-sim process serving a pseudo-terminal; the device path is the
// first line it prints. The executable comes from KORVA410_SIM (CTest sets it).
class SimulatorProcess
{
public:
    explicit SimulatorProcess(QStringList arguments = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess &) = delete;
    SimulatorProcess &operator=(const SimulatorProcess &) = delete;

    // Empty when the simulator could not be started.
    QString path() const { return m_path; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_path;
};
