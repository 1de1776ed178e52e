#pragma once

#include "field_id.h"

#include <QList>

namespace korva {

// The selectors the window sets to their first item when it starts: every
// setting selector, channel columns first, in settings-file order.
const QList<FieldId> &startupSelectors();

} // namespace korva
