#include "platform/gfx/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/memory_pages.h"

namespace {

// A surface this large (the screen and its copies, not the smaller bitmaps
// a page paints through at each repaint) is made once and cleared, then
// painted, at once: its fresh pages are made present in one call.
constexpr size_t kLargeSurfaceBytes = 256 * 1024;

// Sets n pixels from p to c. The compiler leaves a plain loop scalar at this
// optimisation level; past a few pixels the run is doubled with memcpy,
// which the C library copies a vector register at a time.
void FillPixels(COLORREF* p, size_t n, COLORREF c) {
  constexpr size_t kSeed = 16;
  const size_t seed = std::min(n, kSeed);
  for (size_t i = 0; i < seed; ++i) p[i] = c;
  for (size_t done = seed; done < n;) {
    const size_t copy = std::min(done, n - done);
    std::memcpy(p + done, p, copy * sizeof *p);
    done += copy;
  }
}

}  // namespace

Surface::Surface(int width, int height) { Resize(width, height); }

void Surface::Resize(int width, int height) {
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    width = 0;
    height = 0;
  }
  width_ = width;
  height_ = height;
  const size_t n = static_cast<size_t>(width) * height;
  if (n > pixels_.capacity()) {
    pixels_.clear();
    pixels_.reserve(n);  // the old pixels are not copied over
    if (n * sizeof(COLORREF) >= kLargeSurfaceBytes) {
      MakePagesPresent(pixels_.data(), n * sizeof(COLORREF));
    }
  }
  pixels_.assign(n, 0);
}

void Surface::Fill(COLORREF c) { FillPixels(pixels_.data(), pixels_.size(), c & 0xFFFFFF); }

void Surface::FillRect(const RECT& r, COLORREF c) {
  RECT bounds = Bounds();
  RECT area;
  if (!IntersectRect(&area, &r, &bounds)) return;
  c &= 0xFFFFFF;
  const size_t width = static_cast<size_t>(area.right - area.left);
  COLORREF* first = Row(area.top) + area.left;
  FillPixels(first, width, c);
  for (int y = area.top + 1; y < area.bottom; ++y) {
    std::memcpy(Row(y) + area.left, first, width * sizeof *first);
  }
}
