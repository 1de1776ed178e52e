#pragma once

#include "module_operations.h"
#include "network_fields.h"
#include "sections.h"

#include <array>
#include <optional>
#include <span>

namespace korva {

struct SettingsFileLine;

// The parts of what a module holds, each taken by a load of its own: the
// settings image (the six sections), the network block, the MAC block.
enum class ModulePart { Image, Network, Mac };

// The two blocks beside the image: how the window names each, its rows, and
// the operations that read and set it.
struct BlockDesc {
    ModulePart part;
    const char *name; // the window's group: "Net Config", "MAC Address"
    std::span<const FieldDesc> rows;
    Operation load;
    Operation set;
};

inline constexpr std::array<BlockDesc, 2> kBlockTable = {{
    {ModulePart::Network, "Net Config", kNetworkBlockRows, Operation::NetworkLoad, Operation::NetworkSet},
    {ModulePart::Mac, "MAC Address", kMacBlockRows, Operation::MacLoad, Operation::MacSet},
}};

// Where a setting is held: its section of the image, or its block.
struct SettingPlace {
    ModulePart part = ModulePart::Image;
    std::optional<Section> section; // set for a setting of the image
    const char *name = "";          // "CH2", "AUX", "SYSTEM", "Net Config" or "MAC Address"
};

// The place of a settings-file line, found in the section and block tables.
SettingPlace placeOfSetting(const SettingsFileLine &line);

// The part a load takes: the image for a load all, a block for its own load.
ModulePart partLoadedBy(Operation load);

} // namespace korva
