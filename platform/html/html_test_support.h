#pragma once
// Test support for the HTML control: BMP files made in code, and a page
// layout written out as text so that two layouts compare in one line.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/html/html_layout.h"

// A 24-bit BMP file of width x height pixels of one colour.
inline std::vector<uint8_t> SolidBmp(int width, int height, COLORREF color) {
  const int row = (width * 3 + 3) / 4 * 4;
  const uint32_t size = 54 + static_cast<uint32_t>(row * height);
  std::vector<uint8_t> b(size, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &b[54 + static_cast<size_t>(y * row + x * 3)];
      p[0] = GetBValue(color);
      p[1] = GetGValue(color);
      p[2] = GetRValue(color);
    }
  }
  return b;
}

// Every line and fragment of a layout, one line of text each.
inline std::string DumpLayout(const PageLayout& layout) {
  std::string out;
  for (const PageLayout::Line& l : layout.Lines()) {
    out += std::to_string(l.start) + "-" + std::to_string(l.end) + " y" + std::to_string(l.top) +
           " h" + std::to_string(l.height) + " b" + std::to_string(l.baseline) + ":";
    for (uint32_t f = l.fragmentBegin; f < l.fragmentEnd; ++f) {
      const PageLayout::Fragment& g = layout.Fragments()[f];
      out += " [" + std::to_string(g.start) + "," + std::to_string(g.end) + " x" +
             std::to_string(g.x) + " w" + std::to_string(g.width) + " t" +
             std::to_string(g.top) + " s" + std::to_string(g.style) + " p" +
             std::to_string(g.picture) + "]";
    }
    out += "\n";
  }
  return out;
}
