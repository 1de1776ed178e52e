// The window's control classes (app/widgets): TComboBox, TSpeedButton, TEdit,
// TLabel, TPanel, TGroupBox and the font colour helper.

#include "font_color.h"
#include "tcombobox.h"
#include "tedit.h"
#include "tgroupbox.h"
#include "tlabel.h"
#include "tpanel.h"
#include "tspeedbutton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QButtonGroup>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <QSpontaneKeyEvent>
#include <QTest>

namespace {

// Tests rely on these positions: "g RMS" is item 4, and the valid indexes run from 0 to 6, so 7 is
// the first one past the end.
const QStringList units{"mm/s RMS", "in/s RMS", "mm/s Peak", "in/s Peak", "g RMS", "g Peak", "gE P-P"};

// A shown, active window holding a few controls, so that focus and keys work
// as for the user.
struct Window {
    // Controls made with this widget as parent are deleted with it. They are created before
    // show(), since a child added to a visible window stays hidden until it is shown itself.
    QWidget top;
    Window() { top.resize(400, 300); }
    bool show()
    {
        top.show();
        top.activateWindow();
        // Waits for activation, because hasFocus() is false for a control in a window that is not
        // active. Tests that depend on focus check this result first.
        return QTest::qWaitForWindowActive(&top);
    }
};

TComboBox *unitSelector(QWidget *parent)
{
    auto *combo = new TComboBox(parent);
    combo->setGeometry(8, 8, 89, 21);
    combo->addItems(units);
    // Done before a test attaches its spy, so this selection cannot be counted.
    combo->setCurrentIndex(0);
    return combo;
}

} // namespace

class TestWidgets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- TComboBox ----------------------------------------------------------
    void comboIsEditableWithoutInsertOrCompletion();
    void comboTypingEmitsOneChangePerKey();
    void comboTypedItemTextStaysUnselected();
    void comboTypingKeepsCursor();
    void comboKeyThatChangesNothingEmitsNothing();
    void comboPickFromList_data();
    void comboPickFromList();
    void comboArrowKeySelects();
    void comboSetCurrentIndexFromCodeEmitsNoChange();
    void comboTextFromCodeShownFromStart();
    void comboWheelPicksOnlyWithFocus();

    // ---- TSpeedButton -------------------------------------------------------
    void speedButtonTakesNoFocus();
    void speedButtonPlainIsNotLatching();
    void speedButtonLatchingPair();
    void speedButtonGroupsArePerParent();

    // ---- TEdit --------------------------------------------------------------
    void editAutoSelectOnTab();
    void editNoLengthLimit();
    void editTakesNoLineBreakFromTheUser_data();
    void editTakesNoLineBreakFromTheUser();
    void editKeepsALineBreakSetFromCode();

    // ---- TLabel -------------------------------------------------------------
    void labelClick();
    void labelAutoSize();

    // ---- TPanel, TGroupBox, font colour --------------------------------------
    void panelCaption();
    void groupBoxCaption();
    void fontColor();
};

void TestWidgets::comboIsEditableWithoutInsertOrCompletion()
{
    TComboBox combo;
    QVERIFY(combo.isEditable());
    QCOMPARE(combo.insertPolicy(), QComboBox::NoInsert);
    // A completer could extend a typed "g" to a whole item, and the text would no longer be what
    // the user typed.
    QVERIFY(combo.completer() == nullptr);
    QVERIFY(combo.lineEdit()->completer() == nullptr);
}

void TestWidgets::comboTypingEmitsOneChangePerKey()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    combo->setFocus();
    QVERIFY(combo->hasFocus());
    QSignalSpy change(combo, &TComboBox::Change);
    QList<int> indexAtChange;
    QStringList textAtChange;
    // Records index and text at the moment of each signal, as a handler would see them; reading
    // them after the last key could not show a late update.
    connect(combo, &TComboBox::Change, this, [&] {
        indexAtChange << combo->currentIndex();
        textAtChange << combo->currentText();
    });

    // Tab focus selected the whole text: the first key replaces it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "C(PT100)");
    // One signal for each of the eight characters, and the first of them already finds the index
    // at -1.
    QCOMPARE(change.count(), 8);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("C(PT100)"));
    QCOMPARE(combo->lineEdit()->cursorPosition(), 8);
    QCOMPARE(textAtChange,
             (QStringList{"C", "C(", "C(P", "C(PT", "C(PT1", "C(PT10", "C(PT100", "C(PT100)"}));
    // With round brackets this is eight entries of -1, not a list of 8 and -1.
    QCOMPARE(indexAtChange, QList<int>(8, -1));

    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(change.count(), 9);
    QCOMPARE(combo->currentText(), QStringLiteral("C(PT100"));
    // Typed text must not join the list, which keeps its seven items.
    QCOMPARE(combo->count(), units.size());
}

