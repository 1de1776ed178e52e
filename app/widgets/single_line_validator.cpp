#include "single_line_validator.h"

#include "single_line_text.h"

#include <QLineEdit>

SingleLineValidator::SingleLineValidator(QLineEdit *edit)
    : QValidator(edit)
    , m_edit(edit)
{
    // textChanged follows every validated change, so between two changes
    // m_held describes the text the next change starts from.
    connect(edit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_held = korva::lineBreakingCount(text); });
}

QValidator::State SingleLineValidator::validate(QString &input, int &pos) const
{
    // A change from code resets the edit's modified state before it is
    // validated; only the user's own edits arrive here modified.
    if (!m_edit->isModified() || korva::lineBreakingCount(input) <= m_held)
        return Acceptable;
    if (m_held > 0)
        return Invalid;
    const QString before = input.left(pos);
    pos -= int(before.size() - korva::withoutLineBreaking(before).size());
    input = korva::withoutLineBreaking(input);
    return Acceptable;
}

#include "moc_single_line_validator.cpp"
