#include "network_config.h"

#include "conversions.h"
#include "records.h"

#include <numeric>

namespace korva {

namespace {

QString ipEdit(int k) { return QStringLiteral("Edit_Src_Ip%1").arg(k); }
QString macEdit(int k) { return QStringLiteral("Edit_Mac%1").arg(k); }

quint8 low8(qint32 value) { return static_cast<quint8>(value & 0xFF); }

void putWord(std::span<quint8> block, std::size_t offset, quint16 value)
{
    block[offset] = static_cast<quint8>(value & 0xFF);
    block[offset + 1] = static_cast<quint8>(value >> 8);
}

} // namespace

void fillNetworkBlock(const ControlPanel &panel, NetworkBlock &block)
{
    for (int k = 1; k <= 4; ++k)
        block[std::size_t(k - 1)] = low8(StrToInt(panel.text(ipEdit(k))));
    putWord(block, kNetworkWord1Offset, kNetworkWordValue);
    putWord(block, kNetworkWord2Offset, kNetworkWordValue);
    block[kNetworkMarkerOffset] = RecordMarker;
}

void fillMacBlock(const ControlPanel &panel, MacBlock &block)
{
    for (int k = 1; k <= 6; ++k)
        block[std::size_t(k - 1)] = low8(StrToInt(QLatin1Char('x') + panel.text(macEdit(k))));
    block[kMacMarkerOffset] = RecordMarker;
}

QByteArray FramedCommand(quint8 code, std::span<const quint8> data)
{
    QByteArray frame;
    frame.reserve(qsizetype(data.size()) + 4);
    frame.append(char(0x02));
    frame.append(static_cast<char>(data.size() & 0xFF));
    frame.append(static_cast<char>(code));
    for (quint8 byte : data)
        frame.append(static_cast<char>(byte));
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

void net_disp(ControlPanel &panel, int selector, const NetworkBlock &network, const MacBlock &mac)
{
    if (selector == kNetDispNetwork) {
        for (int k = 1; k <= 4; ++k)
            panel.setText(ipEdit(k), QString::number(network[std::size_t(k - 1)]));
    } else if (selector == kNetDispMac) {
        for (int k = 1; k <= 6; ++k)
            panel.setText(macEdit(k), QStringLiteral("%1").arg(mac[std::size_t(k - 1)], 2, 16, QLatin1Char('0')).toUpper());
    }
}

} // namespace korva
