#pragma once

#include "control_panel.h"
#include "field_desc.h"

#include <span>

namespace korva {

// The generic walk of a record or block table between the controls and the
// bytes. A row's setting is found in the field table: for a channel record,
// in the channel given (1..4); 0 for any other table.

// Packs one row: a setting from its control, a zero word, fixed word or
// marker as it always is; unused bytes stay as they were. A number that does
// not convert raises FieldError (an Error naming the setting, its file line
// and the text) and leaves the row's bytes as they were.
void packRow(const ControlPanel &panel, const FieldDesc &row, std::span<quint8> record, int channel = 0);
// Packs the rows in table order; an Error stops the walk at its row.
void packRows(const ControlPanel &panel, std::span<const FieldDesc> rows, std::span<quint8> record, int channel = 0);

// Shows a setting's bytes in its control, without running any handler; other
// rows show nothing.
void showRow(ControlPanel &panel, const FieldDesc &row, std::span<const quint8> record, int channel = 0);
void showRows(ControlPanel &panel, std::span<const FieldDesc> rows, std::span<const quint8> record, int channel = 0);

// One setting alone, its bytes at the start of `bytes`: packed from its
// control (raising as packRow does), or shown in it.
void packField(const ControlPanel &panel, FieldId field, std::span<quint8> bytes);
void showField(ControlPanel &panel, FieldId field, std::span<const quint8> bytes);

} // namespace korva
