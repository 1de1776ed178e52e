#pragma once

#include "control_panel.h"
#include "field_desc.h"

#include <QtGlobal>

#include <array>
#include <cstddef>

namespace korva {

// The module's IP and MAC settings. They travel in blocks of their own, apart
// from the settings image. Multi-byte words are little-endian.
inline constexpr std::size_t kNetworkBlockSize = 24;
inline constexpr std::size_t kMacBlockSize = 9;
using NetworkBlock = std::array<quint8, kNetworkBlockSize>;
using MacBlock = std::array<quint8, kMacBlockSize>;

// The network block: the four IP edits (each a decimal number, low 8 bits,
// no range test) into bytes 0..3, the word 7 at offsets 8 and 10, the marker
// at 20.
inline constexpr std::size_t kIpEditCount = 4;
inline constexpr std::array<FieldDesc, 10> kNetworkBlockRows = {{
    row::edit("Edit_Src_Ip1", 0, Encoding::UByte, "ip1", "IP 1", "192"),
    row::edit("Edit_Src_Ip2", 1, Encoding::UByte, "ip2", "IP 2", "168"),
    row::edit("Edit_Src_Ip3", 2, Encoding::UByte, "ip3", "IP 3", "0"),
    row::edit("Edit_Src_Ip4", 3, Encoding::UByte, "ip4", "IP 4", "40"),
    row::networkWord(8),
    row::networkWord(10),
    row::marker(20),
    row::unused(4, 4),
    row::unused(12, 8),
    row::unused(21, 3),
}};
static_assert(fillsRecord(kNetworkBlockRows, kNetworkBlockSize));

// The MAC block: the six MAC edits (each typed in hexadecimal, low 8 bits)
// into bytes 0..5, the marker at 6.
inline constexpr std::size_t kMacEditCount = 6;
inline constexpr std::array<FieldDesc, 8> kMacBlockRows = {{
    row::edit("Edit_Mac1", 0, Encoding::HexByte, "octet1", "MAC A1", "00"),
    row::edit("Edit_Mac2", 1, Encoding::HexByte, "octet2", "MAC A2", "00"),
    row::edit("Edit_Mac3", 2, Encoding::HexByte, "octet3", "MAC A3", "00"),
    row::edit("Edit_Mac4", 3, Encoding::HexByte, "octet4", "MAC A4", "00"),
    row::edit("Edit_Mac5", 4, Encoding::HexByte, "octet5", "MAC A5", "00"),
    row::edit("Edit_Mac6", 5, Encoding::HexByte, "octet6", "MAC A6", "EE"),
    row::marker(6),
    row::unused(7, 2),
}};
static_assert(fillsRecord(kMacBlockRows, kMacBlockSize));

// The IP edits and the MAC edits, in the order of their settings-file lines.
constexpr std::span<const FieldDesc, kIpEditCount> ipEditRows()
{
    return std::span(kNetworkBlockRows).first<kIpEditCount>();
}
constexpr std::span<const FieldDesc, kMacEditCount> macEditRows()
{
    return std::span(kMacBlockRows).first<kMacEditCount>();
}
static_assert(ipEditRows()[kIpEditCount - 1].offset == kIpEditCount - 1);
static_assert(macEditRows()[kMacEditCount - 1].offset == kMacEditCount - 1);

// The IP edits into bytes 0..3, then the words and the marker. Every other
// byte keeps what it held. Raises Error at the first edit that does not
// convert; the octets before it keep their new values and nothing after it
// is written.
void fillNetworkBlock(const ControlPanel &panel, NetworkBlock &block);

// The MAC edits into bytes 0..5 ("x" put in front of each text and converted
// by StrToInt, low 8 bits), then the marker at 6. Raises like fillNetworkBlock.
void fillMacBlock(const ControlPanel &panel, MacBlock &block);

// Shows a block in its edits. Selector 1: the IP edits get network bytes 0..3
// as unsigned decimal numbers. Selector 11: the MAC edits get MAC bytes 0..5
// as two upper-case hexadecimal digits. Any other selector shows nothing.
inline constexpr int kNetDispNetwork = 1;
inline constexpr int kNetDispMac = 11;
void net_disp(ControlPanel &panel, int selector, const NetworkBlock &network, const MacBlock &mac);

} // namespace korva
