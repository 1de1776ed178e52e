#include "verify_message.h"

#include "packing.h"
#include "settings_file_layout.h"
#include "value_panel.h"

#include <QStringList>

#include <algorithm>

using namespace korva;

QList<SettingDifference> unheldSettings(const std::map<Section, QByteArray> &sent, const SettingsImage &readBack)
{
    // The image as it was sent: the read-back with the sent sections in it.
    SettingsImage sentImage = readBack;
    QStringList differing;
    for (const auto &[section, bytes] : sent) {
        const std::span<const quint8> held = sectionIn(readBack, section);
        const std::span<const quint8> out{reinterpret_cast<const quint8 *>(bytes.constData()), std::size_t(bytes.size())};
        differing += differingControls(section, out, held);
        std::copy(out.begin(), out.end(), sentImage.begin() + (held.data() - readBack.data()));
    }
    ValuePanel sentValues;
    ValuePanel moduleValues;
    showImage(sentValues, sentImage);
    showImage(moduleValues, readBack);
    QList<SettingDifference> unheld;
    int number = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        ++number;
        if (differing.contains(line.control))
            unheld.append({number, line.control, placeOf(line), QString::fromUtf8(line.row->caption),
                           shownValue(sentValues, line), shownValue(moduleValues, line), line.key});
    }
    return unheld;
}

QString verifyMessage(const QList<SettingDifference> &unheld)
{
    QStringList lines{differenceMessage(unheld.size())};
    for (qsizetype k = 0; k < std::min(unheld.size(), kListedDifferences); ++k)
        lines << describeDifference(unheld.at(k), QStringLiteral("sent"), QStringLiteral("module"));
    if (unheld.size() > kListedDifferences)
        lines << QStringLiteral("and %1 more, marked in the window").arg(unheld.size() - kListedDifferences);
    return lines.join(QLatin1Char('\n'));
}

QStringList controlsShownBy(LoadedPart part)
{
    QStringList controls;
    for (const SettingsFileLine &line : settingsFileLines()) {
        const QString place = placeOf(line);
        const LoadedPart of = place == QLatin1String("Net Config")    ? LoadedPart::Network
                              : place == QLatin1String("MAC Address") ? LoadedPart::Mac
                                                                      : LoadedPart::Image;
        if (of == part)
            controls << line.control;
    }
    return controls;
}
