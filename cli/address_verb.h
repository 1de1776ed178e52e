#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korva::cli {

// ip and mac: one verb over the module's network or MAC block. Without a
// value it reads the block and prints the address; with one it backs the
// module up, writes the block and reads it back.
struct AddressKind {
    const char *verb;
    const char *valueName;   // "A.B.C.D"
    const char *what;        // "IP address"
    const char *article;     // "an", as in "an IP address"
    QChar separator;         // how the address is printed
    bool network;            // the network block, or the MAC block
    // The edits' texts of a typed address, or nothing when it is not one.
    std::optional<QStringList> (*parse)(const QString &text);
};

int runAddressVerb(const AddressKind &kind, const QStringList &arguments);

} // namespace korva::cli
