#include "field_error.h"

#include "settings_file_layout.h"

namespace korva {

FieldError::FieldError(const SettingsFileLine &setting, QString text, const QString &reason)
    : Error(reason)
    , m_key(setting.key)
    , m_field(setting.id)
    , m_caption(setting.caption)
    , m_line(setting.id.index + 1)
    , m_text(std::move(text))
{
}

} // namespace korva
