#pragma once

#include "settings_source.h"
#include "value_panel.h"

#include <QString>
#include <QList>
#include <QStringList>

namespace korva::cli {

// Values a module takes but a user rarely means, among the settings a write
// packs (selection), leaving out the settings in skipped (kept from the
// module): a text longer than the 9 characters a module keeps, a number that
// wraps in its byte (300 is sent as 44), slave number 0 (the Modbus broadcast
// address), a selector with no item of its list, IP address 0.0.0.0 or
// 255.255.255.255, a broadcast, multicast or all-zero MAC address. One line
// each, naming the setting as the window shows it ("CH4 Point Name"), after
// source and the file's line when source names a file. The values are sent
// all the same, as the window would send them.
QStringList unusualValues(const ValuePanel &panel, const PackSelection &selection, const QString &source = {},
                          const QList<FieldId> &skipped = {});

} // namespace korva::cli
