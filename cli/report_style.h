#pragma once

namespace korva::cli {

// The style sheet every report page carries in itself: screen and A4 print.
const char *reportStyle();

} // namespace korva::cli
