#pragma once

#include "settings_source.h"

#include <QString>

namespace korva::cli {

// The settings file a write or clone sends: read, and packed once on empty
// records to find any value that does not convert before a port is opened.
// Raises Error naming the file's line, the setting and the text.
ValuePanel checkedSettingsFile(const QString &path, const PackSelection &selection);

// --only's list ("ch1,ch2,ch3,ch4,aux,system", or "none") as the sections
// chosen; false with the reason in error for an unknown name.
bool parseSections(const QString &list, SectionSet &sections, QString &error);

// What the help of the writing verbs says about read-back verification.
QString verificationHelp();

} // namespace korva::cli
