#pragma once

#include <QValidator>

class QLineEdit;

// Keeps the user from putting a line feed, a carriage return or byte 0x1A
// into an edit: typed, pasted, dropped or committed by an input method, they
// are left out and the rest of the text is taken. A text set from code (a
// point name loaded from the module) is taken as it is; when the user then
// adds such a character to a text that already holds one, the change is
// refused as a whole, since the new ones cannot be told from the old.
class SingleLineValidator : public QValidator
{
    Q_OBJECT
public:
    // Watches edit's text; the edit's setValidator() installs it.
    explicit SingleLineValidator(QLineEdit *edit);

    State validate(QString &input, int &pos) const override;

private:
    const QLineEdit *m_edit;
    qsizetype m_held = 0; // how many the edit's text holds as it stands
};
