#pragma once

#include "records.h"

#include <QStringList>

#include <array>
#include <span>

namespace korva {

// The six sections the module's settings are written in, in the order of a
// full send: channels 1 to 4, AUX, SYSTEM.
enum class Section : int { Channel1, Channel2, Channel3, Channel4, Aux, System };
inline constexpr std::array<Section, 6> kSections = {Section::Channel1, Section::Channel2, Section::Channel3,
                                                      Section::Channel4, Section::Aux, Section::System};

constexpr Section channelSection(int channelIndex) { return Section(channelIndex); }

// The size of the section's record, and the record inside a settings image.
std::size_t sectionSize(Section section);
std::span<const quint8> sectionIn(const SettingsImage &image, Section section);

// The controls of a section whose value the module does not hold as it was
// sent: for each field of the section, the bytes sent are compared with the
// bytes read back. A text counts up to its terminating zero (what follows it
// is not part of the text); every other field counts all of its bytes.
// Reserved bytes, the zero word and the marker belong to no control and are
// not compared. sent and held must both be of the section's size; otherwise
// Error is raised.
QStringList differingControls(Section section, std::span<const quint8> sent, std::span<const quint8> held);

} // namespace korva
