/*
 * Picks out the bytes that make up a module's identity, copies them between images and shows them
 * as text. One table, kIdentities, ties each part to the record or block that holds it and to the
 * field rows inside it; nearly everything here looks a part up there. parseKeep() turns the user's
 * list into flags, keepIdentity() acts on those flags, and the identityBytes() and identityText()
 * functions read the same rows, so comparing and showing agree with what is copied.
 */
#include "kept_identity.h"

#include "field_desc.h"
#include "settings_fields.h"
#include "settings_file_layout.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace korva::cli {

namespace {

enum class Holder { System, Network, Mac };

// Offsets in rows count from the start of the holder, not of the whole image.
struct IdentityRows {
    const char *name;
    const char *caption;
    Holder holder;
    std::span<const FieldDesc> rows; // the fields that hold it, in its holder
};

// Finds a record row by field name at compile time, skipping rows without a name. A miss returns
// the row count, one past the last valid index.
constexpr std::size_t systemRow(std::string_view field)
{
    for (std::size_t row = 0; row < kSystemRecordRows.size(); ++row) {
        if (kSystemRecordRows[row].field && std::string_view(kSystemRecordRows[row].field) == field)
            return row;
    }
    return kSystemRecordRows.size();
}
constexpr std::size_t kSlaveRow = systemRow("slave_number");
// Stops the build if the slave number's field is renamed or removed, before the index could reach
// past the table.
static_assert(kSlaveRow < kSystemRecordRows.size());

// The order must match IdentityPart's enumerators, as the enum value is the index here and in
// KeptIdentity.
const std::array<IdentityRows, kIdentityPartCount> kIdentities = {{
    {"serial", "serial number", Holder::System, std::span(kSystemRecordRows).subspan(kSerialNumberRow, 1)},
    {"slave", "slave number", Holder::System, std::span(kSystemRecordRows).subspan(kSlaveRow, 1)},
    {"ip", "IP address", Holder::Network, ipEditRows()},
    {"mac", "MAC address", Holder::Mac, macEditRows()},
}};

const IdentityRows &rowsOf(IdentityPart part) { return kIdentities[std::size_t(part)]; }

// The span points into packed, so writing through it changes what will be sent; packed must
// outlive it.
std::span<quint8> holderIn(Holder holder, PackedSettings &packed)
{
    switch (holder) {
    case Holder::System: return sectionIn(packed.image, Section::System);
    case Holder::Network: return packed.network;
    case Holder::Mac: return packed.mac;
    }
    return {};
}

std::span<const quint8> holderIn(Holder holder, const SettingsImage &image, const NetworkBlock &network,
                                 const MacBlock &mac)
{
    switch (holder) {
    case Holder::System: return systemIn(image);
    case Holder::Network: return network;
    case Holder::Mac: return mac;
    }
    return {};
}

// Joins the rows' bytes in table order, so a value spread over several fields comes out as one run
// of bytes.
QByteArray bytesIn(IdentityPart part, std::span<const quint8> holder)
{
    QByteArray bytes;
    for (const FieldDesc &row : rowsOf(part).rows)
        bytes.append(reinterpret_cast<const char *>(holder.data() + row.offset), qsizetype(byteCount(row)));
    return bytes;
}

} // namespace

QString identityName(IdentityPart part) { return QLatin1String(rowsOf(part).name); }
QString identityCaption(IdentityPart part) { return QLatin1String(rowsOf(part).caption); }

