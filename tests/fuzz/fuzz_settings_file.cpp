// libFuzzer: the fuzzer's bytes as a settings file through the reader, with
// the checks of the seeded suite (tst_settings_file_fuzz).

#include "fuzz/settings_file_reading.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString fault = checkSettingsFileReading(input);
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "finding: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
