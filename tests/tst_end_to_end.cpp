#include "fake_panel.h"
#include "packing.h"
#include "simulated_module.h"
#include "font_color.h"
#include "window_on_simulator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;

// The real window, its real timers and the real serial port on a
// pseudo-terminal to the simulated module. Boxes are captured, not opened.
class TestEndToEnd : public WindowOnSimulator
{
    Q_OBJECT

    // Every setting control of the window against the same control of a panel.
    static void compareControls(TForm1 &form, const FakePanel &expected)
    {
        for (const SettingsFileLine &line : settingsFileLines()) {
            if (line.key.startsWith("network.") || line.key.startsWith("mac."))
                continue;
            const FakePanel::Control &c = expected.at(line.id);
            QCOMPARE(form.panel().text(line.id), c.text);
            if (c.kind == FakePanel::Control::Selector)
                QCOMPARE(form.panel().itemIndex(line.id), c.index);
            if (c.kind == FakePanel::Control::Check)
                QCOMPARE(form.panel().isChecked(line.id), c.checked);
        }
    }

private Q_SLOTS:
    void connectShowsTheModulesSettings()
    {
        SimulatorProcess sim;
        QVERIFY(!sim.path().isEmpty());
        auto form = windowOn(sim);
        click(*form, "Button_Connect");
        QVERIFY(form->ComPort1().Connected());
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);

