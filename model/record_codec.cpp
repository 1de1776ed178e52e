/*
 * Reads and writes single fields at a byte offset in a record, multi-byte values low byte first
 * whatever the host's own byte order. Values too large for their field are cut or masked without
 * an error. Offsets are taken as given, so the caller must pass one whose whole field lies inside
 * the record.
 */
#include "records.h"

#include <bit>
#include <cstring>

namespace korva::codec {

void putText(std::span<quint8> record, std::size_t offset, const QByteArray &bytes)
{
    // Copies at most 9 bytes so that the terminator still fits in the field's 10: a text of 12
    // bytes loses its last 3.
    const auto length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), kTextMaxChars);
    std::memcpy(record.data() + offset, bytes.constData(), length);
    record[offset + length] = 0;
}

QByteArray getText(std::span<const quint8> record, std::size_t offset)
{
    std::size_t length = 0;
    // The length test comes first, so a field without a zero byte ends at 10 instead of running
    // into the next one.
    while (length < kTextFieldSize && record[offset + length] != 0)
        ++length;
    return QByteArray(reinterpret_cast<const char *>(record.data() + offset), static_cast<qsizetype>(length));
}

void putSelection(std::span<quint8> record, std::size_t offset, int itemIndex)
{
    record[offset] = static_cast<quint8>(itemIndex & 0xFF);
}

int getSelection(std::span<const quint8> record, std::size_t offset)
{
    const quint8 byte = record[offset];
    // 0xFF, written for -1, reads back as -1, and so does every other byte from 0x80 up; an index
    // of 128 would not survive the round trip.
    return byte < 0x80 ? byte : -1;
}

void putCount(std::span<quint8> record, std::size_t offset, int itemIndex)
{
    // Index 2 is stored as 3 and -1 as 0; 255 would wrap to 0 and read back as no selection.
    record[offset] = static_cast<quint8>((itemIndex + 1) & 0xFF);
}

int getCount(std::span<const quint8> record, std::size_t offset)
{
    return int(record[offset]) - 1;
}

void putFlag(std::span<quint8> record, std::size_t offset, bool ticked) { record[offset] = ticked ? 1 : 0; }
bool getFlag(std::span<const quint8> record, std::size_t offset) { return record[offset] != 0; }

void putFloat(std::span<quint8> record, std::size_t offset, float value)
{
    const auto bits = std::bit_cast<quint32>(value);
    // 1.0f has the bits 0x3F800000 and goes out as 00 00 80 3F.
    for (std::size_t k = 0; k < 4; ++k)
        record[offset + k] = static_cast<quint8>(bits >> (8 * k));
}

float getFloat(std::span<const quint8> record, std::size_t offset)
{
    quint32 bits = 0;
    // Each byte is widened to quint32 before the shift; as a promoted int, a top byte of 0x80 or
    // more would reach the sign bit.
    for (std::size_t k = 0; k < 4; ++k)
        bits |= quint32(record[offset + k]) << (8 * k);
    return std::bit_cast<float>(bits);
}

void putUByte(std::span<quint8> record, std::size_t offset, qint64 value)
{
    record[offset] = static_cast<quint8>(value & 0xFF);
}

quint8 getUByte(std::span<const quint8> record, std::size_t offset) { return record[offset]; }

void putZeroWord(std::span<quint8> record, std::size_t offset)
{
    std::memset(record.data() + offset, 0, 4);
}

void putWord(std::span<quint8> record, std::size_t offset, quint16 value)
{
    record[offset] = static_cast<quint8>(value & 0xFF);
    record[offset + 1] = static_cast<quint8>(value >> 8);
}

void putMarker(std::span<quint8> record, std::size_t offset) { record[offset] = RecordMarker; }

} // namespace korva::codec
