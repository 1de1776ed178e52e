#pragma once

#include "control_panel.h"
#include "settings_file_layout.h"

#include <QList>
#include <QString>

#include <optional>

namespace korva {

// A setting's value by its field key ("ch2.alarm_delay",
// "aux.temperature_alert", "system.serial_number", "network.ip4",
// "mac.octet6"), typed: a number, a text, a chosen item, a flag.
struct FieldValue {
    enum class Type { Number, Text, Choice, Flag };

    QString key;
    QString caption; // the setting as the window names it: "CH2 Alarm Delay Time(Sec)"
    Type type = Type::Text;
    QString shown;   // the value as the window shows it: a text, the chosen item's text, "ticked" or "clear"
    std::optional<double> number; // a number's value, when its text is one
    int item = -1;   // the chosen item's index; -1 for none
    bool flag = false;

    bool operator==(const FieldValue &) const = default;
};

// One setting's value as the controls hold it.
FieldValue fieldValue(const ControlPanel &panel, const SettingsFileLine &line);

// Every setting's value, in the order of the settings-file lines.
QList<FieldValue> fieldValues(const ControlPanel &panel);

} // namespace korva
