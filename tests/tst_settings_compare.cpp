/*
 * Checks the comparison between the settings in the window and those held by a module. Module
 * packs a start-up panel into the module's binary layout; a test may then change bytes there, and
 * shown() turns them back into a panel as a load would. compareSettings gets two panels, so
 * differences are judged on displayed texts and not on raw bytes. The line numbers expected in the
 * results follow the settings file: 24 lines for a channel, then AUX, SYSTEM, network and MAC.
 */
#include "network_fields.h"
#include "packing.h"
#include "records.h"
#include "settings_compare.h"
#include "value_panel.h"
#include "support/setting_key.h"

#include <QTest>

using namespace korva;

// QTest's data columns hold their values by meta-type; the macros stand outside any namespace, as
// Qt requires.
Q_DECLARE_METATYPE(korva::SettingDifference)
Q_DECLARE_METATYPE(korva::CompareRule)

namespace {

// A module's settings as the window's start-up controls would send them.
struct Module {
    // Channels, AUX and SYSTEM share this one image, each record at its own offset; network and
    // MAC settings are kept in blocks of their own.
    SettingsImage image{};
    NetworkBlock network{};
    MacBlock mac{};

    Module()
    {
        ValuePanel start;
        start.setEnabled(setting("system.serial_number"), true);
        // PackChannel counts channels from 0 and channelOffset from 1, hence the + 1: c = 0 goes
        // to channelOffset(1).
        for (int c = 0; c < 4; ++c) {
            ChannelRecord record{};
            PackChannel(start, c, record);
            std::copy(record.begin(), record.end(), image.begin() + std::ptrdiff_t(channelOffset(std::size_t(c) + 1)));
        }
        AuxRecord aux{};
        PackAux(start, aux);
        std::copy(aux.begin(), aux.end(), image.begin() + std::ptrdiff_t(kAuxOffset));
        SystemRecord system{};
        PackSystem(start, system);
        std::copy(system.begin(), system.end(), image.begin() + std::ptrdiff_t(kSystemOffset));
        fillNetworkBlock(start, network);
        fillMacBlock(start, mac);
    }

    // Goes through the display code of a load, so stored numbers come back formatted: an alert of
    // 100 returns as 100.0.
    ValuePanel shown() const
    {
        ValuePanel panel;
        showModuleSettings(panel, image, network, mac);
        return panel;
    }
};

} // namespace

