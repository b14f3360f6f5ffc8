#include "platform/gfx/surface.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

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

// A large surface is written whole as soon as it is made (cleared, then
// painted), so its fresh pages are made present in one call rather than
// taken one fault at a time, which costs several times as much. A kernel
// without the call leaves them to the faults, as before.
void MakePagesPresent(void* p, size_t bytes) {
#if defined(MADV_POPULATE_WRITE)
  constexpr size_t kLargeSurfaceBytes = 64 * 1024;
  if (bytes < kLargeSurfaceBytes) return;
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(page - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)p;
  (void)bytes;
#endif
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
    MakePagesPresent(pixels_.data(), n * sizeof(COLORREF));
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
