/*
 * Words the result of comparing sent settings with the module's, and picks out the fields that
 * belong to one part of the module.
 */
#include "verify_message.h"

#include "packing.h"
#include "setting_place.h"
#include "settings_file_layout.h"
#include "value_panel.h"

#include <QStringList>

#include <algorithm>

using namespace korva;

// The heading counts all differences, even those not listed: 15 give the heading, 12 lines and
// "and 3 more".
QString verifyMessage(const QList<SettingDifference> &unheld)
{
    QStringList lines{differenceMessage(unheld.size())};
    for (qsizetype k = 0; k < std::min(unheld.size(), kListedDifferences); ++k)
        lines << describeDifference(unheld.at(k), QStringLiteral("sent"), QStringLiteral("module"));
    if (unheld.size() > kListedDifferences)
        lines << QStringLiteral("and %1 more, marked in the window").arg(unheld.size() - kListedDifferences);
    return lines.join(QLatin1Char('\n'));
}

// Keeps the order of the settings file table.
QList<FieldId> fieldsShownBy(ModulePart part)
{
    QList<FieldId> fields;
    for (const SettingsFileLine &line : settingsFileLines()) {
        if (placeOfSetting(line).part == part)
            fields << line.id;
    }
    return fields;
}