void TestWidgets::comboTypedItemTextStaysUnselected()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    auto *other = new QLineEdit(&w.top);
    other->setGeometry(8, 40, 80, 21);
    QVERIFY(w.show());
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QSignalSpy change(combo, &TComboBox::Change);

    // The finished text equals item 4, yet the index has to stay at -1: typing is not picking.
    QTest::keyClicks(combo, "g RMS");
    QCOMPARE(change.count(), 5);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("g RMS"));

    // Neither Enter nor leaving the field turns the typed text into a pick.
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->currentIndex(), -1);
    // Losing the focus ends the edit, as Return does; both are moments at which an editable combo
    // box can match its text to an item.
    other->setFocus();
    QVERIFY(other->hasFocus());
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("g RMS"));
    QCOMPARE(change.count(), 5);
    QCOMPARE(combo->count(), units.size());
}

void TestWidgets::comboTypingKeepsCursor()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    combo->setFocus();
    QLineEdit *edit = combo->lineEdit();
    // With text still selected, the X would replace it instead of going in at the cursor.
    edit->deselect();
    edit->setCursorPosition(4); // "mm/s| RMS"
    QSignalSpy change(combo, &TComboBox::Change);

    QTest::keyClicks(combo, "X");
    QCOMPARE(change.count(), 1);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QStringLiteral("mm/sX RMS"));
    QCOMPARE(edit->cursorPosition(), 5);

    // The first key drops the index from 0 to -1. If that moved the cursor to the end, this second
    // key would land after "RMS" and not after the X.
    QTest::keyClicks(combo, "Y");
    QCOMPARE(combo->currentText(), QStringLiteral("mm/sXY RMS"));
    QCOMPARE(edit->cursorPosition(), 6);
    QCOMPARE(change.count(), 2);
}

void TestWidgets::comboKeyThatChangesNothingEmitsNothing()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    combo->setFocus();
    combo->lineEdit()->deselect();
    combo->lineEdit()->setCursorPosition(0);
    QSignalSpy change(combo, &TComboBox::Change);
    QTest::keyClick(combo, Qt::Key_Backspace); // nothing before the cursor
    QTest::keyClick(combo, Qt::Key_Right);
    QTest::keyClick(combo, Qt::Key_End);
    QCOMPARE(change.count(), 0);
    // Moving the cursor or deleting nothing is no edit, so the item stays selected.
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(combo->currentText(), QStringLiteral("mm/s RMS"));
}

// A pick from the open list emits one Change, with the item already
// selected, whatever the edit held before and even for the item shown.
void TestWidgets::comboPickFromList_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<bool>("byMouse");
    QTest::addColumn<int>("highlighted"); // keyboard: the item highlighted before the keys
    QTest::addColumn<int>("downs");       // keyboard: Down keys before Return
    QTest::addColumn<int>("picked");
    // Typing first leaves the index at -1; then item 3 is highlighted, one Down moves to item 4,
    // and Return picks it.
    QTest::newRow("keyboard, after typing") << "C(10mV)" << false << 3 << 1 << 4;
    QTest::newRow("mouse") << "" << true << 0 << 0 << 2;
    // Item 0 is already current, so the index does not change, but the pick must still be reported
    // once.
    QTest::newRow("keyboard, the same item") << "" << false << 0 << 0 << 0;
}

