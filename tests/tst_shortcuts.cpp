#include "setup_dialog.h"
#include "shortcuts.h"
#include "window_on_simulator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Presses a key sequence of one chord at the widget that has the focus.
void press(const QKeySequence &keys)
{
    const QKeyCombination chord = keys[0];
    QTest::keyClick(QApplication::focusWidget(), chord.key(), chord.keyboardModifiers());
}

} // namespace

// The window's keys, on the real window against the simulated module: each
// key clicks its button and nothing else, so it does what the click does.
class TestShortcuts : public WindowOnSimulator
{
    Q_OBJECT

    static QAbstractButton *button(TForm1 &form, const char *name) { return form.findChild<QAbstractButton *>(name); }

    // The window shown and active, the focus in CH1's name as a user's would be.
    static void showActive(TForm1 &form)
    {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        edit(form, "Edit_Name_Ch1")->setFocus(Qt::TabFocusReason);
    }

    // One spy on the clicked() of every button of the window.
    static std::vector<std::unique_ptr<QSignalSpy>> spyOnButtons(TForm1 &form, QStringList &names)
    {
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QAbstractButton *b : form.findChildren<QAbstractButton *>()) {
            if (b->window() != &form || b->objectName().isEmpty())
                continue;
            names << b->objectName();
            spies.push_back(std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        }
        return spies;
    }
    static QStringList clicked(const std::vector<std::unique_ptr<QSignalSpy>> &spies, const QStringList &names)
    {
        QStringList out;
        for (std::size_t k = 0; k < spies.size(); ++k) {
            for (qsizetype n = 0; n < spies[k]->count(); ++n)
                out << names.at(qsizetype(k));
        }
        return out;
    }

private Q_SLOTS:
    // No key of the window is one that a text field or selector edits with
    // (moves, selects, deletes, cut, copy, paste, undo) in this platform's
    // key bindings.
    void noKeyIsAnEditingKey()
    {
        using K = QKeySequence::StandardKey;
        QList<K> editingKeys{K::Delete, K::Cut,      K::Copy,     K::Paste,
                             K::Undo,   K::Redo,     K::SelectAll, K::Deselect,
                             K::DeleteCompleteLine,  K::Backspace};
        for (int k = K::MoveToNextChar; k <= K::InsertLineSeparator; ++k)
            editingKeys << K(k);
        QList<QKeySequence> editing;
        for (const K key : std::as_const(editingKeys))
            editing += QKeySequence::keyBindings(key);
        QVERIFY(editing.contains(QKeySequence(QStringLiteral("Ctrl+V"))));
        for (const ButtonKey &key : kButtonKeys) {
            const QKeySequence sequence(QString::fromLatin1(key.keys));
            QCOMPARE(sequence.count(), 1);
            QVERIFY2(!editing.contains(sequence), key.keys);
        }
    }

