#include "hosts/web/frame_delta.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

RECT ChangedBounds(const Surface& before, const Surface& after) {
  if (before.Width() != after.Width() || before.Height() != after.Height()) return after.Bounds();
  const int w = after.Width();
  RECT r{w, after.Height(), 0, 0};
  for (int y = 0; y < after.Height(); ++y) {
    const COLORREF* a = before.Row(y);
    const COLORREF* b = after.Row(y);
    if (std::memcmp(a, b, sizeof(COLORREF) * static_cast<size_t>(w)) == 0) continue;
    int left = 0;
    while (a[left] == b[left]) ++left;
    int right = w;
    while (a[right - 1] == b[right - 1]) --right;
    r.left = std::min<int>(r.left, left);
    r.right = std::max<int>(r.right, right);
    r.top = std::min<int>(r.top, y);
    r.bottom = y + 1;
  }
  if (r.right <= r.left) return RECT{0, 0, 0, 0};
  return r;
}

void CopyRegion(const Surface& surface, const RECT& r, Surface* out) {
  const int left = std::max(0, static_cast<int>(r.left));
  const int top = std::max(0, static_cast<int>(r.top));
  const int right = std::min(surface.Width(), static_cast<int>(r.right));
  const int bottom = std::min(surface.Height(), static_cast<int>(r.bottom));
  if (right <= left || bottom <= top) {
    out->Resize(0, 0);
    return;
  }
  out->Resize(right - left, bottom - top);
  for (int y = top; y < bottom; ++y) {
    std::memcpy(out->Row(y - top), surface.Row(y) + left,
                sizeof(COLORREF) * static_cast<size_t>(right - left));
  }
}

namespace {

void PutU16(std::string* out, size_t at, uint32_t v) {
  (*out)[at] = static_cast<char>(v & 0xFF);
  (*out)[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// How many of the n pixels from p are px (their 24 bits), counted up to the
// first that is not.
int RunLength(const COLORREF* p, int n, uint32_t px) {
  int k = 0;
#if defined(__SSE2__)
  const __m128i mask = _mm_set1_epi32(0xFFFFFF);
  const __m128i want = _mm_set1_epi32(static_cast<int>(px));
  for (; k + 4 <= n; k += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const int same = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(four, mask), want));
    if (same != 0xFFFF) return k + std::countr_one(static_cast<unsigned>(same)) / 4;
  }
#endif
  while (k < n && (p[k] & 0xFFFFFF) == px) ++k;
  return k;
}

// The QOI image (3 channels, sRGB) of the w x h pixels at (left, top) into
// out, which has room for the largest (LargestFrameImage). Its bytes
// are those of libqoi's qoi_encode for the same pixels as R G B, read here
// straight from the surface's words: no copy of the pixels on the way. The
// alpha of every pixel is 255, as the format has it for 3 channels, so a
// pixel is its 24 bits and no RGBA chunk is ever due. Returns the length.
size_t EncodeQoi(const Surface& surface, int left, int top, int w, int h, uint8_t* out) {
  uint8_t* p = out;
  auto put32 = [&p](uint32_t v) {
    *p++ = static_cast<uint8_t>(v >> 24);
    *p++ = static_cast<uint8_t>(v >> 16);
    *p++ = static_cast<uint8_t>(v >> 8);
    *p++ = static_cast<uint8_t>(v);
  };
  put32(0x716f6966);  // "qoif"
  put32(static_cast<uint32_t>(w));
  put32(static_cast<uint32_t>(h));
  *p++ = 3;  // channels
  *p++ = 0;  // sRGB
  constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no 24-bit pixel: an unused slot
  uint32_t index[64];
  std::fill(std::begin(index), std::end(index), kEmpty);
  uint32_t prev = 0;  // black, opaque
  int run = 0;
  for (int y = 0; y < h; ++y) {
    const COLORREF* row = surface.Row(top + y) + left;
    for (int x = 0; x < w; ++x) {
      const uint32_t px = row[x] & 0xFFFFFF;  // 0x00BBGGRR
      if (px == prev) {
        // A screen is mostly runs (a white page, a bar of one colour): the
        // run is measured at once and told in runs of 62 at most.
        const int n = RunLength(row + x, w - x, prev);
        run += n;
        for (; run >= 62; run -= 62) *p++ = static_cast<uint8_t>(0xC0 | 61);  // QOI_OP_RUN
        x += n - 1;
        continue;
      }
      if (run > 0) {
        *p++ = static_cast<uint8_t>(0xC0 | (run - 1));
        run = 0;
      }
      const int r = px & 0xFF, g = (px >> 8) & 0xFF, b = (px >> 16) & 0xFF;
      const int slot = (r * 3 + g * 5 + b * 7 + 255 * 11) % 64;
      if (index[slot] == px) {
        *p++ = static_cast<uint8_t>(slot);  // QOI_OP_INDEX
      } else {
        index[slot] = px;
        const auto vr = static_cast<signed char>(r - static_cast<int>(prev & 0xFF));
        const auto vg = static_cast<signed char>(g - static_cast<int>((prev >> 8) & 0xFF));
        const auto vb = static_cast<signed char>(b - static_cast<int>((prev >> 16) & 0xFF));
        const auto vgr = static_cast<signed char>(vr - vg);
        const auto vgb = static_cast<signed char>(vb - vg);
        if (vr > -3 && vr < 2 && vg > -3 && vg < 2 && vb > -3 && vb < 2) {
          *p++ = static_cast<uint8_t>(0x40 | (vr + 2) << 4 | (vg + 2) << 2 | (vb + 2));  // DIFF
        } else if (vgr > -9 && vgr < 8 && vg > -33 && vg < 32 && vgb > -9 && vgb < 8) {
          *p++ = static_cast<uint8_t>(0x80 | (vg + 32));  // LUMA
          *p++ = static_cast<uint8_t>((vgr + 8) << 4 | (vgb + 8));
        } else {
          *p++ = 0xFE;  // QOI_OP_RGB
          *p++ = static_cast<uint8_t>(r);
          *p++ = static_cast<uint8_t>(g);
          *p++ = static_cast<uint8_t>(b);
        }
      }
      prev = px;
    }
  }
  if (run > 0) *p++ = static_cast<uint8_t>(0xC0 | (run - 1));
  for (int i = 0; i < 7; ++i) *p++ = 0;
  *p++ = 1;
  return static_cast<size_t>(p - out);
}

}  // namespace

