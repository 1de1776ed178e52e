#pragma once

#include "error.h"
#include "field_id.h"

#include <QString>

namespace korva {

// An Error at one setting: a value that does not convert, in a settings
// file's line or in a control being packed. Its message is the conversion's
// own; the setting, its file line and the text travel with it, so that a
// caller can name them without tracking what was read last.
class FieldError : public Error
{
public:
    FieldError(FieldId field, QString text, const QString &reason);

    FieldId field() const noexcept { return m_field; }
    const QString &key() const;                              // "ch3.danger1"
    const QString &caption() const;                          // "CH3 1Step Alarm Danger (D1)"
    int line() const noexcept { return m_field.index + 1; }  // its settings-file line, 1..125
    const QString &text() const noexcept { return m_text; }  // the text that did not convert

private:
    FieldId m_field;
    QString m_text;
};

} // namespace korva
