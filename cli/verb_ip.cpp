// ip PORT [A.B.C.D]: the module's IP address.
#include "address_text.h"
#include "address_verb.h"
#include "verbs.h"

namespace korva::cli {

int runIp(const QStringList &arguments)
{
    static const AddressKind kind{"ip", "A.B.C.D", "IP address", "an", QLatin1Char('.'), true, parseIpText};
    return runAddressVerb(kind, arguments);
}

} // namespace korva::cli
