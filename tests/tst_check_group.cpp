#include "check_group.h"
#include "check_result.h"
#include "difference_mark.h"
#include "simulated_module.h"
#include "trace_window.h"
#include "window_on_simulator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace korva;

namespace {

const Shown kNotConnected{MessageKind::Message, " Com Port Not Connect "};
Shown message(const char *text) { return {MessageKind::Message, QString::fromLatin1(text)}; }

// Every setting control's value as the window shows it.
QHash<QString, QString> values(TForm1 &form)
{
    QHash<QString, QString> out;
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !w->objectName().isEmpty())
            out.insert(w->objectName(), edit->text());
        else if (auto *box = qobject_cast<QCheckBox *>(w))
            out.insert(w->objectName(), box->isChecked() ? "ticked" : "clear");
    }
    return out;
}

} // namespace

// The "Check" group of the real window, on a pseudo-terminal to the simulated
// module. Boxes are captured, not opened.
class TestCheckGroup : public WindowOnSimulator
{
    Q_OBJECT

    // Connects and loads everything the module holds: settings, IP, MAC.
    void connectAndLoadAll(TForm1 &form)
    {
        click(form, "Button_Connect");
        QTRY_VERIFY_WITH_TIMEOUT(idle(form) && shown.size() == 1, kWaitMs);
        click(form, "Button_NLoadClick");
        QTRY_VERIFY_WITH_TIMEOUT(idle(form) && shown.size() == 2, kWaitMs);
        click(form, "Button_M_Load");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kLoadOk, kLoadOk, kLoadOk}), kWaitMs);
        shown.clear();
    }

