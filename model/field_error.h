#pragma once

#include "error.h"
#include "field_id.h"

#include <QString>

namespace korva {

struct SettingsFileLine;

// An Error at one setting: a value that does not convert, in a settings
// file's line or in a control being packed. Its message is the conversion's
// own; the setting, its file line and the text travel with it, so that a
// caller can name them without tracking what was read last.
class FieldError : public Error
{
public:
    FieldError(const SettingsFileLine &setting, QString text, const QString &reason);

    const QString &key() const noexcept { return m_key; }         // "ch3.danger1"
    FieldId field() const noexcept { return m_field; }
    const QString &caption() const noexcept { return m_caption; } // "CH3 1Step Alarm Danger (D1)"
    int line() const noexcept { return m_line; }                  // its settings-file line, 1..125
    const QString &text() const noexcept { return m_text; }       // the text that did not convert

private:
    QString m_key;
    FieldId m_field;
    QString m_caption;
    int m_line = 0;
    QString m_text;
};

} // namespace korva