void TestWidgets::comboPickFromList()
{
    QFETCH(QString, typedFirst);
    QFETCH(bool, byMouse);
    QFETCH(int, highlighted);
    QFETCH(int, downs);
    QFETCH(int, picked);
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    if (!typedFirst.isEmpty()) {
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo, typedFirst);
    }
    // Attached after the typing, so that only the pick is counted.
    QSignalSpy change(combo, &TComboBox::Change);
    QList<int> indexAtChange;
    connect(combo, &TComboBox::Change, this, [&] { indexAtChange << combo->currentIndex(); });

    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // The QTRY form keeps events running while it waits, which the popup needs to appear.
    QTRY_VERIFY(view->isVisible());
    if (byMouse) {
        // visualRect gives viewport coordinates, so the mouse events go to the viewport and not to
        // the view.
        const QPoint at = view->visualRect(view->model()->index(picked, 0)).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
        // Moves the highlight in the open list only; the combo box takes the item on Return.
        view->setCurrentIndex(view->model()->index(highlighted, 0));
        for (int k = 0; k < downs; ++k)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Waits for the list to close, so that the pick has been handled before the signals are
    // counted.
    QTRY_VERIFY(!view->isVisible());

    QCOMPARE(change.count(), 1);
    // The handler must already see the picked index when the signal arrives.
    QCOMPARE(indexAtChange, QList<int>{picked});
    QCOMPARE(combo->currentIndex(), picked);
    QCOMPARE(combo->currentText(), units.at(picked));
}

void TestWidgets::comboArrowKeySelects()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    combo->setFocus();
    QSignalSpy change(combo, &TComboBox::Change);
    // An arrow key on the closed selector is the user's choice, so unlike a change from code it
    // emits Change.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(change.count(), 1);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->currentText(), QStringLiteral("in/s RMS"));
}

void TestWidgets::comboSetCurrentIndexFromCodeEmitsNoChange()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    QVERIFY(w.show());
    QSignalSpy change(combo, &TComboBox::Change);

    combo->setCurrentIndex(5);
    QCOMPARE(combo->currentIndex(), 5);
    QCOMPARE(combo->currentText(), QStringLiteral("g Peak"));

    // No selection also means an empty edit, not the last item's text left behind.
    combo->setCurrentIndex(-1);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString());

    combo->setCurrentIndex(2);
    // Item 2 is selected first so that there is a selection and a text for the invalid index to
    // clear. 200 is tried from item 0 in the same way.
    combo->setCurrentIndex(7); // past the last item
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString());

    combo->setCurrentIndex(0);
    combo->setCurrentIndex(200);
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(combo->currentText(), QString());

    // After typed text too.
    combo->setFocus();
    QTest::keyClicks(combo, "abc");
    // Three keys, three signals: the six setCurrentIndex calls above added none.
    QCOMPARE(change.count(), 3);
    // Typing has already put the index at -1. Treating this call as no change would leave "abc" in
    // the edit.
    combo->setCurrentIndex(-1);
    QCOMPARE(combo->currentText(), QString());
    QTest::keyClicks(combo, "abc");
    combo->setCurrentIndex(6);
    QCOMPARE(combo->currentIndex(), 6);
    QCOMPARE(combo->currentText(), QStringLiteral("gE P-P"));
    // Twice three keys; the calls from code in between still add nothing.
    QCOMPARE(change.count(), 6);
}

void TestWidgets::comboTextFromCodeShownFromStart()
{
    Window w;
    auto *combo = new TComboBox(&w.top);
    combo->setGeometry(8, 8, 89, 21);
    combo->addItems({"Accelerometer", "4~20mA"});
    auto *other = new QLineEdit(&w.top);
    other->setGeometry(8, 40, 80, 21);
    QVERIFY(w.show());
    other->setFocus();
    // Going to item 1 and back makes the last call a real change of text while the focus is
    // elsewhere. A cursor at 0 then keeps the beginning of a long text in view.
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(0);
    QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
}

// The wheel over a selector without the focus leaves it as it is, gives it no
// focus and is left to what holds it (a scroll area scrolls); with the
// focus, it picks the next item as a user's pick.
void TestWidgets::comboWheelPicksOnlyWithFocus()
{
    Window w;
    TComboBox *combo = unitSelector(&w.top);
    auto *other = new QLineEdit(&w.top);
    other->setGeometry(8, 40, 89, 21);
    QVERIFY(w.show());
    other->setFocus();
    QSignalSpy change(combo, &TComboBox::Change);
    auto wheel = [combo] {
        const QPointF at = combo->rect().center();
        // One notch of the wheel, downwards. The result says whether the selector accepted the
        // event.
        QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event); // as from the window system: it may give focus
        QApplication::sendEvent(combo, &event);
        return event.isAccepted();
    };

    // Refusing the event is what lets it pass on to the parent.
    QVERIFY(!wheel());
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(other->hasFocus());
    QCOMPARE(change.count(), 0);

    combo->setFocus();
    // The same notch with the focus moves from item 0 to item 1 and counts as one pick.
    QVERIFY(wheel());
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(change.count(), 1);
}

