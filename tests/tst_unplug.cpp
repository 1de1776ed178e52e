// The device goes away under the real window, with the real modal boxes
// (no message seam), the real serial port and korva410-sim on a
// pseudo-terminal: during a send-all run, during a single section's exchange,
// and while the line is idle. Each time the user sees exactly one box, the
// window shows the port closed ("Connect" neither lime nor down), and
// "Connect" works again once the device is back at the same path.

#include "font_color.h"
#include "messages.h"
#include "window_on_simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

const QColor kLime(0, 255, 0);

// Sees every message box as it is shown, inside whatever event loop shows it,
// and closes the open ones once closing() says so.
class BoxWatcher : public QObject
{
public:
    struct Seen {
        QString text;
        QMessageBox::Icon icon;
    };
    QList<Seen> seen;
    std::function<bool()> closing = [] { return true; };

    BoxWatcher()
    {
        qApp->installEventFilter(this);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            if (!closing())
                return;
            for (const QPointer<QMessageBox> &box : std::as_const(m_open)) {
                if (box && box->isVisible())
                    box->done(QMessageBox::Ok);
            }
        });
        m_tick.start(10);
    }
    ~BoxWatcher() override { qApp->removeEventFilter(this); }

    int openCount() const
    {
        return int(std::count_if(m_open.cbegin(), m_open.cend(),
                                 [](const QPointer<QMessageBox> &box) { return box && box->isVisible(); }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched)) {
                seen.append({box->text(), box->icon()});
                m_open.append(box);
            }
        }
        return false;
    }

private:
    QTimer m_tick;
    QList<QPointer<QMessageBox>> m_open;
};

} // namespace

class TestUnplug : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString link() const { return m_dir.filePath("korva410"); }

    std::unique_ptr<TForm1> windowOnLink() { return windowOn(link()); }

    static QAbstractButton *button(TForm1 &form, const char *name) { return form.findChild<QAbstractButton *>(name); }

    // Connects and waits for the load's " Load OK ", closing it.
    static void connectAndLoad(TForm1 &form, BoxWatcher &boxes)
    {
        boxes.closing = [] { return true; };
        const qsizetype before = boxes.seen.size();
        button(form, "Button_Connect")->click();
        QVERIFY(form.ComPort1().Connected());
        QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() > before && idle(form) && boxes.openCount() == 0, kWaitMs);
        QCOMPARE(boxes.seen.last().text, QStringLiteral(" Load OK "));
        QCOMPARE(korva::fontColor(button(form, "Button_Connect")), kLime);
        QVERIFY(button(form, "Button_Connect")->isChecked());
    }

    // After the unplug: one box, an error naming the device, and the window
    // showing the port closed. Boxes stay open until nothing more is under
    // way, so that a box raised inside another's event loop is seen stacked.
    static void expectOneBoxAndClosed(TForm1 &form, BoxWatcher &boxes, qsizetype before, const QString &device)
    {
        QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() > before && !form.ComPort1().Connected() && idle(form)
                                     && boxes.openCount() == 0,
                                 kWaitMs);
        const QList<BoxWatcher::Seen> after = boxes.seen.mid(before);
        QStringList texts;
        for (const BoxWatcher::Seen &box : after)
            texts << box.text;
        QVERIFY2(after.size() == 1, qPrintable(texts.join(" | ")));
        QCOMPARE(after.first().icon, QMessageBox::Critical);
        QVERIFY2(after.first().text.contains(device), qPrintable(after.first().text));
        QVERIFY(!button(form, "Button_Connect")->isChecked());
        QVERIFY(button(form, "Button_DisCon")->isChecked());
        QVERIFY(korva::fontColor(button(form, "Button_Connect")) != kLime);
    }

    // The device is back at the same path: Connect loads again.
    void reconnect(TForm1 &form, BoxWatcher &boxes)
    {
        SimulatorProcess back({"--link", link()});
        QVERIFY(!back.path().isEmpty());
        connectAndLoad(form, boxes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(simulatorNamed(), kSimulatorUnnamed);
        QVERIFY(m_dir.isValid());
        setMessageSeam({});
    }

    void vanishDuringSendAll_data()
    {
        QTest::addColumn<int>("vanishAt");
        // Command 1 is the load at connect; the run sends channels 1 to 4,
        // AUX and SYSTEM as commands 2 to 7.
        QTest::newRow("at channel 3's command") << 4;
        QTest::newRow("at channel 1's command") << 2;
        QTest::newRow("at the SYSTEM command") << 7;
    }

    void vanishDuringSendAll()
    {
        QFETCH(int, vanishAt);
        BoxWatcher boxes;
        auto form = windowOnLink();
        {
            SimulatorProcess sim({"--vanish-at", QString::number(vanishAt), "--link", link()});
            QVERIFY(!sim.path().isEmpty());
            connectAndLoad(*form, boxes);

            const qsizetype before = boxes.seen.size();
            boxes.closing = [&] { return !form->ComPort1().Connected() && idle(*form); };
            button(*form, "Button_All_Send")->click();
            expectOneBoxAndClosed(*form, boxes, before, link());
            QTRY_VERIFY_WITH_TIMEOUT(sim.process().state() == QProcess::NotRunning, kWaitMs);
        }
        reconnect(*form, boxes);
    }

    void vanishDuringOneSection_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("Send Set Ch2") << "Button_Send2";
        QTest::newRow("Send Set AUX") << "Button_Send5";
        QTest::newRow("Time Syn") << "Button1";
        QTest::newRow("Load") << "Button_All_Load";
    }

    void vanishDuringOneSection()
    {
        QFETCH(QString, buttonName);
        BoxWatcher boxes;
        auto form = windowOnLink();
        {
            SimulatorProcess sim({"--vanish-at", "2", "--link", link()});
            QVERIFY(!sim.path().isEmpty());
            connectAndLoad(*form, boxes);

            const qsizetype before = boxes.seen.size();
            boxes.closing = [&] { return !form->ComPort1().Connected() && idle(*form); };
            button(*form, qPrintable(buttonName))->click();
            expectOneBoxAndClosed(*form, boxes, before, link());
        }
        reconnect(*form, boxes);
    }

    // Pulled while nothing is under way; the next click finds the port closed.
    void vanishWhileIdle()
    {
        BoxWatcher boxes;
        auto form = windowOnLink();
        {
            SimulatorProcess sim({"--link", link()});
            QVERIFY(!sim.path().isEmpty());
            connectAndLoad(*form, boxes);

            const qsizetype before = boxes.seen.size();
            boxes.closing = [&] { return !form->ComPort1().Connected() && idle(*form); };
            sim.process().kill();
            QVERIFY(sim.process().waitForFinished(kWaitMs));
            // The line's hang-up may be noticed at once or only at the next
            // write; either way one box says so.
            QTest::qWait(0);
            if (form->ComPort1().Connected())
                button(*form, "Button_Send2")->click();
            expectOneBoxAndClosed(*form, boxes, before, link());
        }
        reconnect(*form, boxes);
    }

    void cleanupTestCase() { setMessageSeam({}); }
};

QTEST_MAIN(TestUnplug)
#include "tst_unplug.moc"
