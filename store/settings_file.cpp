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
    case ControlKind::TextField: panel.setText(line.id, value); break;
    case ControlKind::Selector: panel.setItemIndex(line.id, StrToInt(value)); break;
    case ControlKind::CheckBox: panel.setChecked(line.id, StrToInt(value) != 0); break;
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
        const QStringList names = lineBreakingNames(panel.text(line.id));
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

int applySettingsFile(ControlPanel &panel, QByteArrayView bytes)
{
    bytes = withoutByteOrderMark(bytes);
    const qsizetype end = bytes.indexOf(kEndOfFile);
    if (end >= 0)
        bytes.truncate(end);

    qsizetype start = 0;
    int applied = 0;
    for (const SettingsFileLine &line : settingsFileLines()) {
        const qsizetype lineFeed = bytes.indexOf(kLineFeed, start);
        if (lineFeed < 0)
            return applied; // the end of the file; a last line without LF is not applied
        QByteArray value = bytes.sliced(start, lineFeed - start).toByteArray();
        value.removeIf([](char c) { return c == kCarriageReturn; });
        start = lineFeed + 1;
        const QString text = bytesToText(value);
        try {
            applyValue(panel, line, text);
        } catch (const Error &error) {
            throw FieldError(line.id, text, error.message());
        }
        ++applied;
    }
    return applied;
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

namespace {

QString settingsFileErrorText(SettingsFileError::Reason reason, const QString &path, SpecialFile kind,
                              const QString &systemReason, int line)
{
    using Reason = SettingsFileError::Reason;
    switch (reason) {
    case Reason::NotAFile:
        return QStringLiteral("Cannot open the settings file \"%1\": it is %2, not a settings file")
            .arg(shownPath(path), specialFileName(kind));
    case Reason::CannotOpen:
        return QStringLiteral("Cannot open the settings file \"%1\": %2").arg(shownPath(path), systemReason);
    case Reason::CannotRead:
        return QStringLiteral("Cannot read the settings file \"%1\": %2").arg(shownPath(path), systemReason);
    case Reason::TooLarge:
        return QStringLiteral("Cannot open the settings file \"%1\": it is larger than %2 KB, and a settings file is "
                              "about 2 KB")
            .arg(shownPath(path))
            .arg(SettingsFileError::kMostBytes / 1024);
    case Reason::LongLine:
        return QStringLiteral("Cannot open the settings file \"%1\": its line %2 is longer than %3 bytes")
            .arg(shownPath(path))
            .arg(line)
            .arg(SettingsFileError::kLongestLine);
    }
    return {};
}

} // namespace

SettingsFileError::SettingsFileError(Reason reason, const QString &path, const QString &systemReason, int line)
    : Error(settingsFileErrorText(reason, path, reason == Reason::NotAFile ? specialFileAt(path) : SpecialFile::None,
                                  systemReason, line))
    , m_reason(reason)
    , m_path(path)
    , m_kind(reason == Reason::NotAFile ? specialFileAt(path) : SpecialFile::None)
    , m_systemReason(systemReason)
    , m_line(line)
{
}

QByteArray readSettingsFileBytes(const QString &path)
{
    using Reason = SettingsFileError::Reason;
    if (specialFileAt(path) != SpecialFile::None)
        throw SettingsFileError(Reason::NotAFile, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SettingsFileError(Reason::CannotOpen, path, file.errorString());
    const QByteArray bytes = file.read(SettingsFileError::kMostBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw SettingsFileError(Reason::CannotRead, path, file.errorString());
    if (bytes.size() > SettingsFileError::kMostBytes)
        throw SettingsFileError(Reason::TooLarge, path);
    qsizetype start = 0;
    for (int line = 1; start < bytes.size(); ++line) {
        qsizetype end = bytes.indexOf(kLineFeed, start);
        if (end < 0)
            end = bytes.size();
        if (end - start > SettingsFileError::kLongestLine)
            throw SettingsFileError(Reason::LongLine, path, {}, line);
        start = end + 1;
    }
    return bytes;
}

int openSettingsFile(ControlPanel &panel, const QString &path)
{
    return applySettingsFile(panel, readSettingsFileBytes(path));
}

} // namespace korva