class TestSettingsCompare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameSettingsNoDifference()
    {
        const ValuePanel window;
        QCOMPARE(compareSettings(window, ValuePanel(), CompareRule::Text), QList<SettingDifference>{});
        QCOMPARE(compareSettings(window, Module().shown(), CompareRule::AsLoaded), QList<SettingDifference>{});
        // The temperature alert starts as "100"; a load shows "100.0".
        QCOMPARE(compareSettings(window, Module().shown(), CompareRule::Text),
                 (QList<SettingDifference>{{99, setting("aux.temperature_alert"), "AUX", "Temperature Alert", "100", "100.0", "aux.temperature_alert"}}));
    }

    // The module's side changed in one value; the window shows its start-up value.
    void moduleDiffers_data()
    {
        QTest::addColumn<int>("offset"); // into the image
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<SettingDifference>("expected");

        const auto f = [](float value) {
            QByteArray b(4, '\0');
            std::memcpy(b.data(), &value, 4);
            return b;
        };
        const int ch2 = int(channelOffset(2));
        QTest::newRow("CH2 alarm delay") << ch2 + 48 << f(2.5f)
                                         << SettingDifference{40, setting("ch2.alarm_delay"), "CH2", "Alarm Delay Time(Sec)",
                                                              "0.0", "2.5", "ch2.alarm_delay"};
        QTest::newRow("CH4 relay") << int(channelOffset(4)) + 44 << QByteArray(1, '\1')
                                   << SettingDifference{86, setting("ch4.relay_type"), "CH4", "Relay Type(NE/NDE)", "NE",
                                                        "NDE", "ch4.relay_type"};
        // A stored 2 is neither NE nor NDE, so the load selects nothing and the module's side is
        // reported as an empty text.
        QTest::newRow("CH1 relay out of its list")
            << int(channelOffset(1)) + 44 << QByteArray(1, '\2')
            << SettingDifference{14, setting("ch1.relay_type"), "CH1", "Relay Type(NE/NDE)", "NE", "", "ch1.relay_type"};
        QTest::newRow("CH3 speed sync") << int(channelOffset(3)) + 15 << QByteArray(1, '\1')
                                        << SettingDifference{52, setting("ch3.speed_sync"), "CH3", "Speed Sync", "clear",
                                                             "ticked", "ch3.speed_sync"};
        // 6.25 is exact in binary, so the expected 6.3 shows that a tie rounds up; rounding to
        // even would give 6.2.
        QTest::newRow("AUX low speed 1") << int(kAuxOffset) + 4 << f(6.25f)
                                         << SettingDifference{104, setting("aux.speed_low1"), "AUX", "Speed L1", "5.0", "6.3", "aux.speed_low1"};
        // 200 is above 127: read as a signed byte it would come out as -56.
        QTest::newRow("SYSTEM slave number") << 10 << QByteArray(1, char(200))
                                             << SettingDifference{110, setting("system.slave_number"), "SYSTEM", "Slave No.", "1", "200", "system.slave_number"};
    }

    void moduleDiffers()
    {
        QFETCH(int, offset);
        QFETCH(QByteArray, bytes);
        QFETCH(SettingDifference, expected);
        Module module;
        // Only the bytes under test are overlaid; comparing with a one-element list then also
        // shows that no neighbouring setting changed.
        std::copy(bytes.begin(), bytes.end(), module.image.begin() + offset);
        const QList<SettingDifference> differences = compareSettings(ValuePanel(), module.shown(), CompareRule::AsLoaded);
        QCOMPARE(differences, QList<SettingDifference>{expected});
    }

    // A stored 7.15 is shown as "7.2". As loaded, a typed value is the same
    // when it would show the same; as text, only the same text is.
    void comparedAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<CompareRule>("rule");
        QTest::addColumn<bool>("same");
        QTest::newRow("7.2 as loaded") << "7.2" << CompareRule::AsLoaded << true;
        QTest::newRow("7.2 as text") << "7.2" << CompareRule::Text << true;
        QTest::newRow("7.1 as loaded") << "7.1" << CompareRule::AsLoaded << false;
        QTest::newRow("7.20 as loaded") << "7.20" << CompareRule::AsLoaded << true;
        QTest::newRow("7.20 as text") << "7.20" << CompareRule::Text << false;
        // A typed 7.15 would itself be shown as 7.2 and counts as the same, while 7.25 would
        // become 7.3 and 7.1 stays 7.1.
        QTest::newRow("7.15 as loaded") << "7.15" << CompareRule::AsLoaded << true;
        QTest::newRow("7.25 as loaded") << "7.25" << CompareRule::AsLoaded << false;
        // This text does not convert to a number; it counts as different and raises no error.
        QTest::newRow("not a number") << "7,2x" << CompareRule::AsLoaded << false;
    }

    void comparedAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(CompareRule, rule);
        QFETCH(bool, same);
        Module module;
        // 48 counts from the start of the CH1 record, which subspan cuts out of the image.
        codec::putFloat(std::span<quint8>(module.image).subspan(channelOffset(1), kChannelRecordSize), 48, 7.15f);
        ValuePanel window;
        window.setText(setting("aux.temperature_alert"), QStringLiteral("100.0")); // as a load shows it
        window.setText(setting("ch1.alarm_delay"), typed);
        const QList<SettingDifference> differences = compareSettings(window, module.shown(), rule);
        QCOMPARE(differences.isEmpty(), same);
        if (!same) {
            QCOMPARE(differences.size(), 1);
            QCOMPARE(differences.at(0).field, setting("ch1.alarm_delay"));
            // The window's text is reported as typed, not as it would be shown.
            QCOMPARE(differences.at(0).first, typed);
            QCOMPARE(differences.at(0).second, QStringLiteral("7.2"));
        }
    }

    // The window's side: a typed unit, an IP octet and a MAC byte, reported in
    // file order.
    void windowDiffersInFileOrder()
    {
        ValuePanel window;
        window.setText(setting("mac.octet6"), QStringLiteral("ef"));
        window.setText(setting("mac.octet5"), QStringLiteral("0"));   // shown as 00 once loaded
        window.setText(setting("system.slave_number"), QStringLiteral("01")); // shown as 1
        window.setText(setting("network.ip4"), QStringLiteral("41"));
        // Index -1 takes back the list choice, so that the text set next stands as a typed unit.
        window.setItemIndex(setting("ch2.unit"), -1);
        window.setText(setting("ch2.unit"), QStringLiteral("C(PT100)"));
        const QList<SettingDifference> differences = compareSettings(window, Module().shown(), CompareRule::AsLoaded);
        // Five settings were changed, but 0 and 01 would be shown as 00 and 1, as the module has
        // them, which leaves three. They come by line, 30, 119 and 125, not in the order they were
        // set.
        QCOMPARE(differences.size(), 3);
        QCOMPARE(differences.at(0), (SettingDifference{30, setting("ch2.unit"), "CH2", "Engineering Unit",
                                                       "C(PT100)", "mm/s RMS", "ch2.unit"}));
        QCOMPARE(differences.at(1).place, QStringLiteral("Net Config"));
        QCOMPARE(differences.at(1).field, setting("network.ip4"));
        QCOMPARE(differences.at(1).line, 119);
        QCOMPARE(differences.at(2).place, QStringLiteral("MAC Address"));
        QCOMPARE(differences.at(2).first, QStringLiteral("ef"));
        QCOMPARE(differences.at(2).second, QStringLiteral("EE"));
        QCOMPARE(differences.at(2).line, 125);
    }

    void words()
    {
        const SettingDifference d{40, setting("ch2.alarm_delay"), "CH2", "Alarm Delay Time(Sec)", "2.5", "", "ch2.alarm_delay"};
        QCOMPARE(describeDifference(d, QStringLiteral("window"), QStringLiteral("module")),
                 QStringLiteral("CH2 Alarm Delay Time(Sec): window 2.5, module (empty)"));
        // The count picks the wording: none, the singular for 1, the plural from 2 on.
        QCOMPARE(differenceMessage(0), QStringLiteral(" Same as module "));
        QCOMPARE(differenceMessage(1), QStringLiteral(" 1 setting differs from the module "));
        QCOMPARE(differenceMessage(2), QStringLiteral(" 2 settings differ from the module "));
        QCOMPARE(differenceMessage(125), QStringLiteral(" 125 settings differ from the module "));
    }
};

// No application object is created, so a test added here cannot rely on one or on its event loop.
QTEST_APPLESS_MAIN(TestSettingsCompare)
#include "tst_settings_compare.moc"
