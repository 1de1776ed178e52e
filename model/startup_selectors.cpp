#include "startup_selectors.h"

#include "settings_file_layout.h"

namespace korva {

const QStringList &startupSelectors()
{
    static const QStringList names = [] {
        QStringList list;
        for (const SettingsFileLine &line : settingsFileLines()) {
            if (line.form == ControlKind::Selector)
                list << line.control;
        }
        return list;
    }();
    return names;
}

} // namespace korva
