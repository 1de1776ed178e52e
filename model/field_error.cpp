#include "field_error.h"

#include "settings_file_layout.h"

#include <QHash>

namespace korva {

FieldError::FieldError(const SettingsFileLine &setting, QString text, const QString &reason)
    : Error(reason)
    , m_key(setting.key)
    , m_control(setting.control)
    , m_caption(setting.caption)
    , m_line(int(&setting - settingsFileLines().data()) + 1)
    , m_text(std::move(text))
{
}

const SettingsFileLine *settingOfControl(const QString &control)
{
    static const QHash<QString, const SettingsFileLine *> byControl = [] {
        QHash<QString, const SettingsFileLine *> map;
        for (const SettingsFileLine &line : settingsFileLines())
            map.insert(line.control, &line);
        return map;
    }();
    return byControl.value(control, nullptr);
}

} // namespace korva
