#pragma once

#include "record_compare.h"
#include "records.h"
#include "setting_place.h"
#include "settings_compare.h"

#include <QByteArray>
#include <QList>

#include <map>

// " 2 settings differ from the module ", then one line for each of them
// (at most kListedDifferences, then how many more):
// "AUX Temperature Alert: sent 86.5, module 100.0".
inline constexpr qsizetype kListedDifferences = 12;
QString verifyMessage(const QList<korva::SettingDifference> &unheld);

// The settings a load of the settings image, the network block or the MAC
// block shows its values in.
QList<korva::FieldId> fieldsShownBy(korva::ModulePart part);
