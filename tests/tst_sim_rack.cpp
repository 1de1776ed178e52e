/*
 * Checks the identities that korva::giveRackIdentity gives the simulated modules of a rack, and
 * the text that aims a fault at one of them. Module numbers start at 1, and module 1 must come out
 * equal to the factory's. A fault text passes two stages, parseTargetedFault for the module
 * number, name and value and applyFaultArgument for the fault itself, and counts as accepted when
 * both agree.
 */
#include "fault_arguments.h"
#include "rack_identity.h"
#include "simulated_module.h"

#include <QSet>
#include <QTest>

using korva::SimulatedModule;

class TestSimRack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstModuleIsTheFactorys();
    void everyModuleHasItsOwnIdentity();
    void targetedFaults_data();
    void targetedFaults();
};

void TestSimRack::firstModuleIsTheFactorys()
{
    SimulatedModule module;
    korva::giveRackIdentity(module, 1);
    QCOMPARE(module.image(), SimulatedModule::factoryImage());
    QCOMPARE(module.networkBlock(), SimulatedModule::factoryNetworkBlock());
    QCOMPARE(module.macBlock(), SimulatedModule::factoryMacBlock());
}

// The sets drop duplicates, so two modules sharing a value leave a set smaller than
// kMaxRackModules. Serial number, slave number, network address and MAC address are gathered
// separately, so each must be unique by itself.
void TestSimRack::everyModuleHasItsOwnIdentity()
{
    QSet<QByteArray> serials, slaves, addresses, macs;
    for (int n = 1; n <= korva::kMaxRackModules; ++n) {
        SimulatedModule module;
        korva::giveRackIdentity(module, n);
        const auto &image = module.image();
        // This constructor copies up to the first zero byte, so bytes behind the serial number's
        // terminator play no part.
        serials.insert(QByteArray(reinterpret_cast<const char *>(image.data())));
        slaves.insert(QByteArray(1, char(image[10])));
        QVERIFY(image[10] >= 1 && image[10] <= 247);
        addresses.insert(QByteArray(reinterpret_cast<const char *>(module.networkBlock().data()), 4));
        macs.insert(QByteArray(reinterpret_cast<const char *>(module.macBlock().data()), 6));
        // Everything but the identity is the factory's.
        SimulatedModule factory;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(image.data()) + 36, int(image.size()) - 36),
                 QByteArray(reinterpret_cast<const char *>(factory.image().data()) + 36, int(image.size()) - 36));
    }
    QCOMPARE(serials.size(), korva::kMaxRackModules);
    QCOMPARE(slaves.size(), korva::kMaxRackModules);
    QCOMPARE(addresses.size(), korva::kMaxRackModules);
    QCOMPARE(macs.size(), korva::kMaxRackModules);
}

// In the refused rows the last four values are placeholders, because the test returns before
// reading them.
void TestSimRack::targetedFaults_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("vanishAt");
    QTest::addColumn<int>("ignored");

    QTest::newRow("flag") << "2:silent" << true << 2 << true << -1 << -1;
    QTest::newRow("number") << "4:vanish-at=3" << true << 4 << false << 3 << -1;
    QTest::newRow("hex byte") << "1:ignore=0x24" << true << 1 << false << -1 << 0x24;
    QTest::newRow("module 0") << "0:silent" << false << 0 << false << -1 << -1;
    QTest::newRow("module past the rack") << "5:silent" << false << 0 << false << -1 << -1;
    QTest::newRow("no module") << "silent" << false << 0 << false << -1 << -1;
    QTest::newRow("unknown fault") << "1:explode" << false << 0 << false << -1 << -1;
    QTest::newRow("flag with a value") << "1:silent=1" << false << 0 << false << -1 << -1;
    QTest::newRow("number without one") << "1:vanish-at" << false << 0 << false << -1 << -1;
    QTest::newRow("byte too big") << "1:ignore=0x100" << false << 0 << false << -1 << -1;
}

void TestSimRack::targetedFaults()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    korva::TargetedFault fault;
    korva::FaultOptions options;
    QString error;
    // The && keeps applyFaultArgument from running on a text that was not parsed. With a rack of
    // 4, "4:vanish-at=3" passes and "5:silent" does not.
    const bool ok = korva::parseTargetedFault(text, 4, fault, error)
                    && korva::applyFaultArgument(options, fault.name, fault.value, error);
    QCOMPARE(ok, accepted);
    QCOMPARE(error.isEmpty(), accepted);
    if (!accepted)
        return;
    // A fault that was not asked for must keep its default: "2:silent" leaves both numbers at -1.
    QTEST(fault.module, "module");
    QTEST(options.silent, "silent");
    QTEST(options.vanishAtCommand, "vanishAt");
    QTEST(options.ignoredCommand, "ignored");
}

QTEST_GUILESS_MAIN(TestSimRack)
#include "tst_sim_rack.moc"
