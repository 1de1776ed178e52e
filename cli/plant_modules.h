#pragma once

#include "kept_identity.h"
#include "module_job.h"

#include "plant_list.h"
#include "settings_compare.h"
#include "value_panel.h"

#include <QList>
#include <QString>

namespace korva::cli {

// One module of a plant list with the settings its row's file holds.
struct PlantModule {
    PlantRow row;
    ValuePanel file;
};

// The plant list at path with every row's settings file read, before any
// port opens. Raises Error naming the list's line and column (a row that does
// not parse, a port that cannot be one, two rows on one device), or the row's
// line and the settings file's line and setting (a value that does not
// convert). verb names the verb in messages ("plan LIST").
QList<PlantModule> loadPlantModules(const QString &path, const QString &verb);

// The identity parts a row leaves to the module (its empty fields).
KeptIdentity keptByRow(const PlantRow &row);

// What the module is to hold: the row's file, with the row's serial number,
// slave number, IP and MAC address where it names them and the module's own
// as found where it does not.
ValuePanel plantTarget(const PlantModule &module, const ValuePanel &asFound);

// The settings whose value differs between the module as found and the
// target, as the window's Compare counts them (a number as the module stores
// it).
QList<SettingDifference> plantDifferences(const ValuePanel &asFound, const ValuePanel &target);

// The sections and blocks that hold at least one of the differences.
PackSelection partsHolding(const QList<SettingDifference> &differences);
// Their names, in the order they are written: "CH1" ... "SYSTEM", "network", "MAC".
QStringList partNames(const PackSelection &parts);

// The run that gives the module its row: read as found, write only the parts
// that differ (the network block only for a row that names an IP address, the
// MAC block only for one that names a MAC address), back up first, verify.
JobPlan applyPlan(const PlantModule &module, const QString &backupFolder);

// The values among what the modules are to be given that a module takes but a
// user rarely means (see unusualValues), each once: a file's named by the file
// and its line, a row's identity by the list (listName) and the row's line.
QStringList plantUnusualValues(const QList<PlantModule> &modules, const QString &listName);
// Those of one module.
QStringList moduleUnusualValues(const PlantModule &module, const QString &listName);

// "module3 (Pump 3 DE)", or the port alone for a row without a tag.
QString moduleName(const PlantRow &row);

} // namespace korva::cli
