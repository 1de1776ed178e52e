// Random programs of operations and module bytes through the module session,
// seeded and deterministic (see fuzz/module_exchanges.h for what they hold and
// what is checked after every step).
//
// Long runs: KORVA_FUZZ_EXCHANGES=n plays at least n exchanges (commands
// written) in all, KORVA_FUZZ_SEED=s other programs. They go in rows of at
// most KORVA_FUZZ_CHUNK (20000) exchanges, each row with a seed of its own, so
// that no test function runs into QtTest's watchdog however long the run. Run
// the binary itself for runs past CTest's time-out.

#include "fuzz/module_exchanges.h"

#include <QTest>

namespace {

constexpr quint32 kSeed = 0x4D4F4455u;
constexpr int kStepsPerProgram = 200;

qint64 environmentCount(const char *name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

class TestModuleSessionFuzz : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionKeepsItsPromises_data();
    void sessionKeepsItsPromises();
};

void TestModuleSessionFuzz::sessionKeepsItsPromises_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<qint64>("exchanges");

    const qint64 total = environmentCount("KORVA_FUZZ_EXCHANGES", 20000);
    const qint64 chunk = environmentCount("KORVA_FUZZ_CHUNK", 20000);
    const auto seedOffset = quint32(qEnvironmentVariable("KORVA_FUZZ_SEED").toUInt(nullptr, 0));
    const qint64 rows = (total + chunk - 1) / chunk;
    for (qint64 row = 0; row < rows; ++row) {
        const quint32 seed = kSeed ^ seedOffset ^ quint32(quint64(row) * 0x9E3779B9u);
        QTest::addRow("programs %lld/%lld", row + 1, rows) << seed << qMin(chunk, total - row * chunk);
    }
}

void TestModuleSessionFuzz::sessionKeepsItsPromises()
{
    QFETCH(quint32, seed);
    QFETCH(qint64, exchanges);
    ModuleExchangeCounts counts;
    int programs = 0;
    for (quint32 n = 0; counts.exchanges < exchanges; ++n, ++programs) {
        const QByteArray program = randomModuleProgram(seed + n * 0x01000193u, kStepsPerProgram);
        const QString fault = runModuleExchanges(program, &counts);
        if (!fault.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("program %1 (seed %2, %3 bytes): %4")
                                 .arg(n)
                                 .arg(seed + n * 0x01000193u)
                                 .arg(program.size())
                                 .arg(fault)));
        }
    }
    QVERIFY(counts.fullLoads > 0 && counts.shortLoads > 0 && counts.payloads > 0);
    qInfo("%d programs: %lld exchanges, %lld windows closed, %lld payloads, %lld full and %lld short load-alls",
          programs, counts.exchanges, counts.windows, counts.payloads, counts.fullLoads, counts.shortLoads);
}

QTEST_GUILESS_MAIN(TestModuleSessionFuzz)
#include "tst_module_session_fuzz.moc"
