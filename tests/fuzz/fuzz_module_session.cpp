// libFuzzer: the fuzzer's bytes as a program of operations and module bytes
// through the module session, with the checks of the seeded suite
// (tst_module_session_fuzz). The exchanges played are counted and shown at
// the end of the run.

#include "fuzz/module_exchanges.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

ModuleExchangeCounts g_counts;

void showCounts()
{
    std::fprintf(stderr, "module exchanges: %lld commands written, %lld windows closed, %lld payloads, %lld full and %lld "
                         "short load-alls\n",
                 g_counts.exchanges, g_counts.windows, g_counts.payloads, g_counts.fullLoads, g_counts.shortLoads);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The session's timers need an application object (they never fire: the
    // program closes the windows itself).
    static QCoreApplication app(*argc, *argv);
    std::atexit(showCounts);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray program(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString fault = runModuleExchanges(program, &g_counts);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "finding: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
