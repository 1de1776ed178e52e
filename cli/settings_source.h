#pragma once

#include "network_fields.h"
#include "records.h"
#include "sections.h"
#include "value_panel.h"

#include <QByteArray>
#include <QString>

#include <array>

namespace korva::cli {

// The settings as the window's controls would hold them: from a settings file,
// or from what a module answered to its loads.

// A settings file's 125 lines applied to a fresh panel, read as the window
// opens one (openSettingsFile, with its bounds). Raises Error in the command
// line's words: naming the file, the line, the setting and the text when a
// line does not convert, and saying it is not a settings file when it holds
// fewer than 125 complete lines or the reader refuses it.
ValuePanel readSettingsFile(const QString &path);

// The panel as the window shows it after a load-all and the network and MAC
// reads; saving it gives the file the window's "Save" would write.
ValuePanel panelOfModule(const SettingsImage &image, const NetworkBlock &network, const MacBlock &mac);

// The records and blocks a panel packs into, on top of the bytes a module
// already holds (bytes that belong to no setting keep the module's own).
struct PackedSettings {
    SettingsImage image{}; // the sections' records, each at its place
    NetworkBlock network{};
    MacBlock mac{};
};

// Which sections and blocks are packed: channels 1..4, AUX, SYSTEM; network; MAC.
struct PackSelection {
    SectionSet sections = SectionSet::all();
    bool network = true;
    bool mac = true;
};

// Packs the selected sections and blocks; the others keep the module's bytes.
// The serial number is always packed, as after a click on "SN:". A value that
// does not convert raises Error naming the source (the file's name), the line,
// the setting and its text.
PackedSettings packSettings(const ValuePanel &panel, const SettingsImage &image, const NetworkBlock &network,
                            const MacBlock &mac, const QString &source, const PackSelection &selection = {});

} // namespace korva::cli
