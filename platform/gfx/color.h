#pragma once
// Colours in the platform's encoding: red in the low byte, then green, then
// blue, the high byte zero. RGB(r, g, b) = r | g << 8 | b << 16, so code may
// combine colour values arithmetically (the headword list alternates its
// stripes by an XOR on them).

#include <cstdint>

using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 |
         static_cast<COLORREF>(b) << 16;
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>(c >> 16); }

// Returned by colour setters when the context is null.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
