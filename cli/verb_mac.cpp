// mac PORT [XX:XX:XX:XX:XX:XX]: the module's MAC address.
#include "address_verb.h"
#include "verbs.h"

namespace korva::cli {

namespace {

// Six hexadecimal bytes separated by ':' or '-', each as the MAC edit holds
// it: two upper-case digits.
std::optional<QStringList> parseMac(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QStringList parts = trimmed.split(trimmed.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(':'));
    if (parts.size() != 6)
        return std::nullopt;
    QStringList texts;
    for (const QString &part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok || part.isEmpty() || part.size() > 2 || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        texts += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return texts;
}

} // namespace

int runMac(const QStringList &arguments)
{
    static const AddressKind kind{"mac", "XX:XX:XX:XX:XX:XX", "MAC address", "a", QLatin1Char(':'), false, parseMac};
    return runAddressVerb(kind, arguments);
}

} // namespace korva::cli
