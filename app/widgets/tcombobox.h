#pragma once

#include <QComboBox>

// The window's selector: an editable drop-down list.
//
// - Always editable, never inserts typed text as an item, no completion.
// - Change() is emitted for the user's own edits only: every keystroke (or cut,
//   paste, undo) that changes the text, and every pick of an item from the
//   list (mouse, Enter in the list, arrow keys, wheel).
// - The wheel picks an item only while the selector has the focus; over a
//   selector without it, the wheel scrolls what holds the window, and a pass
//   of the wheel gives no focus.
// - Text typed by the user leaves no item selected (currentIndex() == -1),
//   even when it equals an item's text; the typed text and the cursor stay.
// - setCurrentIndex() from code selects and shows the item and emits no
//   Change(); an index of -1 or outside the list leaves no item and an empty
//   text.
// - A text set from code while the selector has no focus is shown from its
//   start (a text too long for the field is cut at the
//   right, not at the left).
class TComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent = nullptr);

Q_SIGNALS:
    void Change();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void userEdited();
    void textChangedByCode();

    bool m_inUserEdit = false;
    bool m_userEditPending = false;
};