// The most bytes the image of w x h pixels can take.
static size_t LargestFrameImage(int w, int h) {
  return 14 + 4 * static_cast<size_t>(std::max(w, 0)) * std::max(h, 0) + 8;
}

uint8_t* FrameRoom::Get(size_t n) {
  if (size_ < n) {
    bytes_.reset(new uint8_t[n]);  // left uninitialised: untouched
    size_ = n;
  }
  return bytes_.get();
}

void FrameRoom::Prepare(int w, int h, size_t touchBytes) {
  const size_t n = LargestFrameImage(w, h);
  std::memset(Get(n), 0, std::min(n, touchBytes));
}

std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack) {
  FrameRoom room;
  return EncodeFrameMessage(surface, r, ack, &room);
}

std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack,
                               FrameRoom* room) {
  const int left = std::max(0, static_cast<int>(r.left));
  const int top = std::max(0, static_cast<int>(r.top));
  const int right = std::min(surface.Width(), static_cast<int>(r.right));
  const int bottom = std::min(surface.Height(), static_cast<int>(r.bottom));
  const int w = right > left && bottom > top ? right - left : 0;
  const int h = w > 0 ? bottom - top : 0;
  std::string out(kFrameHeadBytes, '\0');
  PutU16(&out, 0, ack & 0xFFFF);
  PutU16(&out, 2, ack >> 16);
  PutU16(&out, 4, w ? left : 0);
  PutU16(&out, 6, h ? top : 0);
  PutU16(&out, 8, w);
  PutU16(&out, 10, h);
  if (w == 0) return out;
  uint8_t* image = room->Get(LargestFrameImage(w, h));
  const size_t length = EncodeQoi(surface, left, top, w, h, image);
  out.append(reinterpret_cast<const char*>(image), length);
  return out;
}
