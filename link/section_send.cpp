/*
 * Checks a section's record against the size in its description, copies it into the fixed record
 * type and passes it to the matching session call, whose request it returns.
 */
#include "section_send.h"

#include "error.h"

#include <algorithm>

namespace korva {

// Stops the build when these section codes differ from the session's.
static_assert(sectionOf(Section::Channel1).command == ModuleSession::kChannelSetCommand);
static_assert(sectionOf(Section::Aux).command == ModuleSession::kAuxSetCommand);
static_assert(sectionOf(Section::System).command == ModuleSession::kSystemSetCommand);

namespace {

template<typename Record>
Record recordOf(std::span<const quint8> bytes)
{
    // The copy has no bound of its own, so the size check in sendSectionRecord must come first.
    Record record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

} // namespace

ModuleRequest *sendSectionRecord(ModuleSession &session, Section section, std::span<const quint8> record)
{
    const SectionDesc &desc = sectionOf(section);
    if (record.size() != desc.size)
        throw Error(QStringLiteral("A %1 record of %2 bytes cannot be sent as one of %3")
                        .arg(QLatin1String(desc.name))
                        .arg(record.size())
                        .arg(desc.size));
    switch (desc.operation) {
    // Channel 1 becomes index 0 here; the session adds the 1 back.
    case Operation::ChannelSet: return session.sendChannel(desc.channel - 1, recordOf<ChannelRecord>(record));
    case Operation::AuxSet: return session.sendAux(recordOf<AuxRecord>(record));
    default: return session.sendSystem(recordOf<SystemRecord>(record));
    }
}

} // namespace korva