bool parseKeep(const QString &list, KeptIdentity &kept, QString &error)
{
    // Starts from nothing kept. When the function returns false, kept may already hold names
    // accepted before the bad one, so it counts only after true.
    kept.fill(false);
    if (list.trimmed().compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList items = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Also true for a list without items, so "", "," and " , " all end here.
    if (std::all_of(items.begin(), items.end(), [](const QString &item) { return item.trimmed().isEmpty(); })) {
        error = QStringLiteral("--keep: the list is empty (serial, slave, ip, mac; --keep none keeps nothing)");
        return false;
    }
    for (const QString &item : items) {
        const QString name = item.trimmed().toLower();
        if (name.isEmpty())
            continue;
        // "none" is no entry of the table, so it is valid only alone: "none,serial" is refused. A
        // name given twice just sets its flag again.
        const auto found = std::find_if(kIdentities.begin(), kIdentities.end(),
                                        [&name](const IdentityRows &identity) { return name == QLatin1String(identity.name); });
        if (found == kIdentities.end()) {
            error = QStringLiteral("--keep: there is no setting '%1' (serial, slave, ip, mac, or none)").arg(item);
            return false;
        }
        kept[std::size_t(found - kIdentities.begin())] = true;
    }
    return true;
}

QList<FieldId> keptFields(const KeptIdentity &kept)
{
    QList<FieldId> fields;
    for (std::size_t part = 0; part < kIdentityPartCount; ++part) {
        if (!kept[part])
            continue;
        for (const FieldDesc &row : kIdentities[part].rows)
            fields.append(fieldOf(row));
    }
    return fields;
}

QStringList keptNames(const KeptIdentity &kept)
{
    QStringList names;
    for (std::size_t part = 0; part < kIdentityPartCount; ++part) {
        if (kept[part])
            names += QLatin1String(kIdentities[part].name);
    }
    return names;
}

// Must run after packing and before sending: it overwrites the packed values with those found.
// Only the kept rows change; the rest of the record stays as packed.
void keepIdentity(PackedSettings &packed, const KeptIdentity &kept, const SettingsImage &image,
                  const NetworkBlock &network, const MacBlock &mac)
{
    for (std::size_t part = 0; part < kIdentityPartCount; ++part) {
        if (!kept[part])
            continue;
        const IdentityRows &identity = kIdentities[part];
        const std::span<const quint8> from = holderIn(identity.holder, image, network, mac);
        const std::span<quint8> to = holderIn(identity.holder, packed);
        for (const FieldDesc &row : identity.rows)
            std::copy_n(from.begin() + row.offset, byteCount(row), to.begin() + row.offset);
    }
}

QByteArray identityBytes(IdentityPart part, const PackedSettings &packed)
{
    // holderIn() for packed settings needs a mutable object, hence the copy; bytesIn() returns
    // bytes of its own, so nothing points into the copy afterwards.
    PackedSettings copy = packed;
    return bytesIn(part, holderIn(rowsOf(part).holder, copy));
}

QByteArray identityBytes(IdentityPart part, const SettingsImage &image, const NetworkBlock &network,
                         const MacBlock &mac)
{
    return bytesIn(part, holderIn(rowsOf(part).holder, image, network, mac));
}

QString identityText(IdentityPart part, const SettingsImage &image, const NetworkBlock &network, const MacBlock &mac)
{
    return identityShown(part, identityBytes(part, image, network, mac));
}

QString identityShown(IdentityPart part, const QByteArray &bytes)
{
    QStringList parts;
    switch (part) {
    // The serial number ends at its first zero byte; without one the whole field is shown.
    case IdentityPart::Serial: return QString::fromLatin1(bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0')));
    // Needs at least one byte.
    case IdentityPart::Slave: return QString::number(quint8(bytes.at(0)));
    case IdentityPart::Ip:
        // The cast to quint8 keeps bytes above 127 positive: 0xC0 shows as 192, not -64.
        for (const char byte : bytes)
            parts += QString::number(quint8(byte));
        return parts.join(QLatin1Char('.'));
    case IdentityPart::Mac:
        // Two digits with a leading zero, so 0x0A shows as 0A.
        for (const char byte : bytes)
            parts += QStringLiteral("%1").arg(uint(quint8(byte)), 2, 16, QLatin1Char('0')).toUpper();
        return parts.join(QLatin1Char(':'));
    }
    return {};
}

// Serial and slave number share the SYSTEM record, so choosing that section sends both. Whether a
// part is kept plays no role here: a kept part is still sent, with its old bytes.
bool writesIdentity(IdentityPart part, const PackSelection &selection)
{
    switch (rowsOf(part).holder) {
    case Holder::System: return selection.sections.contains(Section::System);
    case Holder::Network: return selection.network;
    case Holder::Mac: return selection.mac;
    }
    return false;
}

} // namespace korva::cli
