#pragma once

#include "field_desc.h"
#include "module_operations.h"
#include "records.h"
#include "settings_fields.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace korva {

// The six sections the module's settings are written in, in the order of a
// full send: channels 1 to 4, AUX, SYSTEM.
enum class Section : int { Channel1, Channel2, Channel3, Channel4, Aux, System };
inline constexpr std::size_t kSectionCount = 6;

// One section: how it is named, the command that sets it, where its record
// sits in the settings image and the rows of that record.
struct SectionDesc {
    Section section;
    const char *name;                 // "CH1" ... "AUX", "SYSTEM": the window's and the command line's word
    const char *key;                  // "ch1" ... "aux", "system": the prefix of its settings' field keys
    quint8 command;                   // the command byte of its set
    Operation operation;              // the set's operation
    std::size_t offset;               // its record in the settings image
    std::size_t size;                 // the record's size
    std::span<const FieldDesc> rows;  // the record's rows, in packing order
    std::span<const FieldDesc> lines; // its rows in the order of their settings-file lines
    int channel;                      // 1..4 for a channel, else 0
};

namespace detail {
constexpr SectionDesc channelSectionDesc(int channel)
{
    constexpr const char *kNames[kChannelCount] = {"CH1", "CH2", "CH3", "CH4"};
    constexpr const char *kKeys[kChannelCount] = {"ch1", "ch2", "ch3", "ch4"};
    const auto at = std::size_t(channel - 1);
    return {Section(channel - 1), kNames[at], kKeys[at], 0x24, Operation::ChannelSet,
            channelOffset(std::size_t(channel)), kChannelRecordSize, kChannelRecordRows, kChannelKinds, channel};
}
} // namespace detail

// The sections in the order of a full send; kSectionTable[int(s)] is section s.
inline constexpr std::array<SectionDesc, kSectionCount> kSectionTable = {{
    detail::channelSectionDesc(1),
    detail::channelSectionDesc(2),
    detail::channelSectionDesc(3),
    detail::channelSectionDesc(4),
    {Section::Aux, "AUX", "aux", 0x26, Operation::AuxSet, kAuxOffset, kAuxRecordSize, kAuxRecordRows, kAuxRecordRows,
     0},
    {Section::System, "SYSTEM", "system", 0x25, Operation::SystemSet, kSystemOffset, kSystemRecordSize,
     kSystemRecordRows, kSystemRecordRows, 0},
}};

constexpr bool sectionsInOrder()
{
    for (std::size_t i = 0; i < kSectionTable.size(); ++i) {
        if (std::size_t(kSectionTable[i].section) != i)
            return false;
    }
    return true;
}
static_assert(sectionsInOrder());

inline constexpr std::array<Section, kSectionCount> kSections = {Section::Channel1, Section::Channel2, Section::Channel3,
                                                                  Section::Channel4, Section::Aux,      Section::System};

constexpr const SectionDesc &sectionOf(Section section) { return kSectionTable[std::size_t(section)]; }
// The section at send-all position 0..5.
constexpr Section sectionAt(int position) { return kSectionTable[std::size_t(position)].section; }
constexpr Section channelSection(int channelIndex) { return Section(channelIndex); }
// The section a set sends: a channel set's by its channel number 1..4; none
// for any other operation.
constexpr std::optional<Section> sectionSetBy(Operation operation, int channel)
{
    for (const SectionDesc &desc : kSectionTable) {
        if (desc.operation == operation && (desc.channel == 0 || desc.channel == channel))
            return desc.section;
    }
    return std::nullopt;
}
constexpr bool isChannel(Section section) { return sectionOf(section).channel > 0; }

// The channel a "Send Set Ch" button's tag names: its number modulo four.
constexpr Section channelOfTag(int tag)
{
    constexpr int count = int(kChannelCount);
    return channelSection(((tag % count) + count) % count);
}

// The section's record inside a settings image.
inline std::span<const quint8> sectionIn(const SettingsImage &image, Section section)
{
    const SectionDesc &desc = sectionOf(section);
    return std::span<const quint8>(image.data() + desc.offset, desc.size);
}
inline std::span<quint8> sectionIn(SettingsImage &image, Section section)
{
    const SectionDesc &desc = sectionOf(section);
    return std::span<quint8>(image.data() + desc.offset, desc.size);
}
inline std::size_t sectionSize(Section section) { return sectionOf(section).size; }

// A choice of sections, e.g. the ones a write sends.
class SectionSet
{
public:
    constexpr SectionSet() = default;
    static constexpr SectionSet all()
    {
        SectionSet set;
        for (const SectionDesc &desc : kSectionTable)
            set.insert(desc.section);
        return set;
    }

    constexpr bool contains(Section section) const { return ((m_bits >> int(section)) & 1u) != 0u; }
    constexpr void insert(Section section) { m_bits |= 1u << int(section); }
    constexpr void remove(Section section) { m_bits &= ~(1u << int(section)); }
    constexpr void set(Section section, bool in) { in ? insert(section) : remove(section); }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr bool operator==(const SectionSet &) const = default;

private:
    unsigned m_bits = 0;
};

} // namespace korva
