// Many generated and mutated settings files through the reader, seeded and
// deterministic. Each input must be read without a crash, raise nothing but
// the conversion error, leave the controls exactly as a plain line-by-line
// reading of the input says, and leave them in a state that saves and opens
// again to the same bytes.
//
// Long runs: KORVA_FUZZ_INPUTS=n reads n inputs in all (shared among the
// sources as in the default run), KORVA_FUZZ_FACTOR=n n times the default
// count, KORVA_FUZZ_SEED=s other inputs than the default seeds give. The
// inputs go in rows of at most KORVA_FUZZ_CHUNK (20000) each, every row with a
// seed of its own, so that no test function runs into QtTest's watchdog
// however long the run. Run the binary itself for runs past CTest's time-out.

#include "fuzz/settings_file_inputs.h"
#include "fuzz/settings_file_reading.h"
#include "settings_file.h"

#include <QTest>

using Source = SettingsFileInputs::Source;

Q_DECLARE_METATYPE(Source)

namespace {

struct SourceRun {
    const char *name;
    Source source;
    quint32 seed;
    int defaultInputs;
};

constexpr SourceRun kSources[] = {
    {"saved files, mutated", Source::MutatedSavedFiles, 0x4B4F5256u, 2000},
    {"random bytes", Source::RandomBytes, 0x0A1A0D0Au, 500},
    {"random lines", Source::RandomLines, 0x00000125u, 1500},
};

qint64 environmentCount(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class TestSettingsFileFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readerStaysConsistent_data();
    void readerStaysConsistent();
};

void TestSettingsFileFuzz::readerStaysConsistent_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("inputs");

    qint64 defaultTotal = 0;
    for (const SourceRun &run : kSources)
        defaultTotal += run.defaultInputs;
    const qint64 factor = environmentCount("KORVA_FUZZ_FACTOR", 1);
    const qint64 total = environmentCount("KORVA_FUZZ_INPUTS", defaultTotal * factor);
    const qint64 chunk = environmentCount("KORVA_FUZZ_CHUNK", 20000);
    const auto seedOffset = quint32(qEnvironmentVariable("KORVA_FUZZ_SEED").toUInt(nullptr, 0));

    for (const SourceRun &run : kSources) {
        const qint64 inputs = total * run.defaultInputs / defaultTotal;
        const qint64 rows = (inputs + chunk - 1) / chunk;
        for (qint64 row = 0; row < rows; ++row) {
            // Row 0 of the default run keeps the source's own seed.
            const quint32 seed = run.seed ^ seedOffset ^ quint32(quint64(row) * 0x9E3779B9u);
            const auto count = int(qMin(chunk, inputs - row * chunk));
            if (rows == 1)
                QTest::newRow(run.name) << run.source << seed << count;
            else
                QTest::addRow("%s %lld/%lld", run.name, row + 1, rows) << run.source << seed << count;
        }
    }
}

void TestSettingsFileFuzz::readerStaysConsistent()
{
    QFETCH(Source, source);
    QFETCH(quint32, seed);
    QFETCH(int, inputs);
    SettingsFileInputs generate(seed);
    SettingsFileReadCounts counts;

    for (int i = 0; i < inputs; ++i) {
        FakePanel saved;
        const QByteArray input = generate.next(source, &saved);
        if (source == Source::MutatedSavedFiles) {
            // Unmutated, any such file opens to exactly the saved values.
            const QString fault = checkSavedFileReopens(korva::settingsFileBytes(saved));
            if (!fault.isEmpty())
                QFAIL(qPrintable(QStringLiteral("input %1 (seed %2): %3").arg(i).arg(seed).arg(fault)));
        }
        const QString fault = checkSettingsFileReading(input, &counts);
        if (!fault.isEmpty())
            QFAIL(qPrintable(QStringLiteral("input %1 (seed %2): %3").arg(i).arg(seed).arg(fault)));
    }
    qInfo("%d inputs: %lld read to line 125, %lld ended early, %lld stopped by a conversion error", inputs,
          counts.whole, counts.endedEarly, counts.conversionErrors);
}

QTEST_APPLESS_MAIN(TestSettingsFileFuzz)
#include "tst_settings_file_fuzz.moc"
