#pragma once

#include "control_panel.h"
#include "field_desc.h"

#include <QString>

#include <span>

namespace korva {

// The generic walk of a record or block table between the controls and the
// bytes. A row's control is its name followed by the suffix (a channel's
// number for a channel record, nothing otherwise).

// Packs one row: a setting from its control, a zero word, fixed word or
// marker as it always is; unused bytes stay as they were. A number that does
// not convert raises FieldError (an Error naming the setting, its file line
// and the text) and leaves the row's bytes as they were.
void packRow(const ControlPanel &panel, const FieldDesc &row, std::span<quint8> record, const QString &suffix = {});
// Packs the rows in table order; an Error stops the walk at its row.
void packRows(const ControlPanel &panel, std::span<const FieldDesc> rows, std::span<quint8> record,
              const QString &suffix = {});

// Shows a setting's bytes in its control, without running any handler; other
// rows show nothing.
void showRow(ControlPanel &panel, const FieldDesc &row, std::span<const quint8> record, const QString &suffix = {});
void showRows(ControlPanel &panel, std::span<const FieldDesc> rows, std::span<const quint8> record,
              const QString &suffix = {});

// The control a row names, with the suffix.
QString controlName(const FieldDesc &row, const QString &suffix = {});

} // namespace korva
