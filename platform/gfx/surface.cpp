#include "platform/gfx/surface.h"

#include <algorithm>

Surface::Surface(int width, int height) { Resize(width, height); }

void Surface::Resize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    width = 0;
    height = 0;
  }
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * height, 0);
}

void Surface::Fill(COLORREF c) { std::fill(pixels_.begin(), pixels_.end(), c & 0xFFFFFF); }

void Surface::FillRect(const RECT& r, COLORREF c) {
  RECT bounds = Bounds();
  RECT area;
  if (!IntersectRect(&area, &r, &bounds)) return;
  c &= 0xFFFFFF;
  for (int y = area.top; y < area.bottom; ++y) {
    std::fill(Row(y) + area.left, Row(y) + area.right, c);
  }
}
