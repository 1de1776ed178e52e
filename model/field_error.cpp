/*
 * Stores the setting's id and the failing text, and looks key and caption up through settingLine
 * at each call.
 */
#include "field_error.h"

#include "settings_file_layout.h"

namespace korva {

FieldError::FieldError(FieldId field, QString text, const QString &reason)
    : Error(reason)
    , m_field(field)
    , m_text(std::move(text))
{
}

const QString &FieldError::key() const { return settingLine(m_field).key; }

const QString &FieldError::caption() const { return settingLine(m_field).caption; }

} // namespace korva
