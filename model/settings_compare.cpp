/*
 * Compares two panels setting by setting, walking the settings-file lines in order and collecting
 * those whose values differ. Under the AsLoaded rule each value is first packed to bytes and shown
 * again in a scratch panel, so both sides pass through the same conversion before their texts are
 * compared. The remaining functions fill a panel from module data, to serve as one side of a
 * comparison, and put the results into words.
 */
#include "settings_compare.h"

#include "error.h"
#include "field_values.h"
#include "packing.h"
#include "row_walk.h"
#include "value_panel.h"
#include "setting_place.h"
#include "settings_fields.h"
#include "settings_file_layout.h"

namespace korva {

namespace {

QString orEmpty(const QString &value) { return value.isEmpty() ? QStringLiteral("(empty)") : value; }

} // namespace

QString placeOf(const SettingsFileLine &line) { return QString::fromLatin1(placeOfSetting(line).name); }

QString shownValue(const ControlPanel &source, const SettingsFileLine &line) { return fieldValue(source, line).shown; }

namespace {

// The value as a load would show it after it went to the module: the row
// packed from the source and shown again, both at the row's own bytes.
QString asLoaded(const ControlPanel &source, const SettingsFileLine &line, ValuePanel &scratch)
{
    std::array<quint8, kTextFieldSize> bytes{};
    try {
        packField(source, line.id, bytes);
    } catch (const Error &) {
        // A value that cannot be packed takes part with its shown text, so one bad entry does not
        // stop the whole comparison.
        return shownValue(source, line);
    }
    showField(scratch, line.id, bytes);
    return shownValue(scratch, line);
}

} // namespace

QList<SettingDifference> compareSettings(const ControlPanel &first, const ControlPanel &second, CompareRule rule)
{
    QList<SettingDifference> differences;
    // One scratch panel can serve both sides because asLoaded returns its text by value before the
    // next call overwrites the control.
    ValuePanel scratch;
    int number = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        // Counted before the test, so equal lines use up numbers too: if only the third and
        // seventh lines differ, the list holds 3 and 7.
        ++number;
        const QString a = shownValue(first, line);
        const QString b = shownValue(second, line);
        const bool same = rule == CompareRule::Text ? a == b
                                                    : asLoaded(first, line, scratch) == asLoaded(second, line, scratch);
        if (!same)
            differences.append({number, line.id, placeOf(line), QString::fromUtf8(line.row->caption), a, b, line.key});
    }
    return differences;
}

void showModuleSettings(ControlPanel &panel, const SettingsImage &image, const NetworkBlock &network,
                        const MacBlock &mac)
{
    showImage(panel, image);
    net_disp(panel, kNetDispNetwork, network, mac);
    net_disp(panel, kNetDispMac, network, mac);
}

QString describeDifference(const SettingDifference &difference, const QString &firstName, const QString &secondName)
{
    // The single arg call fills all the places at once, so a "%1" typed into a setting is not
    // taken for a placeholder.
    return QStringLiteral("%1 %2: %3 %4, %5 %6")
        .arg(difference.place, difference.caption, firstName, orEmpty(difference.first), secondName,
             orEmpty(difference.second));
}

QString differenceMessage(qsizetype count)
{
    if (count == 0)
        return QStringLiteral(" Same as module ");
    if (count == 1)
        return QStringLiteral(" 1 setting differs from the module ");
    return QStringLiteral(" %1 settings differ from the module ").arg(count);
}

} // namespace korva
