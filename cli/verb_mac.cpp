// mac PORT [XX:XX:XX:XX:XX:XX]: the module's MAC address.
#include "address_text.h"
#include "address_verb.h"
#include "verbs.h"

namespace korva::cli {

int runMac(const QStringList &arguments)
{
    static const AddressKind kind{"mac", "XX:XX:XX:XX:XX:XX", "MAC address", "a", QLatin1Char(':'), false, parseMacText};
    return runAddressVerb(kind, arguments);
}

} // namespace korva::cli
