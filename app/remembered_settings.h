#pragma once

#include "line_settings.h"

#include <QString>

class QSettings;

// What the tool remembers between runs, in the user's QSettings
// (~/.config/korva410/korva410.conf): the port and line settings last chosen
// in "Setup", and the folder last used by the Save and Open dialogs. Keys that
// are missing or hold a value the line cannot take leave the defaults as they
// are, so a first run starts on /dev/ttyS0 (COM1) at 115200 8N1.
namespace korva {

LineSettings loadLineSettings(const QSettings &settings, LineSettings defaults = {});
void saveLineSettings(QSettings &settings, const LineSettings &line);

QString lastFolder(const QSettings &settings);
// Remembers the folder that holds filePath.
void rememberFolderOf(QSettings &settings, const QString &filePath);

} // namespace korva
