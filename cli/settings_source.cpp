#include "settings_source.h"

#include "preflight.h"

#include "error.h"
#include "field_error.h"
#include "packing.h"
#include "settings_file.h"
#include "settings_compare.h"
#include "settings_file_layout.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace korva::cli {

namespace {

const QHash<QString, int> &lineOfControl()
{
    static const QHash<QString, int> lines = [] {
        QHash<QString, int> map;
        int n = 0;
        for (const SettingsFileLine &line : settingsFileLines())
            map.insert(line.control, ++n);
        return map;
    }();
    return lines;
}

// The complete lines of a settings file as the reader counts them: the file
// ends at a byte 0x1A, a line ends at its LF.
int completeLines(QByteArray bytes)
{
    const qsizetype end = bytes.indexOf('\x1A');
    if (end >= 0)
        bytes.truncate(end);
    return int(bytes.count('\n'));
}

// A settings file's bytes, read with bounds: a real one is 1 to 2 KB of short
// lines, so anything far past that (a device that never ends, a large binary
// file) is refused before it is read whole, and what is not a regular file is
// not opened at all (a pipe without a writer would never answer).
constexpr qint64 kMostFileBytes = 64 * 1024;
constexpr qsizetype kLongestLine = 256;

QByteArray settingsFileContent(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (const QString kind = specialFileKind(path); !kind.isEmpty())
        throw Error(QStringLiteral("%1 is %2, not a settings file").arg(shown, kind));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    const QByteArray bytes = file.read(kMostFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("%1: %2").arg(shown, file.errorString()));
    if (bytes.size() > kMostFileBytes) {
        throw Error(QStringLiteral("%1 is not a settings file: it is larger than %2 KB, and a settings file "
                                   "is about 2 KB")
                        .arg(shown)
                        .arg(kMostFileBytes / 1024));
    }
    qsizetype start = 0;
    for (int line = 1; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        if (end - start > kLongestLine) {
            throw Error(QStringLiteral("%1 is not a settings file: its line %2 is longer than %3 bytes")
                            .arg(shown)
                            .arg(line)
                            .arg(kLongestLine));
        }
        start = end + 1;
    }
    return bytes;
}

} // namespace

int settingLine(const QString &control) { return lineOfControl().value(control, 0); }

QString settingCaption(const QString &control)
{
    const int line = settingLine(control);
    return line > 0 ? settingsFileLines()[std::size_t(line - 1)].caption : control;
}

ValuePanel readSettingsFile(const QString &path)
{
    const QByteArray bytes = settingsFileContent(path);
    const int complete = completeLines(bytes);
    ValuePanel panel;
    try {
        applySettingsFile(panel, bytes);
    } catch (const FieldError &error) {
        throw Error(QStringLiteral("%1 line %2, %3: %4")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(error.line())
                        .arg(error.caption(), error.message()));
    }
    if (complete < int(kSettingsFileLineCount)) {
        throw Error(QStringLiteral("%1 is not a settings file: it ends after line %2, and a settings file has %3 lines")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(complete)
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
    ValuePanel panel = source;
    panel.setEnabled(QString::fromLatin1(kSerialNumberField.control), true);
    PackedSettings packed;
    packed.image = image;
    packed.network = network;
    packed.mac = mac;
    try {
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
