/*
 * Gathers the ids of the selector lines on the first call and returns that same list on later
 * ones, in settings-file order.
 */
#include "startup_selectors.h"

#include "settings_file_layout.h"

namespace korva {

const QList<FieldId> &startupSelectors()
{
    static const QList<FieldId> fields = [] {
        QList<FieldId> list;
        for (const SettingsFileLine &line : settingsFileLines()) {
            if (line.form == ControlKind::Selector)
                list << line.id;
        }
        return list;
    }();
    return fields;
}

} // namespace korva
