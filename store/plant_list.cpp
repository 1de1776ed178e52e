/*
 * Reads a list of modules from CSV and checks it as a whole: the caller gets all rows or, at the
 * first problem, no rows and an error that says where it is. readPlantList() loads the file and
 * passes its folder on; parsePlantList() maps the header to the kColumns table, then takes each
 * row in two passes. The first pass converts and stores the values through the column's take
 * function, the second looks for missing required values and for values two rows may not share.
 * The second pass depends on the first, because the keys are built from the filled row.
 */
#include "plant_list.h"

#include "address_text.h"
#include "conversions.h"
#include "csv_records.h"
#include "error.h"
#include "single_line_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace korva {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("korva::PlantList", text); }

// The characters of a serial number a module keeps.
constexpr qsizetype kSerialChars = 9;

// Holds references only, so it must not outlive the parsePlantList() call whose arguments it
// points to.
struct Context
{
    const QString &folder;
    const PortCheck &portCheck;
};

QString quoted(const QString &value) { return QStringLiteral("'%1'").arg(value); }

// With no check given, any port text is accepted. Otherwise the check's answer is the problem
// text, and empty means accepted.
QString takePort(PlantRow &row, const QString &value, const Context &context)
{
    row.port = value;
    return context.portCheck ? context.portCheck(value) : QString();
}

QString takeFile(PlantRow &row, const QString &value, const Context &context)
{
    // A relative path counts from the list's folder, not from the current one: "../set/a.dat" in a
    // list in /plant/lists gives /plant/set/a.dat. An absolute path keeps its place.
    row.file = QDir::cleanPath(QDir(context.folder).absoluteFilePath(QDir::fromNativeSeparators(value)));
    const QFileInfo info(row.file);
    if (info.isDir())
        return tr("%1 is a folder, not a settings file").arg(quoted(value));
    if (!info.isFile())
        return tr("%1 is not there (looked for %2)").arg(quoted(value), QDir::toNativeSeparators(row.file));
    return {};
}

QString takeSerial(PlantRow &row, const QString &value, const Context &)
{
    row.serial = value;
    if (lineBreakingCount(value) > 0)
        return tr("%1 holds %2").arg(quoted(value), lineBreakingNames(value).join(tr(" and ")));
    // A trip through Latin-1 and back changes characters that do not fit in one byte, such as a
    // Greek letter, so a difference means the value cannot be stored. After this test, characters
    // and bytes are the same count for the length limit below.
    if (QString::fromLatin1(value.toLatin1()) != value)
        return tr("%1 holds characters a module cannot keep").arg(quoted(value));
    if (value.size() > kSerialChars)
        return tr("%1 is longer than the %2 characters a module keeps").arg(quoted(value)).arg(kSerialChars);
    return {};
}

// StrToInt() raises Error on text that is no number; that is caught here and becomes a problem
// text like the others. A number out of range, such as 256, gets its own wording.
QString takeSlave(PlantRow &row, const QString &value, const Context &)
{
    try {
        const qint32 number = StrToInt(value);
        if (number < 0 || number > 255)
            return tr("%1 is not a slave number from 0 to 255").arg(quoted(value));
        row.slave = number;
        return {};
    } catch (const Error &) {
        return tr("%1 is not a slave number (a whole number from 0 to 255)").arg(quoted(value));
    }
}

QString takeIp(PlantRow &row, const QString &value, const Context &)
{
    const std::optional<QStringList> texts = parseIpText(value);
    if (!texts)
        return tr("%1 is not an IP address (A.B.C.D, each 0 to 255)").arg(quoted(value));
    row.ip = *texts;
    return {};
}

QString takeMac(PlantRow &row, const QString &value, const Context &)
{
    const std::optional<QStringList> texts = parseMacText(value);
    if (!texts)
        return tr("%1 is not a MAC address (XX:XX:XX:XX:XX:XX)").arg(quoted(value));
    row.mac = *texts;
    return {};
}

QString takeTag(PlantRow &row, const QString &value, const Context &)
{
    row.tag = value;
    if (lineBreakingCount(value) > 0)
        return tr("%1 holds %2; a tag is one line").arg(quoted(value), lineBreakingNames(value).join(tr(" and ")));
    return {};
}

// How a value is compared with the other rows' (for the columns no two rows
// may share); empty: no comparison.
QString portKey(const PlantRow &row) { return row.port; }
QString serialKey(const PlantRow &row) { return row.serial; }
// Built from the parsed parts in the row, not from the text in the list.
QString ipKey(const PlantRow &row) { return row.ip.join(QLatin1Char('.')); }
QString macKey(const PlantRow &row) { return row.mac.join(QLatin1Char(':')); }

// Describes how one column is handled. take stores a value in the row and returns a problem text,
// empty when the value is accepted; it is called with trimmed, non-empty values only.
struct Column
{
    const char *name;
    bool required;
    QString (*take)(PlantRow &row, const QString &value, const Context &context);
    QString (*key)(const PlantRow &row); // null: rows may share the value
};

// A column's place here is its number in columnOf and seen, and sets the order of names in
// messages and of the checks in the second pass. A new column needs a row here and the array size
// raised.
constexpr std::array<Column, 7> kColumns{{
    {"port", true, takePort, portKey},
    {"file", true, takeFile, nullptr},
    {"serial", false, takeSerial, serialKey},
    {"slave", false, takeSlave, nullptr},
    {"ip", false, takeIp, ipKey},
    {"mac", false, takeMac, macKey},
    {"tag", false, takeTag, nullptr},
}};

QString columnNames()
{
    QStringList names;
    for (const Column &column : kColumns)
        names << QLatin1String(column.name);
    return names.join(QLatin1String(", "));
}

