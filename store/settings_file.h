#pragma once

#include "control_panel.h"
#include "error.h"
#include "special_file.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korva {

// The settings file (".dat"): the values of every setting control, one per
// line in the order of settingsFileLines(), each line ended by CR LF, with no
// header. Texts are written byte for byte as Latin-1, item indexes as signed
// decimals (-1 when no item is selected), check boxes as 1 or 0.

// The bytes of a settings file holding the controls' current values. A text
// holding a line feed, a carriage return or byte 0x1A has no line of its own
// to go to: Error is raised naming every such control and what it holds
// by the setting's caption ("CH2 Point Name holds a line feed").
QByteArray settingsFileBytes(const ControlPanel &panel);

// Applies a settings file's bytes to the controls, line by line as read: a
// text becomes the edit's text, an item index line is converted with StrToInt
// and set as the selector's item index (an index outside the list leaves no
// item selected), a check line is converted with StrToInt and ticks the box
// when it is not 0. No change handler runs, so the unit presets are not
// applied and the lock of the scale edits stays as it was.
//
// A UTF-8 byte-order mark before the first line (an editor's, never a
// setting's) is skipped. Every CR byte is dropped, a line ends at its LF and may be of any length,
// and a byte 0x1A ends the file. A file that ends early applies its complete
// lines only (a last line without LF is not applied); lines after the last
// control are ignored. A line that does not convert raises FieldError with
// the conversion's message, naming the setting and its line; the lines
// before it stay applied. Returns how many lines were applied
// (kSettingsFileLineCount for a whole file).
int applySettingsFile(ControlPanel &panel, QByteArrayView bytes);

// bytes without the UTF-8 byte-order mark an editor may have put first.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes);

// Writes the settings file at path, replacing the file only once the whole
// content is written: on any failure the file that was there stays as it was
// and Error is raised naming the file and the reason. A text that cannot be
// written as one line (see settingsFileBytes) fails the save before the file
// is touched. A writable file in a folder that is not writable is rewritten
// in place, with every write checked; a failure there may leave it
// incomplete, and the message says so.
void saveSettingsFile(const ControlPanel &panel, const QString &path);

// A file that was not read as a settings file, and why. Its message names
// the file and the reason; callers with words of their own take the parts.
class SettingsFileError : public Error
{
public:
    enum class Reason {
        NotAFile,   // a folder, a pipe, a device: kind() says which
        CannotOpen, // systemReason() says why
        CannotRead, // systemReason() says why
        TooLarge,   // more than kMostBytes
        LongLine,   // line() is longer than kLongestLine bytes
    };
    // A real settings file is 1 to 2 KB of short lines.
    static constexpr qint64 kMostBytes = 64 * 1024;
    static constexpr qsizetype kLongestLine = 256;

    SettingsFileError(Reason reason, const QString &path, const QString &systemReason = {}, int line = 0);

    Reason reason() const noexcept { return m_reason; }
    const QString &path() const noexcept { return m_path; }
    SpecialFile kind() const noexcept { return m_kind; }
    const QString &systemReason() const noexcept { return m_systemReason; }
    int line() const noexcept { return m_line; }

private:
    Reason m_reason;
    QString m_path;
    SpecialFile m_kind = SpecialFile::None;
    QString m_systemReason;
    int m_line = 0;
};

// The bytes of the settings file at path, read with bounds: what is not a
// regular file is not opened at all, and a file far larger than a settings
// file, or with a line far longer than any of its lines, is refused before
// it is read whole. Raises SettingsFileError.
QByteArray readSettingsFileBytes(const QString &path);

// Reads the file at path (readSettingsFileBytes), then applies it as
// applySettingsFile does and returns how many lines were applied. A file that
// cannot be read raises SettingsFileError, and no control changes.
int openSettingsFile(ControlPanel &panel, const QString &path);

} // namespace korva