void TestWidgets::speedButtonTakesNoFocus()
{
    Window w;
    auto *edit = new QLineEdit(&w.top);
    edit->setGeometry(8, 8, 80, 21);
    auto *button = new TSpeedButton(&w.top);
    button->setText("Send Set Ch1");
    button->setGeometry(8, 40, 89, 32);
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(w.show());
    edit->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // The click has to work without taking the focus from the edit the user is in.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    QVERIFY(edit->hasFocus());
    // The button is the only other control in the window, and Tab must still not land on it.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!button->hasFocus());
}

void TestWidgets::speedButtonPlainIsNotLatching()
{
    TSpeedButton button;
    // Group 0 means an ordinary push button that does not stay down.
    QCOMPARE(button.groupIndex(), 0);
    QVERIFY(!button.isCheckable());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.click();
    QCOMPARE(clicked.count(), 1);
    QVERIFY(!button.isChecked());
}

void TestWidgets::speedButtonLatchingPair()
{
    Window w;
    // This local name hides QObject::connect inside the function; the spies below do not need it.
    auto *connect = new TSpeedButton(&w.top);
    connect->setText("Connect");
    connect->setGeometry(8, 24, 97, 32);
    // Set by name through the property system. A name the class did not declare would merely
    // create a dynamic property, and the groupIndex() check below would fail.
    connect->setProperty("GroupIndex", 1);
    auto *disCon = new TSpeedButton(&w.top);
    disCon->setText("Dis Con");
    disCon->setGeometry(8, 64, 97, 32);
    disCon->setProperty("GroupIndex", 1);
    // Comes after the group index, because a button that is not checkable ignores setChecked.
    disCon->setChecked(true);
    QVERIFY(w.show());

    QCOMPARE(connect->groupIndex(), 1);
    QVERIFY(connect->isCheckable());
    QVERIFY(disCon->isChecked());
    QVERIFY(!connect->isChecked());
    QVERIFY(connect->group() == TSpeedButton::groupOf(&w.top, 1));
    // Exclusiveness is what raises one button of the pair when the other goes down.
    QVERIFY(connect->group()->exclusive());

    QSignalSpy connectClicked(connect, &QAbstractButton::clicked);
    QSignalSpy disConClicked(disCon, &QAbstractButton::clicked);

    QTest::mouseClick(connect, Qt::LeftButton);
    QCOMPARE(connectClicked.count(), 1);
    QVERIFY(connect->isChecked());
    QVERIFY(!disCon->isChecked());

    // A click on the one already down keeps it down and still runs the handler.
    QTest::mouseClick(connect, Qt::LeftButton);
    // The state does not change on this click, so it is clicked that must be emitted; a handler on
    // toggled would not run.
    QCOMPARE(connectClicked.count(), 2);
    QVERIFY(connect->isChecked());
    QVERIFY(!disCon->isChecked());

    QTest::mouseClick(disCon, Qt::LeftButton);
    QCOMPARE(disConClicked.count(), 1);
    QVERIFY(disCon->isChecked());
    QVERIFY(!connect->isChecked());

    // A click from code follows the same rule as one with the mouse.
    disCon->click();
    QCOMPARE(disConClicked.count(), 2);
    QVERIFY(disCon->isChecked());
    QVERIFY(!connect->isChecked());
}

