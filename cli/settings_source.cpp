/*
 * Brings settings into a ValuePanel, from a file or from a module's bytes, and packs a panel back
 * into the records and blocks a module takes. Packing starts from a panel in either case, so
 * values of both origins are converted by the same code on their way out. SettingsFileError and
 * FieldError are caught here and raised again as Error, with text that names the file or source.
 */
#include "settings_source.h"

#include "error.h"
#include "field_error.h"
#include "packing.h"
#include "settings_file.h"
#include "settings_compare.h"
#include "settings_file_layout.h"

#include <QDir>

namespace korva::cli {

namespace {

// A settings file the command line does not read, in its own words: each
// names the file first.
QString refusalText(const SettingsFileError &error)
{
    using Reason = SettingsFileError::Reason;
    const QString shown = QDir::toNativeSeparators(error.path());
    switch (error.reason()) {
    case Reason::NotAFile: return QStringLiteral("%1 is %2, not a settings file").arg(shown, specialFileName(error.kind()));
    case Reason::CannotOpen:
    case Reason::CannotRead: return QStringLiteral("%1: %2").arg(shown, error.systemReason());
    case Reason::TooLarge:
        return QStringLiteral("%1 is not a settings file: it is larger than %2 KB, and a settings file is about 2 KB")
            .arg(shown)
            .arg(SettingsFileError::kMostBytes / 1024);
    case Reason::LongLine:
        return QStringLiteral("%1 is not a settings file: its line %2 is longer than %3 bytes")
            .arg(shown)
            .arg(error.line())
            .arg(SettingsFileError::kLongestLine);
    }
    // Reached only for a reason without a case above; the error's own text then stands.
    return error.message();
}

} // namespace

ValuePanel readSettingsFile(const QString &path)
{
    ValuePanel panel;
    int applied = 0;
    try {
        // A file that stops early can come back without an exception, so the returned count is
        // kept and checked below.
        applied = openSettingsFile(panel, path);
    } catch (const SettingsFileError &error) {
        throw Error(refusalText(error));
    } catch (const FieldError &error) {
        throw Error(QStringLiteral("%1 line %2, %3: %4")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(error.line())
                        .arg(error.caption(), error.message()));
    }
    // A file cut off after 60 lines gives applied 60, below 125, and is refused rather than
    // returned as a partly filled panel.
    if (applied < int(kSettingsFileLineCount)) {
        throw Error(QStringLiteral("%1 is not a settings file: it ends after line %2, and a settings file has %3 lines")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(applied)
                        .arg(kSettingsFileLineCount));
    }
    return panel;
}

ValuePanel panelOfModule(const SettingsImage &image, const NetworkBlock &network, const MacBlock &mac)
{
    ValuePanel panel;
    showModuleSettings(panel, image, network, mac);
    return panel;
}

PackedSettings packSettings(const ValuePanel &source, const SettingsImage &image, const NetworkBlock &network,
                            const MacBlock &mac, const QString &sourceName, const PackSelection &selection)
{
    // A copy, because the serial number is enabled next and the caller's panel must stay as it is.
    ValuePanel panel = source;
    panel.setEnabled(kSerialNumberId, true);
    PackedSettings packed;
    // The module's bytes go in before anything is packed; copied afterwards, they would wipe out
    // the packed values.
    packed.image = image;
    packed.network = network;
    packed.mac = mac;
    try {
        // The first value that does not convert ends the packing: packed is dropped with the
        // exception, so a caller gets a full result or none.
        for (const SectionDesc &desc : kSectionTable) {
            if (selection.sections.contains(desc.section))
                packSection(panel, desc.section, sectionIn(packed.image, desc.section));
        }
        if (selection.network)
            fillNetworkBlock(panel, packed.network);
        if (selection.mac)
            fillMacBlock(panel, packed.mac);
    } catch (const FieldError &error) {
        throw Error(QStringLiteral("%1 line %2, %3: %4")
                        .arg(sourceName)
                        .arg(error.line())
                        .arg(error.caption(), error.message()));
    }
    return packed;
}

} // namespace korva::cli
