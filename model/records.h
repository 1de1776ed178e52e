#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <span>

namespace korva {

// The module's settings as fixed byte layouts, exactly as they travel on the
// serial line. Multi-byte values are little-endian; floats are IEEE 754 single
// precision.
inline constexpr std::size_t kImageSize = 464;
inline constexpr std::size_t kChannelRecordSize = 96;
inline constexpr std::size_t kSystemRecordSize = 36;
inline constexpr std::size_t kAuxRecordSize = 40;

using SettingsImage = std::array<quint8, kImageSize>;
using ChannelRecord = std::array<quint8, kChannelRecordSize>;
using SystemRecord = std::array<quint8, kSystemRecordSize>;
using AuxRecord = std::array<quint8, kAuxRecordSize>;

// Written into the marker byte of every record and block the tool packs;
// never checked in received data.
inline constexpr quint8 RecordMarker = 0xAA;

inline constexpr std::size_t kChannelCount = 4;
inline constexpr std::size_t kSystemOffset = 0;
inline constexpr std::size_t kAuxOffset = 420;
// channel: 1 to 4
constexpr std::size_t channelOffset(std::size_t channel) { return 36 + kChannelRecordSize * (channel - 1); }

inline std::span<const quint8, kChannelRecordSize> channelIn(const SettingsImage &image, std::size_t channel)
{
    return std::span<const quint8, kChannelRecordSize>(image.data() + channelOffset(channel), kChannelRecordSize);
}
inline std::span<const quint8, kSystemRecordSize> systemIn(const SettingsImage &image)
{
    return std::span<const quint8, kSystemRecordSize>(image.data() + kSystemOffset, kSystemRecordSize);
}
inline std::span<const quint8, kAuxRecordSize> auxIn(const SettingsImage &image)
{
    return std::span<const quint8, kAuxRecordSize>(image.data() + kAuxOffset, kAuxRecordSize);
}

// How one field is held in its bytes.
enum class Encoding : quint8 {
    Text,        // 10 bytes: up to 9 single-byte characters, then a zero byte
    Selection,   // item index, low 8 bits; no selection is 0xFF
    Count,       // item index + 1; no selection is 0x00
    Flag,        // 1 ticked, 0 clear; any non-zero byte reads as ticked
    Float,       // 4 bytes, single precision
    UByte,       // an integer's low 8 bits
    HexByte,     // an integer typed in hexadecimal, low 8 bits; shown as two upper-case digits
    ZeroWord,    // 4 bytes always sent as zero
    NetworkWord, // 2 bytes always sent as the word kNetworkWordValue
    Marker,      // RecordMarker
    Unused,      // bytes no setting holds: a packing leaves them as they were
};

inline constexpr std::size_t kTextFieldSize = 10;
inline constexpr std::size_t kTextMaxChars = kTextFieldSize - 1;
inline constexpr quint16 kNetworkWordValue = 7;

// The bytes an encoding takes; Unused rows give their own length.
constexpr std::size_t encodedSize(Encoding e)
{
    switch (e) {
    case Encoding::Text: return kTextFieldSize;
    case Encoding::Float:
    case Encoding::ZeroWord: return 4;
    case Encoding::NetworkWord: return 2;
    case Encoding::Unused: return 0;
    default: return 1;
    }
}

// One codec per encoding. Writers touch exactly the field's own bytes (a text
// stops after its terminating zero); readers never look past the field.
namespace codec {
void putText(std::span<quint8> record, std::size_t offset, const QByteArray &bytes);
QByteArray getText(std::span<const quint8> record, std::size_t offset);

void putSelection(std::span<quint8> record, std::size_t offset, int itemIndex);
int getSelection(std::span<const quint8> record, std::size_t offset); // 0..127 or -1

void putCount(std::span<quint8> record, std::size_t offset, int itemIndex);
int getCount(std::span<const quint8> record, std::size_t offset); // byte - 1, or -1 for 0

void putFlag(std::span<quint8> record, std::size_t offset, bool ticked);
bool getFlag(std::span<const quint8> record, std::size_t offset);

void putFloat(std::span<quint8> record, std::size_t offset, float value);
float getFloat(std::span<const quint8> record, std::size_t offset);

void putUByte(std::span<quint8> record, std::size_t offset, qint64 value);
quint8 getUByte(std::span<const quint8> record, std::size_t offset);

void putZeroWord(std::span<quint8> record, std::size_t offset);
void putWord(std::span<quint8> record, std::size_t offset, quint16 value);
void putMarker(std::span<quint8> record, std::size_t offset);
} // namespace codec

} // namespace korva
