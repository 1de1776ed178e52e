#pragma once

#include "control_panel.h"
#include "network_fields.h"
#include "records.h"

#include <QList>
#include <QString>

namespace korva {

struct SettingsFileLine;

// One setting whose value differs between two sources, in the user's words.
struct SettingDifference {
    int line = 0;    // the setting's line in a settings file, 1..125: the order of the list
    FieldId field;   // the setting
    QString place;   // "CH2", "AUX", "SYSTEM", "Net Config" or "MAC Address"
    QString caption; // the setting as the window names it: "Alarm Delay Time(Sec)"
    QString first;   // the value as each source shows it
    QString second;
    QString key;     // the setting's field key: "ch2.alarm_delay"

    bool operator==(const SettingDifference &) const = default;
};

// Where a setting sits in the window: "CH2", "AUX", "SYSTEM", "Net Config" or
// "MAC Address".
QString placeOf(const SettingsFileLine &line);

// The value of a setting as the window would show it: a text field's or a
// selector's text (a selector with no item shows its typed text, or nothing),
// "ticked" or "clear" for a check box.
QString shownValue(const ControlPanel &source, const SettingsFileLine &line);

// How two values are held to be the same.
enum class CompareRule {
    // The texts as each source shows them, exactly: "100" and "100.0" differ.
    // Two settings files compare this way.
    Text,
    // Each value as a load from the module would show it once the value had
    // gone to the module: a number as the module stores and a load shows it
    // ("100" and "100.0" are both "100.0"; a stored 7.15 and a typed "7.2"
    // are both "7.2"), a selector by the item it would select (a typed text
    // that is no item selects none), a text cut to what the module keeps.
    // A value that would not convert stays as it is shown. The window
    // compares itself with the module this way.
    AsLoaded,
};

// Every setting of a settings file whose value differs between the two
// sources under the rule, in file order, with each source's value as it
// shows it. The sources are any two sets of controls: the window, a settings
// image or blocks shown in a ValuePanel, an opened settings file.
QList<SettingDifference> compareSettings(const ControlPanel &first, const ControlPanel &second, CompareRule rule);

// Shows what a module holds in a panel, as a load of each would show it in
// the window: the image in the channel, AUX and SYSTEM controls, the network
// block in the IP edits, the MAC block in the MAC edits.
void showModuleSettings(ControlPanel &panel, const SettingsImage &image, const NetworkBlock &network,
                        const MacBlock &mac);

// "CH2 Alarm Delay Time(Sec): window 2.5, module 0.0"; an empty value is
// shown as (empty).
QString describeDifference(const SettingDifference &difference, const QString &firstName, const QString &secondName);

// " Same as module ", " 1 setting differs from the module ",
// " N settings differ from the module ".
QString differenceMessage(qsizetype count);

} // namespace korva
