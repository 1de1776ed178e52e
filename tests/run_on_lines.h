#pragma once

#include "line_under_test.h"

#include <QTest>

#ifdef KORVA_SIM_LINE
#include "sim_line.h"
#endif

// Runs a link suite on every line there is: the scripted fake port, and, when
// built with it, the real port on the simulated module's pseudo-terminal.
// Needs the application object.
template <typename Suite>
int runOnEveryLine(int argc, char **argv)
{
    Suite onFakePort(makeFakeLine);
    int status = QTest::qExec(&onFakePort, argc, argv);
#ifdef KORVA_SIM_LINE
    Suite onSimulatedModule(makeSimLine);
    status |= QTest::qExec(&onSimulatedModule, argc, argv);
#endif
    return status;
}
