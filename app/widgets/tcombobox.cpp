#include "tcombobox.h"

#include <QCompleter>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QWheelEvent>

namespace {

// The bare completer every selector lends its edit while it takes the edit
// over, so that QComboBox builds none of its own on the item list; the
// selector drops it again at once, so that one serves them all.
QCompleter *bareCompleter()
{
    static QPointer<QCompleter> shared;
    if (!shared)
        shared = new QCompleter(QCoreApplication::instance());
    return shared;
}

} // namespace

TComboBox::TComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // An edit of our own rather than setEditable(true): that also builds the
    // drop-down list and its frame for every selector up front, which costs
    // more at start-up than the whole rest of the selector; the list is built
    // when it first drops down. The edit comes with a bare completer, so that
    // the selector does not build its default one on the item list only for
    // it to be dropped.
    auto *edit = new QLineEdit(this);
    edit->setPalette(palette());
    edit->setCompleter(bareCompleter());
    setLineEdit(edit);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);

    // QComboBox matches the text against the items when editing finishes
    // (focus out, Enter) and then selects the match; typed text must stay
    // unselected instead.
    disconnect(edit, &QLineEdit::editingFinished, this, nullptr);
    connect(edit, &QLineEdit::textEdited, this, &TComboBox::userEdited);
    connect(edit, &QLineEdit::textChanged, this, &TComboBox::textChangedByCode);
    connect(this, &QComboBox::activated, this, &TComboBox::Change);
    // Tab and click still give the focus; the wheel does not.
    setFocusPolicy(Qt::StrongFocus);
}

void TComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}

void TComboBox::textChangedByCode()
{
    if (m_inUserEdit)
        return;
    if (m_userEditPending) {
        // The textChanged that follows the user's own textEdited.
        m_userEditPending = false;
        return;
    }
    QLineEdit *edit = lineEdit();
    if (!hasFocus())
        edit->setCursorPosition(0);
}

void TComboBox::userEdited()
{
    m_inUserEdit = true;
    if (currentIndex() != -1) {
        // Dropping the item clears the edit text: put the typed text and the
        // cursor back.
        QLineEdit *edit = lineEdit();
        const QString typed = edit->text();
        const int cursor = edit->cursorPosition();
        setCurrentIndex(-1);
        edit->setText(typed);
        edit->setCursorPosition(cursor);
    }
    m_inUserEdit = false;
    m_userEditPending = true;
    Q_EMIT Change();
}

#include "moc_tcombobox.cpp"
