#pragma once

#include "control_panel.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <span>

namespace korva {

// The module's IP and MAC settings. They travel in blocks of their own, apart
// from the settings image: a set writes a whole block in one framed command, a
// read asks with a two-byte request and takes the block out of the reply.
// Multi-byte words are little-endian.
inline constexpr std::size_t kNetworkBlockSize = 24;
inline constexpr std::size_t kMacBlockSize = 9;
using NetworkBlock = std::array<quint8, kNetworkBlockSize>;
using MacBlock = std::array<quint8, kMacBlockSize>;

// Command codes of the two blocks.
inline constexpr quint8 kNetworkCode = 0x81;
inline constexpr quint8 kMacCode = 0x91;

// Where the set writes its own values.
inline constexpr std::size_t kNetworkWord1Offset = 8;  // the word 7
inline constexpr std::size_t kNetworkWord2Offset = 10; // the word 7
inline constexpr quint16 kNetworkWordValue = 7;
inline constexpr std::size_t kNetworkMarkerOffset = 20;
inline constexpr std::size_t kMacMarkerOffset = 6;

// What a read takes from the module's reply: reply bytes 3.. into the block
// from byte 0, and only from a reply of at least the given length.
inline constexpr qsizetype kReadReplySkip = 3;
inline constexpr std::size_t kNetworkReadBytes = 22; // block bytes 0..21
inline constexpr std::size_t kMacReadBytes = 7;      // block bytes 0..6
inline constexpr qsizetype kNetworkReadMinReply = kReadReplySkip + qsizetype(kNetworkReadBytes); // 25
inline constexpr qsizetype kMacReadMinReply = kReadReplySkip + qsizetype(kMacReadBytes);         // 10

// Edit_Src_Ip1..4 into bytes 0..3 (StrToInt, low 8 bits, no range test), then
// the word 7 at offsets 8 and 10 and the record marker at 20. Every other byte
// keeps what it held. Raises Error at the first edit that does not convert; the
// octets before it keep their new values and nothing after it is written.
void fillNetworkBlock(const ControlPanel &panel, NetworkBlock &block);

// Edit_Mac1..6 into bytes 0..5, each text read as hexadecimal ("x" put in front
// and converted by StrToInt, low 8 bits), then the record marker at 6. Raises
// like fillNetworkBlock.
void fillMacBlock(const ControlPanel &panel, MacBlock &block);

// A set's frame: 0x02, the data length, the command code, the data, and the low
// 8 bits of the sum of the data bytes.
QByteArray FramedCommand(quint8 code, std::span<const quint8> data);
// A read's frame: 0x06, the command code.
QByteArray ReadRequest(quint8 code);

// Shows a block in its edits. Selector 1: Edit_Src_Ip1..4 get network bytes
// 0..3 as unsigned decimal numbers. Selector 11: Edit_Mac1..6 get MAC bytes 0..5
// as two upper-case hexadecimal digits. Any other selector shows nothing.
inline constexpr int kNetDispNetwork = 1;
inline constexpr int kNetDispMac = 11;
void net_disp(ControlPanel &panel, int selector, const NetworkBlock &network, const MacBlock &mac);

} // namespace korva
