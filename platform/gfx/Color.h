/*
 * Packs and unpacks the two colour layouts, converts between them and turns either into a QColor.
 * The conversions go through the channel helpers, so the byte order is settled in few places.
 */
#pragma once

#include <cstdint>

#include <QColor>

namespace platform::gfx {

// GDI colours are 0x00BBGGRR; GDI+ colours are 0xAARRGGBB. Both stay plain numbers, as the code above
// stores and compares them.
using COLORREF = uint32_t;
using ARGB = uint32_t;

constexpr COLORREF rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t getRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t getGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t getBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// The casts come before the shifts because a uint8_t would widen to a signed int, which an alpha
// of 128 or more shifted by 24 does not fit.
constexpr ARGB argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
}
// Red and blue change places: 0x000080FF becomes 0xFFFF8000 with the default alpha.
constexpr ARGB argbFromColorRef(COLORREF c, uint8_t alpha = 0xFF) {
    return argb(alpha, getRValue(c), getGValue(c), getBValue(c));
}
// Alpha is dropped, so only opaque colours survive a round trip.
constexpr COLORREF colorRefFromArgb(ARGB c) {
    return rgb(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
}

inline QColor toQColor(COLORREF c) { return QColor(getRValue(c), getGValue(c), getBValue(c)); }
inline QColor argbToQColor(ARGB c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF),
                  static_cast<int>(c >> 24));
}

} // namespace platform::gfx
