#include "settings_file.h"

#include "conversions.h"
#include "error.h"
#include "field_error.h"
#include "field_values.h"
#include "settings_file_layout.h"
#include "single_line_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace korva {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFile = '\x1A';
// What an editor that saves UTF-8 may put before the first line.
constexpr QByteArrayView kUtf8ByteOrderMark("\xEF\xBB\xBF");

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

void applyValue(ControlPanel &panel, const SettingsFileLine &line, const QString &value)
{
    switch (line.form) {
    case ControlKind::TextField: panel.setText(line.control, value); break;
    case ControlKind::Selector: panel.setItemIndex(line.control, StrToInt(value)); break;
    case ControlKind::CheckBox: panel.setChecked(line.control, StrToInt(value) != 0); break;
    }
}

bool writableFileInReadOnlyFolder(const QString &path)
{
    const QFileInfo file(path);
    return file.isFile() && file.isWritable() && !QFileInfo(file.absolutePath()).isWritable();
}

// Every text that cannot be written as one line, as "CH2 Point Name holds a
// line feed"; empty when all can.
QStringList textsThatBreakTheirLine(const ControlPanel &panel)
{
    QStringList found;
    for (const SettingsFileLine &line : settingsFileLines()) {
        if (line.form != ControlKind::TextField)
            continue;
        const QStringList names = lineBreakingNames(panel.text(line.control));
        if (!names.isEmpty())
            found += QStringLiteral("%1 holds %2").arg(line.caption, names.join(QStringLiteral(" and ")));
    }
    return found;
}

} // namespace

QByteArrayView withoutByteOrderMark(QByteArrayView bytes)
{
    return bytes.startsWith(kUtf8ByteOrderMark) ? bytes.sliced(kUtf8ByteOrderMark.size()) : bytes;
}

QByteArray settingsFileBytes(const ControlPanel &panel)
{
    if (const QStringList found = textsThatBreakTheirLine(panel); !found.isEmpty()) {
        throw Error(QStringLiteral("%1. A setting's text must be one line")
                        .arg(found.join(QStringLiteral("; "))));
    }
    QByteArray bytes;
    for (const SettingsFileLine &line : settingsFileLines()) {
        const FieldValue value = fieldValue(panel, line);
        switch (value.type) {
        case FieldValue::Type::Choice: bytes += QByteArray::number(value.item); break;
        case FieldValue::Type::Flag: bytes += value.flag ? '1' : '0'; break;
        case FieldValue::Type::Number:
        case FieldValue::Type::Text: bytes += textToBytes(value.shown); break;
        }
        bytes += "\r\n";
    }
    // A file that begins with the mark's bytes opens without them: a first
    // text that begins with them goes behind a mark of its own.
    if (bytes.startsWith(kUtf8ByteOrderMark))
        bytes.prepend(kUtf8ByteOrderMark);
    return bytes;
}

void applySettingsFile(ControlPanel &panel, QByteArrayView bytes)
{
    bytes = withoutByteOrderMark(bytes);
    const qsizetype end = bytes.indexOf(kEndOfFile);
    if (end >= 0)
        bytes.truncate(end);

    qsizetype start = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        const qsizetype lineFeed = bytes.indexOf(kLineFeed, start);
        if (lineFeed < 0)
            return; // the end of the file; a last line without LF is not applied
        QByteArray value = bytes.sliced(start, lineFeed - start).toByteArray();
        value.removeIf([](char c) { return c == kCarriageReturn; });
        start = lineFeed + 1;
        const QString text = bytesToText(value);
        try {
            applyValue(panel, line, text);
        } catch (const Error &error) {
            throw FieldError(line, text, error.message());
        }
    }
}

void saveSettingsFile(const ControlPanel &panel, const QString &path)
{
    QByteArray bytes;
    try {
        bytes = settingsFileBytes(panel);
    } catch (const Error &error) {
        throw Error(QStringLiteral("Cannot save the settings file \"%1\": %2; nothing was written.")
                        .arg(shownPath(path), error.message()));
    }
    // The content goes to a temporary file that replaces the file at path
    // only on commit. It is written unbuffered and every write is checked:
    // commit() alone does not report a failed flush of buffered data and
    // would put a truncated file in place.
    QSaveFile file(path);
    // A file the user may write in a folder the user may not (a shared
    // folder): no temporary file can go beside it, so the file itself is
    // rewritten. Only then; such a write is not atomic, and a failure part-way
    // leaves the file incomplete.
    const bool inPlace = writableFileInReadOnlyFolder(path);
    file.setDirectWriteFallback(inPlace);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw Error(QStringLiteral("Cannot create the settings file \"%1\": %2")
                        .arg(shownPath(path), file.errorString()));
    }
    const auto writeFailed = [&] {
        // Not committed: the temporary file goes, whatever was at path stays.
        // Written in place, the file holds whatever got through.
        return Error(QStringLiteral("Cannot write the settings file \"%1\": %2. %3")
                         .arg(shownPath(path), file.errorString(),
                              inPlace ? QStringLiteral("Its folder is not writable, so the file was written in place "
                                                       "and may now be incomplete.")
                                      : QStringLiteral("The file was left as it was.")));
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            throw writeFailed();
        done += written;
    }
    if (!file.commit())
        throw writeFailed();
}

void openSettingsFile(ControlPanel &panel, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot open the settings file \"%1\": %2")
                        .arg(shownPath(path), file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw Error(QStringLiteral("Cannot read the settings file \"%1\": %2")
                        .arg(shownPath(path), file.errorString()));
    }
    file.close();
    applySettingsFile(panel, bytes);
}

} // namespace korva
