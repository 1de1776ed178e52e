#pragma once

#include "records.h"

#include <array>
#include <cstddef>
#include <span>

namespace korva {

// What kind of control shows an encoding.
enum class ControlKind : quint8 { TextField, Selector, CheckBox };

constexpr ControlKind controlKindOf(Encoding e)
{
    switch (e) {
    case Encoding::Selection:
    case Encoding::Count: return ControlKind::Selector;
    case Encoding::Flag: return ControlKind::CheckBox;
    default: return ControlKind::TextField;
    }
}

// One row of a record or block table: a setting and the control that holds
// it, or bytes that no control holds (a zero word, a fixed word, the marker,
// unused bytes).
struct FieldDesc {
    const char *control = nullptr;        // control name, or for a channel field its prefix; none for other bytes
    quint16 offset = 0;
    Encoding encoding = Encoding::Unused;
    const char *field = nullptr;          // the setting's key in its section ("alarm_delay")
    const char *caption = nullptr;        // the setting as the window names it (UTF-8)
    const char *initial = "";             // an edit's start-up text
    std::span<const char *const> items{}; // a selector's items, in order; it starts on the first
    quint16 length = 0;                   // the byte count of an Unused row
    int kind = -1;                        // a channel setting's field kind, else -1
};

constexpr bool holdsSetting(const FieldDesc &row) { return row.control != nullptr; }
constexpr std::size_t byteCount(const FieldDesc &row)
{
    return row.encoding == Encoding::Unused ? row.length : encodedSize(row.encoding);
}

// Row builders, so that a table reads as one row per line.
namespace row {
constexpr FieldDesc edit(const char *control, quint16 offset, Encoding encoding, const char *field, const char *caption,
                         const char *initial, int kind = -1)
{
    return {control, offset, encoding, field, caption, initial, {}, 0, kind};
}
constexpr FieldDesc pick(const char *control, quint16 offset, Encoding encoding, const char *field, const char *caption,
                         std::span<const char *const> items, int kind = -1)
{
    return {control, offset, encoding, field, caption, "", items, 0, kind};
}
constexpr FieldDesc tick(const char *control, quint16 offset, const char *field, const char *caption, int kind = -1)
{
    return {control, offset, Encoding::Flag, field, caption, "", {}, 0, kind};
}
constexpr FieldDesc zeroWord(quint16 offset) { return {nullptr, offset, Encoding::ZeroWord}; }
constexpr FieldDesc networkWord(quint16 offset) { return {nullptr, offset, Encoding::NetworkWord}; }
constexpr FieldDesc marker(quint16 offset) { return {nullptr, offset, Encoding::Marker}; }
constexpr FieldDesc unused(quint16 offset, quint16 length) { return {nullptr, offset, Encoding::Unused, nullptr, nullptr, "", {}, length}; }
} // namespace row

// True when the rows cover bytes 0..size-1 of their record, each exactly
// once, and every row is well formed: a setting has a control, a field name
// and a caption, a selector has items, bytes no control holds have none.
template<std::size_t N>
constexpr bool fillsRecord(const std::array<FieldDesc, N> &rows, std::size_t size)
{
    std::array<int, 512> covered{};
    if (size > covered.size())
        return false;
    for (const FieldDesc &r : rows) {
        const std::size_t count = byteCount(r);
        if (count == 0 || r.offset + count > size)
            return false;
        const bool setting = r.encoding != Encoding::ZeroWord && r.encoding != Encoding::NetworkWord
                             && r.encoding != Encoding::Marker && r.encoding != Encoding::Unused;
        if (setting != holdsSetting(r) || (setting && (!r.field || !r.caption)))
            return false;
        if ((controlKindOf(r.encoding) == ControlKind::Selector && setting) != !r.items.empty())
            return false;
        for (std::size_t b = r.offset; b < r.offset + count; ++b)
            ++covered[b];
    }
    for (std::size_t b = 0; b < size; ++b) {
        if (covered[b] != 1)
            return false;
    }
    return true;
}

// True when the settings among the rows carry the field kinds 0..count-1,
// each once, and no other row carries one.
template<std::size_t N>
constexpr bool hasKinds(const std::array<FieldDesc, N> &rows, std::size_t count)
{
    std::array<int, 64> seen{};
    if (count > seen.size())
        return false;
    for (const FieldDesc &r : rows) {
        if (holdsSetting(r) != (r.kind >= 0) || (r.kind >= 0 && std::size_t(r.kind) >= count))
            return false;
        if (r.kind >= 0)
            ++seen[std::size_t(r.kind)];
    }
    for (std::size_t k = 0; k < count; ++k) {
        if (seen[k] != 1)
            return false;
    }
    return true;
}

// The settings among the rows, in field-kind order.
template<std::size_t Count, std::size_t N>
constexpr std::array<FieldDesc, Count> byKind(const std::array<FieldDesc, N> &rows)
{
    std::array<FieldDesc, Count> out{};
    for (const FieldDesc &r : rows) {
        if (r.kind >= 0)
            out[std::size_t(r.kind)] = r;
    }
    return out;
}

} // namespace korva
