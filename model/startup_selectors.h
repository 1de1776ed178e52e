#pragma once

#include <QStringList>

namespace korva {

// The selectors the window sets to their first item when it starts: every
// setting selector, channel columns first, in settings-file order.
const QStringList &startupSelectors();

} // namespace korva
