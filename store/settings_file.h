#pragma once

#include "control_panel.h"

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
// before it stay applied.
void applySettingsFile(ControlPanel &panel, QByteArrayView bytes);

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

// Reads the whole file at path, then applies it as applySettingsFile does. A
// file that cannot be read raises Error naming the file and the reason, and
// no control changes.
void openSettingsFile(ControlPanel &panel, const QString &path);

} // namespace korva
