/*
 * Builds a complete BMP file in memory, headers first and then the pixel rows, with numbers
 * written low byte first.
 */
#pragma once
// Test helper: the bytes of a 24-bit BMP file drawn by a function of (x, y).

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/gfx/color.h"

inline std::vector<uint8_t> MakeTestBmp(int width, int height,
                                        const std::function<COLORREF(int, int)>& pixel) {
  // Rows are padded to a multiple of four bytes: a width of 3 needs 9 bytes and takes 12.
  const int rowBytes = (width * 3 + 3) / 4 * 4;
  const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> out;
  auto put16 = [&](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  out.push_back('B');
  out.push_back('M');
  put32(14 + 40 + imageBytes);
  put32(0);
  put32(14 + 40);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  put16(1);
  put16(24);
  put32(0);
  put32(imageBytes);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  // A positive height means that the bottom row is stored first, so y counts down while pixel
  // still sees y = 0 as the top. Each pixel is stored blue, green, red.
  for (int y = height - 1; y >= 0; --y) {
    int written = 0;
    for (int x = 0; x < width; ++x, written += 3) {
      const COLORREF c = pixel(x, y);
      out.push_back(GetBValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetRValue(c));
    }
    for (; written < rowBytes; ++written) out.push_back(0);
  }
  return out;
}
