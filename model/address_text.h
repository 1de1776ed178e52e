#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korva {

// Addresses as a user types them, made into the texts of the edits that hold
// them, or nothing when the text is not one.

// An IP address: four decimal numbers 0..255 ("192.168.0.40"), each as the IP
// edit holds it ("040" gives "40").
std::optional<QStringList> parseIpText(const QString &text);

// A MAC address: six hexadecimal bytes separated by ':' or '-', each as the
// MAC edit holds it: two upper-case digits.
std::optional<QStringList> parseMacText(const QString &text);

} // namespace korva
