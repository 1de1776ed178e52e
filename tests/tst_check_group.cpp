#include "check_group.h"
#include "difference_mark.h"
#include "trace_window.h"
#include "window_on_module.h"
#include "support/test_time.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace korva;

namespace {

const Shown kNotConnected{MessageKind::Message, " Com Port Not Connect "};
Shown message(const char *text) { return {MessageKind::Message, QString::fromLatin1(text)}; }

const int kWaitMs = testTimeMs(15000);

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
class TestCheckGroup : public QObject
{
    Q_OBJECT

    QList<Shown> shown;

    static QLineEdit *edit(TForm1 &form, const char *name) { return form.findChild<QLineEdit *>(name); }
    static bool idle(TForm1 &form)
    {
        return !form.session().isWindowOpen() && !form.session().sendAllRunning() && !form.checkGroup().isBusy();
    }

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

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        QVERIFY2(simulatorNamed(), kSimulatorUnnamed);
    }

    void init() { captureBoxes(shown); }

    void cleanup()
    {
        releaseBoxes();
        QSettings().clear();
    }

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

        // The next load clears every mark.
        click(*form, "Button_All_Load");
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, kWaitMs);
        QCOMPARE(shown.last(), kLoadOk);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});

        // Set back to what the module holds: the same.
        edit(*form, "Edit_Src_Ip4")->setText("40");
        shown.clear();
        click(*form, "Button_Compare");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{message(" Same as module ")}, kWaitMs);
        QCOMPARE(form->checkGroup().markedControls(), QStringList{});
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
        QTest::newRow("AUX forgotten") << QStringList{"--forget", "0x26"} << "Button_Send5"
                                       << QList<Shown>{message(" 2 settings differ from the module ")}
                                       << QStringList{"Edit_Speed_L1", "Edit_Temp_H"};
        QTest::newRow("all sections kept") << QStringList{} << "Button_All_Send" << QList<Shown>{kSendOk}
                                           << QStringList{};
        QTest::newRow("all sections, AUX forgotten")
            << QStringList{"--forget", "0x26"} << "Button_All_Send"
            << QList<Shown>{message(" 2 settings differ from the module ")}
            << QStringList{"Edit_Speed_L1", "Edit_Temp_H"};
        QTest::newRow("channel 2 unanswered") << QStringList{"--ignore", "0x24"} << "Button_Send2"
                                              << QList<Shown>{kNotReady} << QStringList{};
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
        edit(*form, "Edit_Speed_L1")->setText("7.5");
        edit(*form, "Edit_Temp_H")->setText("86.5");

        click(*form, qPrintable(button));
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty() && idle(*form), kWaitMs);
        QTest::qWait(2 * CheckGroup::kReadBackDelayMs); // nothing more follows
        QCOMPARE(shown, expected);
        QCOMPARE(form->checkGroup().markedControls(), marked);
        if (!marked.isEmpty())
            QCOMPARE(edit(*form, "Edit_Speed_L1")->toolTip(), "Module: " + moduleLow);
        // Nothing was loaded into the controls.
        QCOMPARE(edit(*form, "Edit_Speed_L1")->text(), QStringLiteral("7.5"));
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
