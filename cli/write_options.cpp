/*
 * Holds what the writing verbs share: the early check of a settings file, the reading of --only's
 * list and the help text on verification. None of it talks to a module, so bad input is found
 * before a port is opened.
 */
#include "write_options.h"

#include <QDir>

namespace korva::cli {

ValuePanel checkedSettingsFile(const QString &path, const PackSelection &selection)
{
    ValuePanel panel = readSettingsFile(path);
    // The packed result is dropped: the call is made for the Error it raises, and the panel goes
    // back as it was read.
    packSettings(panel, SettingsImage{}, NetworkBlock{}, MacBlock{}, QDir::toNativeSeparators(path), selection);
    return panel;
}

bool parseSections(const QString &list, SectionSet &sections, QString &error)
{
    // Emptied first, so the caller's default does not survive. After a failure the set holds the
    // names accepted before the bad one.
    sections = {};
    // "none" counts only as the whole list; in "ch1,none" it is looked up as a section and
    // refused.
    if (list.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Case and blanks do not matter: "CH1, aux" selects ch1 and aux.
        const QString name = item.trimmed().toLower();
        const auto found = std::find_if(kSectionTable.begin(), kSectionTable.end(),
                                        [&name](const SectionDesc &desc) { return name == QLatin1String(desc.key); });
        if (found == kSectionTable.end()) {
            error = QStringLiteral("--only: there is no section '%1' (ch1, ch2, ch3, ch4, aux, system, or none)").arg(item);
            return false;
        }
        sections.insert(found->section);
    }
    return true;
}

QString verificationHelp()
{
    return QStringLiteral(
        "After writing, what was written is read back (the settings after a section, the network and MAC\n"
        "blocks when they were written) and every setting written is compared with what was sent, byte\n"
        "for byte. The module is not known to rewrite any setting; the bytes that belong to no setting\n"
        "(reserved bytes, record markers) are the module's own and are not compared. A serial\n"
        "number, slave number, IP or MAC address the module keeps is sent back byte for byte as it was\n"
        "read. An answer to the first read that lacks the record markers every module's settings hold\n"
        "is not taken for the module's settings: nothing is written then.\n"
        "Before anything is written, the module's settings as found are saved as a settings file named\n"
        "by its serial number and the time in the backup folder; a backup that cannot be saved stops\n"
        "the write.");
}

} // namespace korva::cli
