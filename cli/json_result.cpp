/*
 * Builds the JSON objects for a module's run and its settings. moduleJson() forms the common part
 * and readJson() adds the settings to it, passing each value through typedValue(). Keys whose
 * content is empty are mostly left out, so a reader must test for them.
 */
#include "json_result.h"

#include "failure_report.h"
#include "field_values.h"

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
    // Once the run lists parts, all three lists appear, even when empty; a run without parts has
    // none of them.
    if (!result.parts.isEmpty()) {
        object.insert(QStringLiteral("written"), QJsonArray::fromStringList(result.partsThat(PartWrite::Written)));
        object.insert(QStringLiteral("writtenInPart"), QJsonArray::fromStringList(result.partsThat(PartWrite::InPart)));
        object.insert(QStringLiteral("notWritten"), QJsonArray::fromStringList(result.partsThat(PartWrite::NotWritten)));
        // The command is offered only when the run failed, something reached the module and a
        // backup exists to write back.
        if (!result.ok && result.wroteAnything() && !result.backupPath.isEmpty())
            object.insert(QStringLiteral("restore"), restoreCommand(result));
    }
    QJsonObject after;
    for (const IdentityPart part : {IdentityPart::Serial, IdentityPart::Slave, IdentityPart::Ip, IdentityPart::Mac}) {
        // An empty text means the value is not known. If SYSTEM was sent in part and not read
        // back, serial and slave are left out, while an untouched IP address is still given as
        // found.
        const QString held = result.identityAfter(part);
        if (!held.isEmpty())
            after.insert(identityName(part), held);
    }
    if (!after.isEmpty())
        object.insert(QStringLiteral("holdsAfterwards"), after);
    return object;
}

QJsonValue typedValue(const FieldValue &value)
{
    switch (value.type) {
    // A number field whose text gave no number falls back to that text, so the reader may meet a
    // string here.
    case FieldValue::Type::Number: return value.number ? QJsonValue(*value.number) : QJsonValue(value.shown);
    case FieldValue::Type::Choice:
        return QJsonObject{{QStringLiteral("item"), value.item}, {QStringLiteral("text"), value.shown}};
    case FieldValue::Type::Flag: return value.flag;
    case FieldValue::Type::Text: return value.shown;
    }
    return {};
}

QJsonObject readJson(const JobResult &result, const ValuePanel &panel)
{
    QJsonObject settings;
    for (const FieldValue &value : fieldValues(panel)) {
        // The key is the field's own, so two values with one key would leave only the later.
        settings.insert(value.key,
                        QJsonObject{{QStringLiteral("caption"), value.caption}, {QStringLiteral("value"), typedValue(value)}});
    }
    QJsonObject object = moduleJson(result);
    object.insert(QStringLiteral("settings"), settings);
    return object;
}

} // namespace korva::cli
