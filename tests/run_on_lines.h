#pragma once

#include "line_under_test.h"

#include <QTest>

#ifdef KORVA_SIM_LINE
#include "sim_line.h"
#endif

// Runs a link suite on every line there is: the scripted fake port, and, when
// built with it, the real port on the simulated module's pseudo-terminal and
// on the same module behind a serial device server (which must be installed:
// without it the run fails). Needs the application object.
template <typename Suite>
int runOnEveryLine(int argc, char **argv)
{
    Suite onFakePort(makeFakeLine);
    int status = QTest::qExec(&onFakePort, argc, argv);
#ifdef KORVA_SIM_LINE
    Suite onSimulatedModule(makeSimLine);
    status |= QTest::qExec(&onSimulatedModule, argc, argv);
    if (const QString problem = deviceServerProblem(); !problem.isEmpty()) {
        qWarning("FAIL: the suite cannot run behind a device server: %s", qPrintable(problem));
        return 1;
    }
    Suite behindDeviceServer(makeDeviceServerLine);
    status |= QTest::qExec(&behindDeviceServer, argc, argv);
#endif
    return status;
}
