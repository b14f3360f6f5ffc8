#pragma once
// Test support: a small surface with a context drawing on all of it.

#include <string>

#include "platform/gfx/gfx.h"

class TestCanvas {
 public:
  TestCanvas(int width, int height, COLORREF ground = RGB(255, 255, 255))
      : surface_(width, height) {
    surface_.Fill(ground);
    dc_ = CreateSurfaceDC(&surface_, POINT{0, 0}, Region(surface_.Bounds()));
  }
  ~TestCanvas() { DeleteDC(dc_); }
  TestCanvas(const TestCanvas&) = delete;
  TestCanvas& operator=(const TestCanvas&) = delete;

  HDC dc() const { return dc_; }
  Surface& surface() { return surface_; }
  COLORREF At(int x, int y) const { return surface_.Pixel(x, y); }

  // Rows of the surface as text, one character a pixel: '#' for `ink`, '.'
  // for anything else. Shows a shape in a failure message.
  std::string Picture(COLORREF ink, RECT r) const {
    std::string out;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) out += surface_.Pixel(x, y) == ink ? '#' : '.';
      out += '\n';
    }
    return out;
  }

  // The smallest rectangle holding every pixel that differs from `ground`.
  RECT InkBounds(COLORREF ground) const {
    RECT bounds{};
    for (int y = 0; y < surface_.Height(); ++y) {
      for (int x = 0; x < surface_.Width(); ++x) {
        if (surface_.Pixel(x, y) != ground) {
          RECT p{x, y, x + 1, y + 1};
          UnionRect(&bounds, &bounds, &p);
        }
      }
    }
    return bounds;
  }

 private:
  Surface surface_;
  HDC dc_;
};