        FakePanel expected;
        showImage(expected, SimulatedModule::factoryImage());
        compareControls(*form, expected);
        QCOMPARE(fontColor(form->findChild<QWidget *>("Button_Connect")), QColor(0, 255, 0));
    }

    void sendAllLeavesTheModuleHoldingWhatTheWindowShows()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        shown.clear();

        edit(*form, "Edit_Name_Ch3")->setText("Bearing 3");
        edit(*form, "Edit_Alert1_Ch2")->setText("6.5");
        edit(*form, "Edit_Curr_Min_Ch4")->setText("-12.5");
        form->panel().setItemIndex(setting("ch1.danger_operating_type"), 2);
        form->panel().setChecked(setting("ch4.temperature_sync"), true);
        form->panel().setItemIndex(setting("aux.speed_count"), 3);
        edit(*form, "Edit_Speed_L3")->setText("2.5");
        edit(*form, "Edit_Node1")->setText("42");
        form->panel().setItemIndex(setting("system.modbus_parity"), 2);
        form->panel().setEnabled(setting("system.serial_number"), true);
        edit(*form, "Edit_Serial_Nu_Ch1")->setText("K410-0099");

        click(*form, "Button_All_Send");
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form) && form->session().sequencer().state().SendAllRunning == 0, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kSendOk}, kWaitMs);

        // What the module holds now, shown by a second window, is what the first one shows.
        FakePanel sent;
        for (const SettingsFileLine &line : settingsFileLines()) {
            FakePanel::Control &c = sent.at(line.id);
            c.text = form->panel().text(line.id);
            c.index = form->panel().itemIndex(line.id);
            c.checked = form->panel().isChecked(line.id);
        }
        click(*form, "Button_DisCon");
        QVERIFY(!form->ComPort1().Connected());

        auto second = windowOn(sim);
        shown.clear();
        click(*second, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        compareControls(*second, sent);
    }

    void faultModes_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("clicks"); // after Connect, each once things are idle
        QTest::addColumn<QList<Shown>>("expected");

        QTest::newRow("never answers") << QStringList{"--silent"} << QStringList{} << QList<Shown>{kNotReady};
        QTest::newRow("stops after one command")
            << QStringList{"--stop-after", "1"} << QStringList{"Button_Send1"} << QList<Shown>{kLoadOk, kNotReady};
        QTest::newRow("ignores the channel set")
            << QStringList{"--ignore", "0x24"} << QStringList{"Button_Send2", "Button_Send5"}
            << QList<Shown>{kLoadOk, kNotReady, kSendOk};
        QTest::newRow("short load-all answer")
            << QStringList{"--short-load", "100"} << QStringList{}
            << QList<Shown>{{MessageKind::Message,
                             " Incomplete answer from the module: 100 of 464 bytes. Nothing was changed. "}};
        QTest::newRow("random answers")
            << QStringList{"--random", "--seed", "7"} << QStringList{"Button_Send6", "Button_NLoadClick"}
            << QList<Shown>{kLoadOk, kSendOk, kLoadOk};
        QTest::newRow("send-all, system section unanswered")
            << QStringList{"--ignore", "0x25"} << QStringList{"Button_All_Send"} << QList<Shown>{kLoadOk, kNotReady};
        QTest::newRow("send-all, channel 2 unanswered")
            << QStringList{"--stop-after", "2"} << QStringList{"Button_All_Send"} << QList<Shown>{kLoadOk, kNotReady, kNotReady};
    }

    void faultModes()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, clicks);
        QFETCH(QList<Shown>, expected);
        SimulatorProcess sim(options);
        QVERIFY(!sim.path().isEmpty());
        auto form = windowOn(sim);
        click(*form, "Button_Connect");
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form) && !shown.isEmpty(), kWaitMs);
        for (const QString &name : clicks) {
            click(*form, qPrintable(name));
            QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        }
        QTRY_COMPARE_WITH_TIMEOUT(shown, expected, kWaitMs);
        QVERIFY(form->ComPort1().Connected());
    }

    // An answer later than the reply window is no answer: its bytes are not
    // kept (they are traced as stray) and the next command starts clean. What
    // the port holds when the window's close is handled counts, so the answer
    // comes well after it: a loaded machine may handle the close late.
    void lateAnswer()
    {
        SimulatorProcess sim({"--delay", "700"});
        auto form = windowOn(sim);
        qsizetype stray = 0;
        connect(&form->session(), &korva::ModuleSession::traced, this, [&](const korva::TraceEvent &event) {
            if (event.kind == korva::TraceEvent::Kind::Stray)
                stray += event.bytes.size();
        });
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kNotReady}, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(stray, 464, kWaitMs);
        QCOMPARE(form->session().replyBuffer().size(), 0);
        QCOMPARE(fontColor(form->findChild<QWidget *>("Button_Connect")), windowTextColor());

        click(*form, "Button1");
        QCOMPARE(form->session().replyBuffer().size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kNotReady, kNotReady}), kWaitMs);
    }

    // The terminal goes away in the middle of an answer: a clear error naming
    // the port, the port closed, the window back to "disconnected".
    void vanishedTerminal()
    {
        SimulatorProcess sim({"--vanish-at", "1"});
        auto form = windowOn(sim);
        click(*form, "Button_Connect");
        QTRY_VERIFY_WITH_TIMEOUT(!form->ComPort1().Connected(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        const auto errors = std::count_if(shown.cbegin(), shown.cend(), [](const Shown &s) { return s.kind == MessageKind::Error; });
        QCOMPARE(errors, 1);
        const Shown error = *std::find_if(shown.cbegin(), shown.cend(), [](const Shown &s) { return s.kind == MessageKind::Error; });
        QVERIFY2(error.text.contains(sim.path()), qPrintable(error.text));
        QVERIFY(shown.size() <= 2); // at most the window's own verdict besides
        QVERIFY(form->findChild<QAbstractButton *>("Button_DisCon")->isChecked());
        QCOMPARE(fontColor(form->findChild<QWidget *>("Button_Connect")), windowTextColor());
    }

    // "Setup" changes the port while the window is busy with the first module
    // of a rack: what was under way ends with one message, a set whose window
    // is open still gets its payload out to the first module, nothing reaches
    // the second, and the buttons and the title show the second port open.
    void portChangeInSetupEndsWhatRuns_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("nothing under way") << "none";
        QTest::newRow("send of all sections") << "send all";
        QTest::newRow("compare") << "compare";
        QTest::newRow("read-back after Send") << "read-back";
    }

    void portChangeInSetupEndsWhatRuns()
    {
        QFETCH(QString, run);
        QTemporaryDir dir;
        SimulatorProcess rack({"--count", "2", "--link-dir", dir.path()});
        QVERIFY(!rack.path().isEmpty());
        const QString first = dir.filePath("module1");
        const QString second = dir.filePath("module2");
        // What the window's handlers below write to outlives the window,
        // whose port still reports its closing when the window goes.
        bool secondOpen = false;
        QList<QByteArray> toSecond;
        auto form = windowOn(first);
        auto *verify = form->findChild<QCheckBox *>("CheckBox_Verify_Send");
        const auto verifyOff = qScopeGuard([verify] { verify->setChecked(false); });
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        shown.clear();
        const QString firstCh4 = edit(*form, "Edit_Name_Ch4")->text();
        edit(*form, "Edit_Name_Ch3")->setText("Bearing 3");
        edit(*form, "Edit_Name_Ch4")->setText("Bearing 4");

        // Everything written once the second port is open.
        connect(&form->ComPort1(), &Port::ConnectedChanged, this, [&secondOpen](bool open) { secondOpen = open; });
        connect(&form->session(), &ModuleSession::traced, this, [&](const TraceEvent &event) {
            if (secondOpen && (event.kind == TraceEvent::Kind::Command || event.kind == TraceEvent::Kind::Payload))
                toSecond << event.bytes;
        });

        QList<Shown> expected;
        int sectionsSent = 0;
        if (run == "send all") {
            click(*form, "Button_All_Send");
            // CH3's command (or a later one) is out and its window open.
            QTRY_VERIFY_WITH_TIMEOUT(form->session().sequencer().state().SendAllIndex >= 3
                                         && form->session().isWindowOpen(),
                                     kWaitMs);
            sectionsSent = form->session().sequencer().state().SendAllIndex;
            expected << Shown{MessageKind::Message, msgPortChangeStoppedSendAll(sectionsSent, first, second)};
        } else if (run == "compare") {
            click(*form, "Button_Compare");
            QVERIFY(form->checkGroup().reading().has_value());
            expected << Shown{MessageKind::Message, msgPortChangeStoppedRead(ModuleRead::Compare, second)};
        } else if (run == "read-back") {
            verify->setChecked(true);
            click(*form, "Button_Send2");
            // The set's window has closed; its read-back waits for its turn.
            QTRY_VERIFY_WITH_TIMEOUT(!form->session().isWindowOpen()
                                         && form->checkGroup().pendingRead() == ModuleRead::ReadBack,
                                     kWaitMs);
            QVERIFY(shown.isEmpty());
            expected << Shown{MessageKind::Message, msgPortChangeStoppedRead(ModuleRead::ReadBack, second)};
        }
        choosePortInSetup(*form, second);
        QCOMPARE(shown, expected);
        QTest::qWait(1500); // nothing follows
        QCOMPARE(shown, expected);
        QCOMPARE(toSecond, QList<QByteArray>());

        const QString portState = form->caption() + " — " + second + ": open";
        QVERIFY2(form->windowTitle() == portState || form->windowTitle().startsWith(portState + " — "),
                 qPrintable(form->windowTitle()));
        QVERIFY(form->findChild<QAbstractButton *>("Button_Connect")->isChecked());
        QVERIFY(!form->findChild<QAbstractButton *>("Button_DisCon")->isChecked());
        QCOMPARE(fontColor(form->findChild<QWidget *>("Button_Connect")), QColor(0, 255, 0));

        if (run == "send all") {
            // The first module got the sections up to the one whose window
            // was open, that one whole, and nothing after.
            secondOpen = false;
            choosePortInSetup(*form, first);
            click(*form, "Button_All_Load");
            QTRY_COMPARE_WITH_TIMEOUT(shown.size(), expected.size() + 1, kWaitMs);
            QCOMPARE(shown.last(), kLoadOk);
            QCOMPARE(edit(*form, "Edit_Name_Ch3")->text(), QStringLiteral("Bearing 3"));
            QCOMPARE(edit(*form, "Edit_Name_Ch4")->text(), sectionsSent >= 4 ? QStringLiteral("Bearing 4") : firstCh4);
        }
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
