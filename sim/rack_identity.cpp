/*
 * Reads each of the module's blocks, changes only the bytes that tell modules apart and writes the
 * block back, so the rest keeps its value.
 */
#include "rack_identity.h"

#include "simulated_module.h"

#include <cstring>

namespace korva {

void giveRackIdentity(SimulatedModule &module, int n)
{
    const int step = n - 1;

    SettingsImage image = module.image();
    const QByteArray serial = QByteArray::number(21070415 + step);
    std::memset(image.data() + kSystemOffset, 0, kTextFieldSize);
    std::memcpy(image.data() + kSystemOffset, serial.constData(), static_cast<std::size_t>(serial.size()));
    // Wraps within the range: step 0 gives 7, step 240 gives 247 and step 241 gives 1.
    image[kSystemOffset + 10] = static_cast<quint8>(1 + (7 - 1 + step) % 247);
    module.setImage(image);

    SimulatedModule::NetworkBlock network = module.networkBlock();
    network[3] = static_cast<quint8>(40 + step);
    module.setNetworkBlock(network);

    SimulatedModule::MacBlock mac = module.macBlock();
    // Added as one number so that a carry reaches mac[4]: 0x4DEE + 18 is 0x4E00.
    const int tail = ((mac[4] << 8) | mac[5]) + step;
    mac[4] = static_cast<quint8>((tail >> 8) & 0xFF);
    mac[5] = static_cast<quint8>(tail & 0xFF);
    module.setMacBlock(mac);
}

} // namespace korva