void TestWidgets::speedButtonGroupsArePerParent()
{
    QWidget top;
    auto *boxA = new QWidget(&top);
    auto *boxB = new QWidget(&top);
    auto *a1 = new TSpeedButton(boxA);
    auto *a2 = new TSpeedButton(boxA);
    auto *b1 = new TSpeedButton(boxB);
    for (TSpeedButton *b : {a1, a2, b1})
        b->setGroupIndex(1);
    // Both buttons have index 1 but different parents, so both may be down at once.
    a1->click();
    b1->click();
    QVERIFY(a1->isChecked());
    QVERIFY(b1->isChecked());
    // Raises a1, its neighbour under the same parent, and leaves b1 alone.
    a2->click();
    QVERIFY(!a1->isChecked());
    QVERIFY(b1->isChecked());
    QVERIFY(a1->group() != b1->group());

    // Going back to 0 takes the button out of its group and ends latching.
    b1->setGroupIndex(0);
    QVERIFY(!b1->isCheckable());
    QVERIFY(b1->group() == nullptr);
}

void TestWidgets::editAutoSelectOnTab()
{
    Window w;
    auto *first = new TEdit(&w.top);
    first->setGeometry(8, 8, 89, 21);
    first->setText("start");
    auto *selecting = new TEdit(&w.top);
    selecting->setGeometry(8, 40, 89, 21);
    selecting->setText("8.0");
    auto *keeping = new TEdit(&w.top);
    keeping->setGeometry(8, 72, 89, 21);
    keeping->setText("Test ch1");
    // Set by property name, as for the speed buttons. The three edits are reached by Tab in the
    // order of their creation.
    keeping->setProperty("autoSelect", false);
    QVERIFY(selecting->autoSelect());
    QVERIFY(!keeping->autoSelect());
    QVERIFY(w.show());

    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(selecting->hasFocus());
    QCOMPARE(selecting->selectedText(), QStringLiteral("8.0"));

    // Placed before the edit gets the focus, so that the test can tell an untouched cursor from
    // one moved to either end.
    keeping->setCursorPosition(2);
    QTest::keyClick(selecting, Qt::Key_Tab);
    QVERIFY(keeping->hasFocus());
    QVERIFY(!keeping->hasSelectedText());
    QCOMPARE(keeping->cursorPosition(), 2);

    // Back-tab selects too.
    QTest::keyClick(keeping, Qt::Key_Backtab);
    QVERIFY(selecting->hasFocus());
    QCOMPARE(selecting->selectedText(), QStringLiteral("8.0"));

    // A mouse click does not select the whole text.
    QTest::mouseClick(keeping, Qt::LeftButton, {}, QPoint(4, 10));
    QVERIFY(keeping->hasFocus());
    QVERIFY(!keeping->hasSelectedText());
}

void TestWidgets::editNoLengthLimit()
{
    TEdit edit;
    // Far above the 32767 characters at which a QLineEdit cuts its text by default.
    const QString text(100000, QLatin1Char('7'));
    edit.setText(text);
    QCOMPARE(edit.text(), text);
}

// The ways in which text can reach the edit other than setText. The enum stands outside the test
// class and before its first use so that it can be registered as a metatype for the data table.
enum class EditInput { Paste, Insert, InputMethod, KeyText };
Q_DECLARE_METATYPE(EditInput)

void TestWidgets::editTakesNoLineBreakFromTheUser_data()
{
    QTest::addColumn<EditInput>("way");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("taken");

    const QList<std::pair<const char *, EditInput>> ways = {
        {"paste", EditInput::Paste}, {"insert", EditInput::Insert},
        {"input method", EditInput::InputMethod}, {"key text", EditInput::KeyText}};
    for (const auto &[name, way] : ways) {
        // For this row "ab\ncd" must arrive as "abcd": the break is dropped and the text on both
        // sides of it kept.
        QTest::addRow("%s, line feed", name) << way << "ab\ncd" << "abcd";
        QTest::addRow("%s, trailing line end", name) << way << "Pump 3\r\n" << "Pump 3";
        QTest::addRow("%s, carriage return", name) << way << "a\rb" << "ab";
        // A hex escape takes in all hex digits that follow it. The y ends this one; a letter from
        // a to f there would become part of the number.
        QTest::addRow("%s, end-of-file byte", name) << way << "x\x1Ay" << "xy";
        QTest::addRow("%s, plain", name) << way << "C(PT100)" << "C(PT100)";
    }
    // Nothing is left to insert, so the edit must stay as it was.
    QTest::addRow("paste, nothing but a line end") << EditInput::Paste << "\r\n" << "";
}

