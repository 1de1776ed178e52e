#pragma once

#include "module_session.h"
#include "sections.h"

#include <span>

namespace korva {

// Hands a section's record to the session's set for that section (the
// channel's number with a channel record). record must be of the section's
// size; otherwise Error is raised and nothing is sent. Returns the set's
// request.
ModuleRequest *sendSectionRecord(ModuleSession &session, Section section, std::span<const quint8> record);

} // namespace korva
