#pragma once

#include "error.h"
#include "settings_file_layout.h"

#include <QString>

// The setting a field key names ("ch3.danger1"); raises korva::Error for a
// key no setting has, so that a mistyped key fails its test.
inline korva::FieldId setting(const QString &key)
{
    for (const korva::SettingsFileLine &line : korva::settingsFileLines()) {
        if (line.key == key)
            return line.id;
    }
    throw korva::Error(QStringLiteral("No setting has the key %1").arg(key));
}