void TestWidgets::editTakesNoLineBreakFromTheUser()
{
    QFETCH(EditInput, way);
    QFETCH(QString, given);
    QFETCH(QString, taken);
    Window w;
    auto *edit = new TEdit(&w.top);
    edit->setGeometry(8, 8, 89, 21);
    edit->setText("XY");
    QVERIFY(w.show());
    edit->setFocus();
    // Between X and Y, so that the result shows where the text went in: "abcd" gives "XabcdY" with
    // the cursor at 5.
    edit->setCursorPosition(1);
    QSignalSpy edited(edit, &QLineEdit::textEdited);

    switch (way) {
    case EditInput::Paste:
        QGuiApplication::clipboard()->setText(given);
        // Makes sure that the clipboard holds the breaks unchanged; otherwise the paste could pass
        // without the edit having removed anything.
        QCOMPARE(QGuiApplication::clipboard()->text(), given);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        break;
    case EditInput::Insert: edit->insert(given); break;
    case EditInput::InputMethod: {
        QInputMethodEvent commit;
        // Committed text arrives in one event, without key presses.
        commit.setCommitString(given);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    case EditInput::KeyText: {
        // An unknown key code leaves the text alone to decide what is inserted; a Return key would
        // be handled as a command.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, given);
        QApplication::sendEvent(edit, &press);
        break;
    }
    }
    QCOMPARE(edit->text(), "X" + taken + "Y");
    QCOMPARE(edit->cursorPosition(), 1 + taken.size());
    // The whole text counts as one edit, not one per character. A call to insert() and an input
    // with nothing left are not held to this.
    if (way != EditInput::Insert && !taken.isEmpty())
        QCOMPARE(edited.count(), 1);
    QVERIFY(edit->hasAcceptableInput());
}

// A point name loaded from the module keeps what it holds, so that Save can
// name it; the user can still edit it but adds no further line break.
void TestWidgets::editKeepsALineBreakSetFromCode()
{
    Window w;
    auto *edit = new TEdit(&w.top);
    edit->setGeometry(8, 8, 89, 21);
    QVERIFY(w.show());
    edit->setFocus();
    // Text set from code is not filtered, unlike the same text given by the user.
    edit->setText("Pump\n3");
    QCOMPARE(edit->text(), QStringLiteral("Pump\n3"));
    QVERIFY(edit->hasAcceptableInput());
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    // A QLineEdit holds back editingFinished on Return while its input is not acceptable, so this
    // shows that the stored line feed does not block it.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(finished.count(), 1);

    QTest::keyClicks(edit, "A");
    QCOMPARE(edit->text(), QStringLiteral("Pump\n3A"));
    edit->insert("\r");
    QCOMPARE(edit->text(), QStringLiteral("Pump\n3A"));

    // Removing the line feed by hand, then adding one back, as the user.
    edit->setCursorPosition(5);
    // Position 5 is just after the line feed, which follows the four letters of "Pump", so
    // Backspace removes exactly that.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("Pump3A"));
    edit->insert("\n");
    // The earlier line feed gives no right to a new one: once removed, it cannot be put back by
    // inserting.
    QCOMPARE(edit->text(), QStringLiteral("Pump3A"));
    // Code may set any text, also over the user's edits.
    edit->setText("\x1A");
    QCOMPARE(edit->text(), QStringLiteral("\x1A"));
}

void TestWidgets::labelClick()
{
    Window w;
    auto *label = new TLabel(&w.top);
    label->setText("SN:");
    label->setGeometry(8, 178, 22, 16);
    QVERIFY(w.show());
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    QSignalSpy click(label, &TLabel::Click);

    QTest::mouseClick(label, Qt::LeftButton);
    QCOMPARE(click.count(), 1);
    QTest::mouseClick(label, Qt::RightButton);
    // The count stays at 1: the right button does not count as a click.
    QCOMPARE(click.count(), 1);
    // Pressed on the label, released elsewhere: no click.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    // The label receives the release, but the point lies outside its 22 by 16 pixels.
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(click.count(), 1);
    QTest::mouseClick(label, Qt::LeftButton);
    // The abandoned press must leave nothing behind that spoils the next click.
    QCOMPARE(click.count(), 2);
}

void TestWidgets::labelAutoSize()
{
    Window w;
    auto *label = new TLabel(&w.top);
    // Ten pixels are too narrow for the caption, so the label has to widen itself. The style sheet
    // comes after the text, so the width must follow a change of font as well.
    label->setGeometry(4, 18, 10, 16);
    label->setText("Sensor Sensitivity(v/g)");
    label->setStyleSheet("font: 13px \"DejaVu Sans\", \"Verdana\";");
    QVERIFY(w.show());
    // Taken after the window is shown, when the style sheet's font applies; the pixel size check
    // below confirms it.
    const QFontMetrics metrics(label->font());
    QCOMPARE(label->font().pixelSize(), 13);
    QVERIFY(label->width() >= metrics.horizontalAdvance(label->text()));
    QCOMPARE(label->width(), label->textWidth());
    // Only the width adapts; height and position stay as they were set.
    QCOMPARE(label->height(), 16);
    QCOMPARE(label->pos(), QPoint(4, 18));

    label->setCaption("SN:");
    QCOMPARE(label->text(), QStringLiteral("SN:"));
    QCOMPARE(label->width(), label->textWidth());
    // The label must shrink too, not just grow.
    QVERIFY(label->width() < metrics.horizontalAdvance("Sensor"));

    auto *fixed = new TLabel(&w.top);
    fixed->setAutoSize(false);
    fixed->setText("a long caption");
    fixed->setGeometry(4, 40, 10, 16);
    // The window is already visible, so this later child needs its own show(). Its width has to
    // stay at 10 despite the longer caption.
    fixed->show();
    QCOMPARE(fixed->width(), 10);
}

void TestWidgets::panelCaption()
{
    TPanel panel;
    QCOMPARE(panel.frameShape(), QFrame::Panel);
    QCOMPARE(panel.frameShadow(), QFrame::Raised);
    QCOMPARE(panel.lineWidth(), 1);
    QVERIFY(panel.autoFillBackground());
    QCOMPARE(panel.backgroundRole(), QPalette::Button);
    // Reading the value back through caption() shows that the property name reaches the class's
    // own caption.
    panel.setProperty("caption", QStringLiteral("Ver 1.0"));
    QCOMPARE(panel.caption(), QStringLiteral("Ver 1.0"));
}

void TestWidgets::groupBoxCaption()
{
    TGroupBox box;
    box.setTitle(" MAC Address  (HEX) ");
    // Blanks at the ends and the double one inside are part of the title and must survive.
    QCOMPARE(box.title(), QStringLiteral(" MAC Address  (HEX) "));
    const QRect caption = box.captionRect();
    QCOMPARE(caption.topLeft(), QPoint(8, 0));
    QVERIFY(caption.width() >= QFontMetrics(box.font()).horizontalAdvance(box.title()));
    box.setTitle(QString());
    // Without a title there is no caption area at all.
    QVERIFY(box.captionRect().isEmpty());
}

void TestWidgets::fontColor()
{
    const QColor lime(0, 255, 0);
    QWidget top;
    auto *button = new TSpeedButton(&top);
    auto *label = new TLabel(&top);
    auto *edit = new TEdit(&top);
    auto *combo = new TComboBox(&top);
    // The list type is spelled out because the four pointers have different types, from which none
    // could be deduced.
    for (QWidget *widget : std::initializer_list<QWidget *>{button, label, edit, combo}) {
        QCOMPARE(korva::fontColor(widget), korva::windowTextColor());
        korva::setFontColor(widget, lime);
        QCOMPARE(korva::fontColor(widget), lime);
        // Going back to the window text colour must bring back the first answer, so that a control
        // can be marked and unmarked.
        korva::setFontColor(widget, korva::windowTextColor());
        QCOMPARE(korva::fontColor(widget), korva::windowTextColor());
    }
    korva::setFontColor(button, lime);
    // The colour has to be in both groups, or it would change when the window loses activation.
    QCOMPARE(button->palette().color(QPalette::Active, QPalette::ButtonText), lime);
    QCOMPARE(button->palette().color(QPalette::Inactive, QPalette::ButtonText), lime);
    // A disabled control keeps the greyed text.
    QCOMPARE(button->palette().color(QPalette::Disabled, QPalette::ButtonText),
             QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
}

// Creates the QApplication that real widgets, the clipboard and focus need.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
