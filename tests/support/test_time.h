#pragma once

#include <QtGlobal>

// A suite's own deadline, in milliseconds, for a build whose programs run
// slower (under the sanitizers): ms times KORVA_TEST_TIME_FACTOR, which CTest
// sets for every suite from the one CMake setting of that name (1 when unset).
// The module's reply window is the module's and is never scaled.
inline int testTimeMs(int ms)
{
    static const int factor = qMax(1, qEnvironmentVariableIntValue("KORVA_TEST_TIME_FACTOR"));
    return ms * factor;
}
