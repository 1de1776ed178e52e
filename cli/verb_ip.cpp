// ip PORT [A.B.C.D]: the module's IP address.
#include "address_verb.h"
#include "verbs.h"

namespace korva::cli {

namespace {

// Four decimal numbers 0..255, each as the IP edit holds it.
std::optional<QStringList> parseIp(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    QStringList texts;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || part.isEmpty() || part.size() > 3 || value < 0 || value > 255 || part.startsWith(QLatin1Char('+')))
            return std::nullopt;
        texts += QString::number(value);
    }
    return texts;
}

} // namespace

int runIp(const QStringList &arguments)
{
    static const AddressKind kind{"ip", "A.B.C.D", "IP address", "an", QLatin1Char('.'), true, parseIp};
    return runAddressVerb(kind, arguments);
}

} // namespace korva::cli
