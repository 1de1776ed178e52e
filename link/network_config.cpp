/*
 * Builds the two kinds of command frame as plain byte arrays; writing them to the line is left to
 * the caller.
 */
#include "network_config.h"

#include <numeric>

namespace korva {

QByteArray FramedCommand(quint8 code, std::span<const quint8> data)
{
    QByteArray frame;
    frame.reserve(qsizetype(data.size()) + 4);
    frame.append(char(0x02));
    frame.append(static_cast<char>(data.size() & 0xFF));
    frame.append(static_cast<char>(code));
    for (quint8 byte : data)
        frame.append(static_cast<char>(byte));
    // Only the data is summed, not the header: data bytes 0xFF and 0x02 add up to 0x101, so 0x01
    // goes out.
    const unsigned sum = std::accumulate(data.begin(), data.end(), 0u);
    frame.append(static_cast<char>(sum & 0xFF));
    return frame;
}

QByteArray ReadRequest(quint8 code)
{
    QByteArray frame;
    frame.append(char(0x06));
    frame.append(static_cast<char>(code));
    return frame;
}

} // namespace korva