// Needed although readCsvRecords() drops blank lines: a spreadsheet writes an empty row as ",,,",
// which arrives as a record with four empty fields.
bool allEmpty(const QStringList &fields)
{
    for (const QString &field : fields) {
        if (!field.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

QString PlantListError::message() const
{
    QString where = list;
    if (line > 0)
        where += tr(" line %1").arg(line);
    if (!column.isEmpty())
        where += tr(", column %1").arg(column);
    return QStringLiteral("%1: %2").arg(where, text);
}

PlantList parsePlantList(QByteArrayView bytes, const QString &listName, const QString &folder,
                         const PortCheck &portCheck)
{
    PlantList list;
    const auto refuse = [&](int line, const QString &column, const QString &text) {
        // Rows already taken are thrown away, so a caller never acts on part of a faulty list.
        list.rows.clear();
        list.error = PlantListError{listName, line, column, text};
        return list;
    };

    const CsvReading csv = readCsvRecords(bytes);
    if (!csv.problem.isEmpty())
        return refuse(csv.problemLine, {}, csv.problem);
    if (csv.records.isEmpty())
        return refuse(0, {}, tr("the list is empty; its first line names the columns: %1").arg(columnNames()));

    // The header: which column each field is under (-1: a field with no name).
    const CsvRecord &header = csv.records.first();
    // Runs parallel to the header's fields: "file,,Port" gives 1, -1, 0, since names are trimmed
    // and compared in lower case.
    QList<int> columnOf;
    for (const QString &field : header.fields) {
        const QString name = field.trimmed().toLower();
        int found = -1;
        for (std::size_t k = 0; k < kColumns.size(); ++k) {
            if (name == QLatin1String(kColumns[k].name))
                found = int(k);
        }
        // A misspelt name is refused rather than skipped; otherwise its whole column would be
        // dropped unnoticed. A nameless field passes as long as the rows have nothing under it.
        if (found < 0 && !name.isEmpty()) {
            return refuse(header.line, {},
                          tr("unknown column %1; the columns are %2").arg(quoted(field.trimmed()), columnNames()));
        }
        // The test for found >= 0 lets several nameless fields stand side by side.
        if (found >= 0 && columnOf.contains(found)) {
            return refuse(header.line, {},
                          tr("the column %1 is named twice").arg(QLatin1String(kColumns[std::size_t(found)].name)));
        }
        columnOf << found;
    }
    for (std::size_t k = 0; k < kColumns.size(); ++k) {
        if (kColumns[k].required && !columnOf.contains(int(k))) {
            return refuse(header.line, {}, tr("there is no column %1 (the header names the columns)")
                                               .arg(QLatin1String(kColumns[k].name)));
        }
    }

    const Context context{folder, portCheck};
    // One table per column, so the same text under two different columns is no clash.
    std::array<QHash<QString, int>, kColumns.size()> seen; // key -> the line that has it
    for (qsizetype r = 1; r < csv.records.size(); ++r) {
        const CsvRecord &record = csv.records.at(r);
        if (allEmpty(record.fields))
            continue; // a spreadsheet's empty row
        PlantRow row;
        row.line = record.line;
        for (qsizetype f = 0; f < record.fields.size(); ++f) {
            const QString value = record.fields.at(f).trimmed();
            // A record may be longer than the header; its extra fields are treated like nameless
            // ones, allowed only when empty.
            const int column = f < columnOf.size() ? columnOf.at(f) : -1;
            if (column < 0) {
                if (!value.isEmpty()) {
                    return refuse(record.line, {}, tr("%1 is in field %2, which has no column name in the header")
                                                       .arg(quoted(value))
                                                       .arg(f + 1));
                }
                continue;
            }
            const Column &desc = kColumns[std::size_t(column)];
            // The row keeps its default for this value. Whether it may be missing is decided in
            // the second pass, which also covers records too short to have the field.
            if (value.isEmpty())
                continue;
            if (const QString problem = desc.take(row, value, context); !problem.isEmpty())
                return refuse(record.line, QLatin1String(desc.name), problem);
        }
        // Goes by the table rather than by the record's fields, so that a required column is
        // checked even when the record ends before it.
        for (std::size_t k = 0; k < kColumns.size(); ++k) {
            const Column &desc = kColumns[k];
            const qsizetype at = columnOf.indexOf(int(k));
            const bool given = at >= 0 && at < record.fields.size() && !record.fields.at(at).trimmed().isEmpty();
            if (desc.required && !given) {
                return refuse(record.line, QLatin1String(desc.name),
                              tr("every module needs a %1").arg(QLatin1String(desc.name)));
            }
            // Values left out are not compared, so many rows may come without a serial number, for
            // instance.
            if (!desc.key || !given)
                continue;
            const QString key = desc.key(row);
            // The stored line is that of the earlier row, so the message names both: the error
            // carries this record's line and the text the other one.
            if (const auto first = seen[k].constFind(key); first != seen[k].constEnd()) {
                return refuse(record.line, QLatin1String(desc.name),
                              tr("%1 is also on line %2")
                                  .arg(quoted(record.fields.at(at).trimmed()))
                                  .arg(first.value()));
            }
            seen[k].insert(key, record.line);
        }
        list.rows.append(row);
    }
    if (list.rows.isEmpty())
        return refuse(0, {}, tr("no modules are listed under the header"));
    return list;
}

PlantList readPlantList(const QString &path, const PortCheck &portCheck)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PlantList list;
        list.error = PlantListError{name, 0, {}, tr("cannot read it: %1").arg(file.errorString())};
        return list;
    }
    // The folder is made absolute here, so settings files named in the list are found whatever
    // form the list's own path had. Only the bare file name goes into messages.
    return parsePlantList(file.readAll(), name, QFileInfo(path).absolutePath(), portCheck);
}

} // namespace korva
