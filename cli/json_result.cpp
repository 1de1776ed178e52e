#include "json_result.h"

#include "failure_report.h"
#include "settings_file_layout.h"

namespace korva::cli {

QJsonObject moduleJson(const JobResult &result)
{
    QJsonObject object{
        {QStringLiteral("port"), result.port},
        {QStringLiteral("serial"), result.serial},
        {QStringLiteral("result"), result.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
        {QStringLiteral("seconds"), double(result.elapsedMs) / 1000.0},
    };
    if (!result.error.isEmpty())
        object.insert(QStringLiteral("error"), result.error);
    if (!result.backupPath.isEmpty())
        object.insert(QStringLiteral("backup"), result.backupPath);
    if (!result.differences.isEmpty())
        object.insert(QStringLiteral("differences"), QJsonArray::fromStringList(result.differences));
    if (!result.parts.isEmpty()) {
        object.insert(QStringLiteral("written"), QJsonArray::fromStringList(result.partsThat(PartWrite::Written)));
        object.insert(QStringLiteral("writtenInPart"), QJsonArray::fromStringList(result.partsThat(PartWrite::InPart)));
        object.insert(QStringLiteral("notWritten"), QJsonArray::fromStringList(result.partsThat(PartWrite::NotWritten)));
        if (!result.ok && result.wroteAnything() && !result.backupPath.isEmpty())
            object.insert(QStringLiteral("restore"), restoreCommand(result));
    }
    QJsonObject after;
    for (const IdentityPart part : {IdentityPart::Serial, IdentityPart::Slave, IdentityPart::Ip, IdentityPart::Mac}) {
        const QString held = result.identityAfter(part);
        if (!held.isEmpty())
            after.insert(identityName(part), held);
    }
    if (!after.isEmpty())
        object.insert(QStringLiteral("holdsAfterwards"), after);
    return object;
}

QJsonObject readJson(const JobResult &result, const ValuePanel &panel)
{
    QJsonArray settings;
    int number = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        ++number;
        QString value;
        switch (line.form) {
        case ControlKind::TextField: value = panel.text(line.control); break;
        case ControlKind::Selector: value = QString::number(panel.itemIndex(line.control)); break;
        case ControlKind::CheckBox: value = panel.isChecked(line.control) ? QStringLiteral("1") : QStringLiteral("0"); break;
        }
        QJsonObject setting{{QStringLiteral("line"), number},
                            {QStringLiteral("control"), line.control},
                            {QStringLiteral("caption"), line.caption},
                            {QStringLiteral("value"), value}};
        if (line.form == ControlKind::Selector)
            setting.insert(QStringLiteral("shown"), panel.text(line.control));
        settings.append(setting);
    }
    QJsonObject object = moduleJson(result);
    object.insert(QStringLiteral("settings"), settings);
    return object;
}

} // namespace korva::cli
