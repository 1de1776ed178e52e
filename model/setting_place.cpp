/*
 * Finds the section or block a settings-file line belongs to by testing which table's row span
 * contains the line's row pointer, so a copied row would match nothing.
 */
#include "setting_place.h"

#include "settings_file_layout.h"

namespace korva {

namespace {

bool isRowOf(const FieldDesc *row, std::span<const FieldDesc> rows)
{
    return row >= rows.data() && row < rows.data() + rows.size();
}

} // namespace

SettingPlace placeOfSetting(const SettingsFileLine &line)
{
    for (const SectionDesc &desc : kSectionTable) {
        if (line.channel == desc.channel && (isRowOf(line.row, desc.rows) || isRowOf(line.row, desc.lines)))
            return {ModulePart::Image, desc.section, desc.name};
    }
    for (const BlockDesc &desc : kBlockTable) {
        if (isRowOf(line.row, desc.rows))
            return {desc.part, std::nullopt, desc.name};
    }
    // A row found in neither table yields the default place: Image, no section, an empty name.
    return {};
}

ModulePart partLoadedBy(Operation load)
{
    for (const BlockDesc &desc : kBlockTable) {
        if (desc.load == load)
            return desc.part;
    }
    // Only block loads are matched, so any other operation, even NetworkSet, gives Image.
    return ModulePart::Image;
}

} // namespace korva
