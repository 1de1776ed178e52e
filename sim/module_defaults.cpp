// What a module holds when it leaves the factory: a believable installation
// on a fan and its motor, in the byte layouts the module keeps.
#include "simulated_module.h"

#include <QtEndian>

#include <cstring>

namespace korva {

namespace {

// Cuts the text at kTextMaxChars and always ends it with a zero, so the field must have room for
// kTextMaxChars + 1 bytes. Bytes behind the zero are left as they were.
template <std::size_t N>
void putText(std::array<quint8, N> &bytes, std::size_t offset, const char *text)
{
    const std::size_t length = std::min<std::size_t>(std::strlen(text), kTextMaxChars);
    std::memcpy(bytes.data() + offset, text, length);
    bytes[offset + length] = 0;
}

// Copies the bits instead of converting the value, then stores them low byte first whatever the
// host's order: 85.0f is 0x42AA0000 and becomes 00 00 AA 42.
template <std::size_t N>
void putFloat(std::array<quint8, N> &bytes, std::size_t offset, float value)
{
    quint32 raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    qToLittleEndian(raw, bytes.data() + offset);
}

// Low byte first, as for floats: 502 is 0x01F6 and becomes F6 01.
template <std::size_t N>
void putWord(std::array<quint8, N> &bytes, std::size_t offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Holds what differs from channel to channel; factoryImage() writes the remaining bytes itself.
// The three danger and alert values belong together by index, one pair for each step.
struct ChannelPoint
{
    const char *name;
    quint8 used;      // 0 used, 1 not used
    quint8 inputType; // 0 accelerometer, 1 4~20mA
    quint8 unit;      // 0 mm/s RMS ... 6 gE P-P
    float danger[3];
    float alert[3];
    float delay;
    float sensitivity;
    float fullScale;
    float displayMax;
};

// Entry 0 is channel 1. Each alert lies below the danger value of its step, a relation to keep
// when editing. The unused channel has complete values too, so its record is as well formed as the
// others.
constexpr ChannelPoint Points[kChannelCount] = {
    {"Fan DE", 0, 0, 0, {7.1f, 9.0f, 11.2f}, {4.5f, 5.6f, 7.1f}, 3.0f, 0.1f, 25.0f, 15.0f},
    {"Fan NDE", 0, 0, 0, {7.1f, 9.0f, 11.2f}, {4.5f, 5.6f, 7.1f}, 3.0f, 0.1f, 25.0f, 15.0f},
    {"Motor DE", 0, 0, 4, {2.0f, 2.5f, 3.0f}, {1.0f, 1.5f, 2.0f}, 5.0f, 0.1f, 5.0f, 4.0f},
    {"Spare", 1, 1, 0, {8.0f, 8.0f, 8.0f}, {5.0f, 5.0f, 5.0f}, 0.0f, 0.1f, 25.0f, 15.0f},
};

} // namespace

SettingsImage SimulatedModule::factoryImage()
{
    // Starts with every byte zero, so offsets not written below read as 0.
    SettingsImage image{};

    // System: serial number, Modbus slave 7 at 9600 8N1.
    putText(image, kSystemOffset + 0, "21070415");
    image[kSystemOffset + 10] = 7;
    image[kSystemOffset + 11] = 0;
    image[kSystemOffset + 12] = 0;
    image[kSystemOffset + 13] = 0;
    image[kSystemOffset + 14] = 0;
    // Each record ends its own setup with this marker, at an offset of its own: 32 here, 92 in a
    // channel, 39 in AUX.
    image[kSystemOffset + 32] = RecordMarker;

    // Channels count from 1, as channelOffset() takes them, while the table counts from 0.
    for (std::size_t channel = 1; channel <= kChannelCount; ++channel) {
        const ChannelPoint &point = Points[channel - 1];
        const std::size_t base = channelOffset(channel);
        putText(image, base + 0, point.name);
        image[base + 10] = point.used;
        image[base + 11] = point.inputType;
        image[base + 13] = point.unit;
        image[base + 14] = 0;                    // voltage check on
        image[base + 15] = channel <= 2 ? 1 : 0; // speed sync on the fan
        image[base + 16] = 0;
        // Two runs of three floats: danger at 20, 24 and 28, alert at 32, 36 and 40.
        for (std::size_t step = 0; step < 3; ++step) {
            putFloat(image, base + 20 + 4 * step, point.danger[step]);
            putFloat(image, base + 32 + 4 * step, point.alert[step]);
        }
        image[base + 44] = 0; // relay NE
        image[base + 45] = 1; // danger latches
        image[base + 46] = 0; // alert does not
        // One delay from the table fills both fields, at 48 and 52.
        putFloat(image, base + 48, point.delay);
        putFloat(image, base + 52, point.delay);
        putFloat(image, base + 56, point.sensitivity);
        putFloat(image, base + 60, point.fullScale);
        putFloat(image, base + 68, point.displayMax);
        putFloat(image, base + 72, 0.0f);
        putFloat(image, base + 76, 20.0f);
        putFloat(image, base + 80, 4.0f);
        image[base + 92] = RecordMarker;
    }

    // AUX: two pulses a turn, speed window 600..1800 rpm, temperature alert 85.
    const std::size_t aux = kAuxOffset;
    image[aux + 0] = 2;
    // The first three limits fall from 600 to 500 and the next three rise from 1800 to 1900, so
    // each group moves outward from the speed window.
    putFloat(image, aux + 4, 600.0f);
    putFloat(image, aux + 8, 550.0f);
    putFloat(image, aux + 12, 500.0f);
    putFloat(image, aux + 16, 1800.0f);
    putFloat(image, aux + 20, 1850.0f);
    putFloat(image, aux + 24, 1900.0f);
    putFloat(image, aux + 28, 85.0f);
    image[aux + 32] = 1; // 10 mV per degree sensor
    image[aux + 33] = 0;
    image[aux + 36] = 0; // speed used
    image[aux + 37] = 0; // temperature used
    image[aux + 38] = 3; // event count
    image[aux + 39] = RecordMarker;
    return image;
}

// Address, mask and gateway are copied in the order they are written, first number first, while
// the 16-bit words go in low byte first. The gateway stands apart from the other two, behind the
// words at 8 and 10.
SimulatedModule::NetworkBlock SimulatedModule::factoryNetworkBlock()
{
    NetworkBlock block{};
    const quint8 address[4] = {192, 168, 0, 40};
    const quint8 mask[4] = {255, 255, 255, 0};
    const quint8 gateway[4] = {192, 168, 0, 1};
    std::memcpy(block.data() + 0, address, 4);
    std::memcpy(block.data() + 4, mask, 4);
    putWord(block, 8, 7);
    putWord(block, 10, 7);
    std::memcpy(block.data() + 12, gateway, 4);
    putWord(block, 16, 502); // Modbus/TCP port
    block[20] = RecordMarker;
    block[21] = 1;
    return block;
}

SimulatedModule::MacBlock SimulatedModule::factoryMacBlock()
{
    // Six address bytes in written order, the marker at index 6, then two zero bytes.
    return MacBlock{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xEE, RecordMarker, 0x00, 0x00};
}

} // namespace korva
