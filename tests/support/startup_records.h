#pragma once

#include <QByteArray>

// The records that packing yields from the controls at their start-up
// defaults, written out byte for byte.

// Channel n (1..4): "Test chN", D1..D3 8.0, A1..A3 5.0, sensitivity 0.1, full
// scale 25.0, display 15.0/0.0, current 20.0/4.0, the marker at 92.
inline QByteArray startupChannelRecord(int n)
{
    QByteArray r = QByteArray("Test ch") + char('0' + n) + QByteArray(2, '\0'); // 0..9
    r += QByteArray(10, '\0');                                                  // 10..19
    for (int i = 0; i < 3; ++i)
        r += QByteArray::fromHex("00000041"); // 20..31 danger 8.0
    for (int i = 0; i < 3; ++i)
        r += QByteArray::fromHex("0000a040"); // 32..43 alert 5.0
    r += QByteArray(4, '\0');                 // 44..47
    r += QByteArray(8, '\0');                 // 48..55 delays 0.0
    r += QByteArray::fromHex("cdcccc3d" "0000c841" "00000000" "00007041" "00000000" "0000a041" "00008040");
    r += QByteArray(8, '\0'); // 84..91
    r += QByteArray::fromHex("aa000000");
    return r;
}

inline QByteArray startupAuxRecord()
{
    return QByteArray::fromHex("01000000" "0000a040" "0000a040" "0000a040" "00002041" "00002041" "00002041"
                               "0000c842" "00000000" "000001aa");
}

// The serial-number edit is disabled at start-up: only the slave number 1 and
// the marker.
inline QByteArray startupSystemRecord()
{
    QByteArray r(36, '\0');
    r[10] = char(0x01);
    r[32] = char(0xAA);
    return r;
}
