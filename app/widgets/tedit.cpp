#include "tedit.h"

#include "single_line_validator.h"

#include <QFocusEvent>

#include <limits>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SingleLineValidator(this));
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    const bool byKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
    if (byKeyboard && !m_autoSelect) {
        // QLineEdit selects all on a keyboard focus; hand it a neutral reason
        // so that the cursor and selection stay as they were.
        QFocusEvent neutral(QEvent::FocusIn, Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&neutral);
        return;
    }
    QLineEdit::focusInEvent(event);
}

#include "moc_tedit.cpp"
