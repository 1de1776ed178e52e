/*
 * Runs the two block tables through the generic row walk, so offsets, encodings and packing order
 * come from the tables; the selector only picks which block is shown.
 */
#include "network_fields.h"

#include "row_walk.h"

namespace korva {

void fillNetworkBlock(const ControlPanel &panel, NetworkBlock &block)
{
    packRows(panel, kNetworkBlockRows, block);
}

void fillMacBlock(const ControlPanel &panel, MacBlock &block)
{
    packRows(panel, kMacBlockRows, block);
}

void net_disp(ControlPanel &panel, int selector, const NetworkBlock &network, const MacBlock &mac)
{
    if (selector == kNetDispNetwork)
        showRows(panel, kNetworkBlockRows, network);
    else if (selector == kNetDispMac)
        showRows(panel, kMacBlockRows, mac);
}

} // namespace korva