    void eachKeyClicksItsButton_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("connected");
        for (const ButtonKey &key : kButtonKeys) {
            const QKeySequence keys(QString::fromLatin1(key.keys));
            // Connect is pressed on a closed port, everything else on an open one.
            QTest::newRow(key.keys) << QString::fromLatin1(key.button) << keys
                                    << (QLatin1String(key.button) != QLatin1String("Button_Connect"));
        }
    }

    // The focus in a text field, the key clicks its button once and no other,
    // and its tooltip names the key.
    void eachKeyClicksItsButton()
    {
        QFETCH(QString, name);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, connected);
        SimulatorProcess sim;
        auto form = windowOn(sim);
        showActive(*form);
        if (connected) {
            click(*form, "Button_Connect");
            QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        }
        QStringList names;
        const auto spies = spyOnButtons(*form, names);
        QVERIFY(names.contains(name));
        // Setup's dialog is modal: cancel it once it is up.
        QTimer cancelSetup;
        connect(&cancelSetup, &QTimer::timeout, this, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        cancelSetup.start(50);

        press(keys);
        QCOMPARE(clicked(spies, names), QStringList{name});
        QVERIFY(button(*form, qPrintable(name))->toolTip().contains(keys.toString(QKeySequence::NativeText)));
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
    }

    // The whole round by keyboard: connect (the module's values load), send a
    // channel, load it back, disconnect and connect again; the latching pair
    // follows as with clicks.
    void keysDriveTheModule()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        showActive(*form);
        press(QKeySequence(QStringLiteral("F2")));
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kLoadOk}, kWaitMs);
        QVERIFY(form->ComPort1().Connected());
        QVERIFY(button(*form, "Button_Connect")->isChecked());
        QVERIFY(!button(*form, "Button_DisCon")->isChecked());
        shown.clear();

        edit(*form, "Edit_Name_Ch1")->selectAll();
        QTest::keyClicks(edit(*form, "Edit_Name_Ch1"), "Inlet");
        press(QKeySequence(QStringLiteral("Ctrl+1")));
        QTRY_COMPARE_WITH_TIMEOUT(shown, QList<Shown>{kSendOk}, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);
        edit(*form, "Edit_Name_Ch1")->setText("x");
        press(QKeySequence(QStringLiteral("F5")));
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kSendOk, kLoadOk}), kWaitMs);
        QCOMPARE(edit(*form, "Edit_Name_Ch1")->text(), QStringLiteral("Inlet"));
        QTRY_VERIFY_WITH_TIMEOUT(idle(*form), kWaitMs);

        press(QKeySequence(QStringLiteral("Shift+F2")));
        QVERIFY(!form->ComPort1().Connected());
        QVERIFY(button(*form, "Button_DisCon")->isChecked());
        QVERIFY(!button(*form, "Button_Connect")->isChecked());
        press(QKeySequence(QStringLiteral("F2")));
        QVERIFY(form->ComPort1().Connected());
        QVERIFY(button(*form, "Button_Connect")->isChecked());
        QTRY_COMPARE_WITH_TIMEOUT(shown, (QList<Shown>{kSendOk, kLoadOk, kLoadOk}), kWaitMs);
    }

    // Select all, cut, undo, copy and paste stay the field's own.
    void editingKeysStayWithTheField()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        showActive(*form);
        QLineEdit *name = edit(*form, "Edit_Name_Ch1");
        name->setText("Pump");
        QStringList names;
        const auto spies = spyOnButtons(*form, names);
        press(QKeySequence(QKeySequence::SelectAll));
        press(QKeySequence(QKeySequence::Cut));
        QCOMPARE(name->text(), QString());
        press(QKeySequence(QKeySequence::Undo));
        QCOMPARE(name->text(), QStringLiteral("Pump"));
        press(QKeySequence(QKeySequence::SelectAll));
        press(QKeySequence(QKeySequence::Copy));
        QTest::keyClick(name, Qt::Key_End);
        press(QKeySequence(QKeySequence::Paste));
        QCOMPARE(name->text(), QStringLiteral("PumpPump"));
        QCOMPARE(clicked(spies, names), QStringList{});
        QCOMPARE(shown, QList<Shown>{});
    }

    // F1 lists every key with what it does; every button of the window has one.
    void helpListsTheKeys()
    {
        SimulatorProcess sim;
        auto form = windowOn(sim);
        QStringList keyed;
        for (const ButtonKey &key : kButtonKeys)
            keyed << QString::fromLatin1(key.button);
        for (QPushButton *b : form->findChildren<QPushButton *>()) {
            if (b->window() == form.get())
                QVERIFY2(keyed.contains(b->objectName()), qPrintable(b->objectName()));
        }
        showActive(*form);
        press(QKeySequence(QKeySequence::HelpContents));
        QCOMPARE(shown.size(), 1);
        const QString help = shown.constFirst().text;
        for (const ButtonKey &key : kButtonKeys) {
            const QString line = QStringLiteral("%1\t%2").arg(QKeySequence(QString::fromLatin1(key.keys))
                                                                  .toString(QKeySequence::NativeText),
                                                              QString::fromUtf8(key.action));
            QVERIFY2(help.contains(line), qPrintable(line));
        }
    }
};

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
