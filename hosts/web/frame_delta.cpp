#include "hosts/web/frame_delta.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>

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

}  // namespace

std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack) {
  std::vector<uint8_t> rgb;
  return EncodeFrameMessage(surface, r, ack, &rgb);
}

std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack,
                               std::vector<uint8_t>* rgb) {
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
  const size_t bytes = 3 * static_cast<size_t>(w) * h;
  if (rgb->size() < bytes) rgb->resize(bytes);
  uint8_t* p = rgb->data();
  for (int y = top; y < bottom; ++y) {
    const COLORREF* row = surface.Row(y) + left;
    for (int x = 0; x < w; ++x) {
      const COLORREF c = row[x];  // 0x00BBGGRR
      *p++ = static_cast<uint8_t>(c & 0xFF);
      *p++ = static_cast<uint8_t>((c >> 8) & 0xFF);
      *p++ = static_cast<uint8_t>((c >> 16) & 0xFF);
    }
  }
  const qoi_desc desc{static_cast<unsigned>(w), static_cast<unsigned>(h), 3, QOI_SRGB};
  int length = 0;
  void* image = qoi_encode(rgb->data(), &desc, &length);
  if (!image) return std::string();
  out.append(static_cast<const char*>(image), static_cast<size_t>(length));
  std::free(image);
  return out;
}
