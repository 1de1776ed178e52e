#pragma once

#include "settings_source.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>

namespace korva::cli {

// A module's identity: what tells it from every other module on a plant. A
// write keeps parts of it from the module as found: their bytes are copied
// from the as-found read into what is sent, never through text, so a kept
// value comes back exactly as it was.
enum class IdentityPart : int { Serial, Slave, Ip, Mac };
inline constexpr std::size_t kIdentityPartCount = 4;
using KeptIdentity = std::array<bool, kIdentityPartCount>;

// The part's name in --keep ("serial", "slave", "ip", "mac") and in messages
// ("serial number", "slave number", "IP address", "MAC address").
QString identityName(IdentityPart part);
QString identityCaption(IdentityPart part);

// --keep's list ("serial,slave,ip,mac", any of them, or "none") as the parts
// kept; false with the reason in error for an unknown name or an empty list.
bool parseKeep(const QString &list, KeptIdentity &kept, QString &error);
QStringList keptNames(const KeptIdentity &kept);
// The settings that hold the kept parts.
QList<FieldId> keptFields(const KeptIdentity &kept);

// Copies the kept parts' bytes from the module as found into the packed
// records and blocks.
void keepIdentity(PackedSettings &packed, const KeptIdentity &kept, const SettingsImage &image,
                  const NetworkBlock &network, const MacBlock &mac);

// The part's bytes as packed / as a module holds them, and as shown
// ("21070415", "192.168.0.40", "00:1A:2B:3C:4D:EE").
QByteArray identityBytes(IdentityPart part, const PackedSettings &packed);
QByteArray identityBytes(IdentityPart part, const SettingsImage &image, const NetworkBlock &network,
                         const MacBlock &mac);
QString identityText(IdentityPart part, const SettingsImage &image, const NetworkBlock &network, const MacBlock &mac);
QString identityShown(IdentityPart part, const QByteArray &bytes);

// Whether a write of these sections and blocks sends the part.
bool writesIdentity(IdentityPart part, const PackSelection &selection);

} // namespace korva::cli
