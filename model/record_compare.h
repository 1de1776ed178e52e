#pragma once

#include "field_id.h"
#include "records.h"
#include "sections.h"

#include <QList>

#include <array>
#include <span>

namespace korva {

// The settings of a section whose value the module does not hold as it was
// sent: for each field of the section, the bytes sent are compared with the
// bytes read back. A text counts up to its terminating zero (what follows it
// is not part of the text); every other field counts all of its bytes.
// Reserved bytes, the zero word and the marker belong to no setting and are
// not compared. sent and held must both be of the section's size; otherwise
// Error is raised.
QList<FieldId> differingFields(Section section, std::span<const quint8> sent, std::span<const quint8> held);

} // namespace korva