private Q_SLOTS:
    // CH2's alarm delay and the last IP octet differ from the module: those
    // two are marked, with the module's values, and no control changes.
    void compareMarksTheDifferingControls()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        connectAndLoadAll(*form);
        const QString moduleDelay = edit(*form, "Edit_Dtyme_Ch2")->text();
        edit(*form, "Edit_Dtyme_Ch2")->setText("2.5");
        edit(*form, "Edit_Src_Ip4")->setText("41");
        const auto before = values(*form);

        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{message(" 2 settings differ from the module ")}, kWaitMs);
        QVERIFY(idle(*form));
        QCOMPARE(values(*form), before);
        QCOMPARE(form->checkGroup().markedControls(), (QStringList{"Edit_Dtyme_Ch2", "Edit_Src_Ip4"}));
        QCOMPARE(edit(*form, "Edit_Dtyme_Ch2")->toolTip(), "Module: " + moduleDelay);
        QCOMPARE(edit(*form, "Edit_Src_Ip4")->toolTip(), QStringLiteral("Module: 40"));
        // A screen reader hears the mark with the field; the group keeps the result.
        QCOMPARE(edit(*form, "Edit_Src_Ip4")->accessibleDescription(), QStringLiteral("Differs from the module. Module: 40"));
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Compare: 2 differ$").match(form->checkGroup().result().text()).hasMatch(),
                 qPrintable(form->checkGroup().result().text()));
        // The busy bar goes at the event loop's next turn, after the box.
        QTRY_VERIFY_WITH_TIMEOUT(!form->checkGroup().result().showsBusy(), kWaitMs);
        // The frame lies over the control and leaves its colours alone.
        auto *frame = form->findChild<DifferenceMark *>("DifferenceMark_Edit_Dtyme_Ch2");
        QVERIFY(frame);
        QCOMPARE(frame->geometry(), edit(*form, "Edit_Dtyme_Ch2")->geometry());
        QVERIFY(frame->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Editing a marked control clears its mark, and only its.
        QTest::keyClick(edit(*form, "Edit_Dtyme_Ch2"), Qt::Key_0);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{"Edit_Src_Ip4"});
        QVERIFY(!form->findChild<DifferenceMark *>("DifferenceMark_Edit_Dtyme_Ch2"));
        QCOMPARE(edit(*form, "Edit_Dtyme_Ch2")->toolTip(), QString());
        QCOMPARE(edit(*form, "Edit_Dtyme_Ch2")->accessibleDescription(), QString());

        // A load clears the marks of the values it shows, and only those: the
        // settings, then the IP.
        click(*form, "Button_All_Load");
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWaitMs);
        QCOMPARE(shown.last(), kLoadOk);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{"Edit_Src_Ip4"});
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        click(*form, "Button_NLoadClick");
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, kWaitMs);
        QCOMPARE(shown.last(), kLoadOk);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);

        // Set back to what the module holds: the same.
        edit(*form, "Edit_Src_Ip4")->setText("40");
        shown.clear();
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{message(" Same as module ")}, kWaitMs);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
        QVERIFY(form->checkGroup().result().text().endsWith(" Compare: same"));

        // An opened file replaces every value: no mark stays, none is guessed.
        QTemporaryDir dir;
        const QString file = dir.filePath("pump3.dat");
        setFileDialogSeam([&file](FileDialogKind) { return file; });
        click(*form, "SpeedButton2");
        edit(*form, "Edit_Src_Ip4")->setText("41");
        shown.clear();
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{message(" 1 setting differs from the module ")}, kWaitMs);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{"Edit_Src_Ip4"});
        click(*form, "SpeedButton3");
        setFileDialogSeam({});
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
        QCOMPARE(edit(*form, "Edit_Src_Ip4")->text(), QStringLiteral("40"));
    }

    // Compare right after a send: the send's window closes and its payload
    // goes out first.
    void compareWaitsForAnOpenWindow()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        connectAndLoadAll(*form);
        edit(*form, "Edit_Speed_H2")->setText("12.5");
        click(*form, "Button_Send5");
        QVERIFY(form->session().isWindowOpen());
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kSendOk, message(" Same as module ")}), kWaitMs);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
    }

    void compareWithoutAnAnswer()
    {
        SimulatorProcess sim({"--silent"});
        auto form = windowOn(sim);
        click(*form, "Button_Compare");
        QCOMPARE(shown, QList<Shown>{kNotConnected});

        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kNotConnected, kNotReady}), kWaitMs);
        shown.clear();
        const auto before = values(*form);
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kNotReady}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        QCOMPARE(shown, QList<Shown>{kNotReady});
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
        QCOMPARE(values(*form), before);
    }

    // A module that answers the AUX set but keeps nothing of it.
    void verifyAfterSend_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<Shown>>("expected");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("AUX kept") << QStringList{} << "Button_Send5" << QList<Shown>{kSendOk} << QStringList{};
        // The message names each setting the module does not hold, with both values.
        const Shown auxNotHeld = message(" 2 settings differ from the module \n"
                                         "AUX Temperature Alert: sent 86.5, module %temp\n"
                                         "AUX Speed L1: sent 7.5, module %low");
        QTest::newRow("AUX forgotten") << QStringList{"--forget", "0x26"} << "Button_Send5"
                                       << QList<Shown>{auxNotHeld}
                                       << QStringList{"Edit_Speed_L1", "Edit_Temp_H"};
        QTest::newRow("all sections kept") << QStringList{} << "Button_All_Send" << QList<Shown>{kSendOk}
                                           << QStringList{};
        QTest::newRow("all sections, AUX forgotten")
            << QStringList{"--forget", "0x26"} << "Button_All_Send"
            << QList<Shown>{auxNotHeld}
            << QStringList{"Edit_Speed_L1", "Edit_Temp_H"};
        QTest::newRow("channel 2 unanswered") << QStringList{"--ignore", "0x24"} << "Button_Send2"
                                              << QList<Shown>{kNotReady} << QStringList{};
        // "SN:" locked: the serial number goes out empty and the module keeps
        // its own, which is no difference; a module that stores the empty
        // one has lost its serial number, which is.
        QTest::newRow("SYSTEM, serial number locked") << QStringList{} << "Button_Send6" << QList<Shown>{kSendOk}
                                                      << QStringList{};
        QTest::newRow("all sections, the empty serial number stored")
            << QStringList{"--store-empty-serial"} << "Button_All_Send"
            << QList<Shown>{message(" 1 setting differs from the module \nSYSTEM SN: sent 21070415, module (empty)")}
            << QStringList{"Edit_Serial_Nu_Ch1"};
    }

    void verifyAfterSend()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, button);
        QFETCH(QList<Shown>, expected);
        QFETCH(QStringList, marked);
        SimulatorProcess sim(options);
        auto form = windowOn(sim);
        auto *verify = form->findChild<QCheckBox *>("CheckBox_Verify_Send");
        QVERIFY(!verify->isChecked());
        verify->click();
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        shown.clear();
        const QString moduleLow = edit(*form, "Edit_Speed_L1")->text();
        const QString moduleTemp = edit(*form, "Edit_Temp_H")->text();
        for (Shown &box : expected)
            box.text.replace("%low", moduleLow).replace("%temp", moduleTemp);
        edit(*form, "Edit_Speed_L1")->setText("7.5");
        edit(*form, "Edit_Temp_H")->setText("86.5");

        click(*form, qPrintable(button));
        // Busy while the sections go out and are read back.
        if (verify->isChecked() && expected != QList<Shown>{kNotReady})
            QTRY_VERIFY_WITH_TIMEOUT(form->checkGroup().result().showsBusy(), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && idle(*form), kWaitMs);
        QTest::qWait(2 * CheckGroup::kReadBackDelayMs); // nothing more follows
        QCOMPARE(shown, expected);
        QVERIFY(!form->checkGroup().result().showsBusy());
        if (expected != QList<Shown>{kNotReady})
            QVERIFY2(form->checkGroup().result().text().endsWith(marked.isEmpty() ? QStringLiteral("Verify: Send OK")
                                                                                  : QStringLiteral("Verify: %1 differ").arg(marked.size())),
                     qPrintable(form->checkGroup().result().text()));
        QCOMPARE(form->checkGroup().markedControls(), marked);
        if (marked.contains("Edit_Speed_L1"))
            QCOMPARE(edit(*form, "Edit_Speed_L1")->toolTip(), "Module: " + moduleLow);
        if (marked.contains("Edit_Serial_Nu_Ch1"))
            QCOMPARE(edit(*form, "Edit_Serial_Nu_Ch1")->toolTip(), QStringLiteral("Module: (empty)"));
        // Nothing was loaded into the controls.
        QCOMPARE(edit(*form, "Edit_Speed_L1")->text(), QStringLiteral("7.5"));
    }

    // While "SN:" is locked the serial number is never sent, so a compare
    // does not count it; unlocked, it does.
    void compareCountsTheSerialNumberOnlyWhenUnlocked_data()
    {
        QTest::addColumn<bool>("unlocked");
        QTest::addColumn<QList<Shown>>("expected");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("locked") << false << QList<Shown>{message(" Same as module ")} << QStringList{};
        QTest::newRow("unlocked") << true << QList<Shown>{message(" 1 setting differs from the module ")}
                                  << QStringList{"Edit_Serial_Nu_Ch1"};
    }

    void compareCountsTheSerialNumberOnlyWhenUnlocked()
    {
        QFETCH(bool, unlocked);
        QFETCH(QList<Shown>, expected);
        QFETCH(QStringList, marked);
        SimulatorProcess sim;
        auto form = windowOn(sim);
        connectAndLoadAll(*form);
        if (unlocked)
            form->Label6Click(nullptr);
        // As a settings file of another module would show it.
        edit(*form, "Edit_Serial_Nu_Ch1")->setText("99999999");
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, expected, kWaitMs);
        QCOMPARE(form->checkGroup().markedControls(), marked);
    }

    // A user's load while the window reads the module of its own accord is
    // refused, saying why; the window's own read ends as usual.
    void aLoadDuringTheWindowsReadIsRefused_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("load");
        QTest::addColumn<QList<Shown>>("expected");
        const Shown compared = message(" Same as module ");
        const Shown refusedInCompare{MessageKind::Message, msgReadUnderWay(ModuleRead::Compare)};
        const Shown refusedInReadBack{MessageKind::Message, msgReadUnderWay(ModuleRead::ReadBack)};
        QTest::newRow("Load during Compare") << "compare" << "Button_All_Load"
                                             << QList<Shown>{refusedInCompare, compared};
        QTest::newRow("IP Load during Compare") << "compare" << "Button_NLoadClick"
                                                << QList<Shown>{refusedInCompare, compared};
        QTest::newRow("Load during a read-back") << "read-back" << "Button_All_Load"
                                                 << QList<Shown>{refusedInReadBack, kSendOk};
        QTest::newRow("MAC Load during a read-back") << "read-back" << "Button_M_Load"
                                                     << QList<Shown>{refusedInReadBack, kSendOk};
    }

    void aLoadDuringTheWindowsReadIsRefused()
    {
        QFETCH(QString, read);
        QFETCH(QString, load);
        QFETCH(QList<Shown>, expected);
        SimulatorProcess sim;
        auto form = windowOn(sim);
        connectAndLoadAll(*form);
        if (read == "compare") {
            click(*form, "Button_Compare");
        } else {
            form->findChild<QCheckBox *>("CheckBox_Verify_Send")->click();
            click(*form, "Button_Send5");
        }
        QTRY_VERIFY_WITH_TIMEOUT(form->checkGroup().reading().has_value(), kWaitMs);
        click(*form, qPrintable(load));
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() == expected.size() && idle(*form), kWaitMs);
        QTest::qWait(2 * CheckGroup::kReadBackDelayMs); // nothing more follows
        QCOMPARE(shown, expected);
    }

    // The network and MAC reads of a compare are what the next "Set" starts
    // from, as a load's are: the module's mask, gateway and port survive a
    // change of its address.
    void compareReadsFeedTheNextSet()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        click(*form, "Button_Compare");
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 2 && idle(*form), kWaitMs);
        const MacBlock mac = form->session().macBlock();
        QVERIFY(std::equal(mac.begin(), mac.begin() + kMacReadBytes, form->link().Mac.begin()));

        edit(*form, "Edit_Src_Ip4")->setText("41");
        click(*form, "Button_NSetClick");
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 3 && idle(*form), kWaitMs);
        QCOMPARE(shown.last(), kSendOk);
        click(*form, "Button_NLoadClick");
        QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 4 && idle(*form), kWaitMs);
        QCOMPARE(shown.last(), kLoadOk);

        SimulatedModule::NetworkBlock expected = SimulatedModule::factoryNetworkBlock();
        expected[3] = 41;
        const NetworkBlock &held = form->session().networkBlock();
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(held.data()), qsizetype(kNetworkReadBytes)),
                 QByteArray(reinterpret_cast<const char *>(expected.data()), qsizetype(kNetworkReadBytes)));
    }

    // The check box starts clear and is remembered for the next window.
    void verifyIsRemembered()
    {
        {
            TForm1 form;
            auto *verify = form.findChild<QCheckBox *>("CheckBox_Verify_Send");
            QVERIFY(!verify->isChecked());
            QVERIFY(!form.checkGroup().verifyAfterSend());
            verify->click();
        }
        TForm1 again;
        QVERIFY(again.findChild<QCheckBox *>("CheckBox_Verify_Send")->isChecked());
        QVERIFY(again.checkGroup().verifyAfterSend());
    }

    // The trace of the load-all that Connect issues: the command byte, the
    // 464 reply bytes, the window closing 200 ms after the command.
    void traceOfALoadAll()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        QList<TraceEvent> events;
        connect(&form->session(), &ModuleSession::traced, this, [&events](const TraceEvent &e) { events << e; });
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);

        QVERIFY(!events.isEmpty());
        QCOMPARE(events.first().kind, TraceEvent::Kind::Command);
        QCOMPARE(events.first().bytes, QByteArray("\x23"));
        qsizetype replyBytes = 0;
        for (const TraceEvent &e : std::as_const(events))
            replyBytes += e.kind == TraceEvent::Kind::Reply ? e.bytes.size() : 0;
        QCOMPARE(replyBytes, 464);
        QCOMPARE(events.last().kind, TraceEvent::Kind::WindowClosed);
        QCOMPARE(events.last().bytes.size(), 464);
        QCOMPARE(events.last().outcome, Outcome::Done);

        click(*form, "Button_Trace");
        TraceWindow &trace = form->checkGroup().traceWindow();
        QVERIFY(trace.isVisible());
        QVERIFY(!trace.isModal());
        const QString text = trace.text();
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  ->  23 +#  +load all: command$"),
                                                  QRegularExpression::MultilineOption)),
                 qPrintable(text));
        const QRegularExpressionMatch closed =
            QRegularExpression(QStringLiteral("load all: window closed (\\d+) ms after the command, 464 bytes: done")).match(text);
        QVERIFY2(closed.hasMatch(), qPrintable(text));
        // The window never closes before its 200 ms are up.
        QVERIFY2(closed.captured(1).toInt() >= 200, qPrintable(closed.captured(0)));
        qInfo("%s", qPrintable(closed.captured(0)));
    }

    // --trace FILE: the same lines in a file.
    void traceToFile()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        const QString path = QDir::temp().filePath(QStringLiteral("korva-check-group-trace-%1.txt").arg(QCoreApplication::applicationPid()));
        QFile::remove(path);
        form->checkGroup().traceToFile(path);
        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("464 bytes: done")), qPrintable(text));
        file.remove();
    }
};

QTEST_MAIN(TestCheckGroup)
#include "tst_check_group.moc"
