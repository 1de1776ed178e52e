#include "window_on_simulator.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Where the window's values came from, in its title, on the real window
// against the simulated module.
class TestWindowTitle : public WindowOnSimulator
{
    Q_OBJECT

    static QString title(const SimulatorProcess &sim, const QString &state, const QString &from)
    {
        QString t = QStringLiteral("Quelmar Vibration Monitoring — %1: %2").arg(sim.path(), state);
        return from.isEmpty() ? t : t + QStringLiteral(" — ") + from;
    }

private Q_SLOTS:
    void titleFollowsTheValues()
    {
        QTemporaryDir dir;
        SimulatorProcess sim;
        auto form = windowOn(sim);
        // The start-up values say nothing.
        QCOMPARE(form->windowTitle(), title(sim, "closed", {}));

        click(*form, "Button_Connect");
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        const QRegularExpression loaded(QRegularExpression::escape(title(sim, "open", "module, ")) + "\\d\\d:\\d\\d$");
        QVERIFY2(loaded.match(form->windowTitle()).hasMatch(), qPrintable(form->windowTitle()));
        const QString fromModule = form->windowTitle();

        // Values set from code (a unit's preset scales on a load) are no edit;
        // the user's typing is.
        QTest::keyClicks(edit(*form, "Edit_Alert_Ch2"), "1");
        QCOMPARE(form->windowTitle(), fromModule + ", edited");

        nextFile = dir.filePath("pump3.dat");
        click(*form, "SpeedButton2");
        QCOMPARE(form->windowTitle(), title(sim, "open", "pump3.dat"));

        // A pick in a selector is an edit too.
        auto *unit = form->findChild<QComboBox *>("ComboBox_VChk_Ch1");
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Down);
        QCOMPARE(form->windowTitle(), title(sim, "open", "pump3.dat, edited"));

        click(*form, "Button_DisCon");
        QCOMPARE(form->windowTitle(), title(sim, "closed", "pump3.dat, edited"));

        QVERIFY(QFile::copy(nextFile, dir.filePath("other.dat")));
        nextFile = dir.filePath("other.dat");
        click(*form, "SpeedButton3");
        QCOMPARE(form->windowTitle(), title(sim, "closed", "other.dat"));
        QCOMPARE(shown, QList<Shown>{kLoadOk});

        // A tick in a check box.
        click(*form, "CheckBox_ST_Ch3");
        QCOMPARE(form->windowTitle(), title(sim, "closed", "other.dat, edited"));

        // An edit of the start-up values.
        auto fresh = windowOn(sim);
        QTest::keyClicks(edit(*fresh, "Edit_Node1"), "2");
        QCOMPARE(fresh->windowTitle(), title(sim, "closed", "defaults, edited"));
    }

    // A failed save leaves the title as it was.
    void aFailedSaveNamesNoFile()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        QTest::keyClicks(edit(*form, "Edit_Node1"), "2");
        const QString before = form->windowTitle();
        nextFile = QStringLiteral("/nonexistent-folder/pump3.dat");
        click(*form, "SpeedButton2");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.constFirst().kind, MessageKind::Error);
        QCOMPARE(form->windowTitle(), before);
    }
};

QTEST_MAIN(TestWindowTitle)
#include "tst_window_title.moc"
