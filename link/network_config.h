#pragma once

#include "network_fields.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <span>

namespace korva {

// How the IP and MAC blocks (network_fields.h) cross the line: a set writes a
// whole block in one framed command, a read asks with a two-byte request and
// takes the block out of the reply.

// Command codes of the two blocks.
inline constexpr quint8 kNetworkCode = 0x81;
inline constexpr quint8 kMacCode = 0x91;

// What a read takes from the module's reply: reply bytes 3.. into the block
// from byte 0, and only from a reply of at least the given length.
inline constexpr qsizetype kReadReplySkip = 3;
inline constexpr std::size_t kNetworkReadBytes = 22; // block bytes 0..21
inline constexpr std::size_t kMacReadBytes = 7;      // block bytes 0..6
inline constexpr qsizetype kNetworkReadMinReply = kReadReplySkip + qsizetype(kNetworkReadBytes); // 25
inline constexpr qsizetype kMacReadMinReply = kReadReplySkip + qsizetype(kMacReadBytes);         // 10

// A set's frame: 0x02, the data length, the command code, the data, and the low
// 8 bits of the sum of the data bytes.
QByteArray FramedCommand(quint8 code, std::span<const quint8> data);
// A read's frame: 0x06, the command code.
QByteArray ReadRequest(quint8 code);

} // namespace korva
