#pragma once
// A surface: width x height pixels that it owns, one COLORREF per pixel
// (RGB(r, g, b) encoding, high byte zero), rows top to bottom. The screen is
// one surface of kScreenWidth x kScreenHeight; every memory bitmap holds one
// of its own size. In memory a pixel's bytes are r, g, b, 0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/gfx/geometry.h"

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
// Largest width or height a surface takes; bigger requests give 0 x 0.
constexpr int kMaxSurfaceSide = 8192;

class Surface {
 public:
  Surface() = default;
  // Negative or too large sizes give an empty surface. Pixels start black.
  Surface(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  RECT Bounds() const { return RECT{0, 0, width_, height_}; }
  bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_;
  }

  // The pixel at (x, y); 0 (black) outside the surface.
  COLORREF Pixel(int x, int y) const {
    return Contains(x, y) ? pixels_[static_cast<size_t>(y) * width_ + x] : 0;
  }
  // Writes one pixel; points outside the surface are ignored.
  void SetPixel(int x, int y, COLORREF c) {
    if (Contains(x, y)) pixels_[static_cast<size_t>(y) * width_ + x] = c & 0xFFFFFF;
  }
  // Row y, Width() pixels. REQUIRES: 0 <= y < Height().
  COLORREF* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const COLORREF* Row(int y) const {
    return pixels_.data() + static_cast<size_t>(y) * width_;
  }
  COLORREF* Data() { return pixels_.data(); }
  const COLORREF* Data() const { return pixels_.data(); }

  // Sets every pixel / the pixels of r inside the surface to c.
  void Fill(COLORREF c);
  void FillRect(const RECT& r, COLORREF c);
  // Changes the size; the pixels become black.
  void Resize(int width, int height);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<COLORREF> pixels_;
};
