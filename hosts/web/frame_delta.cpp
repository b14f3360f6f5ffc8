#include "hosts/web/frame_delta.h"

#include <algorithm>
#include <cstring>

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

std::string EncodeBase64(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  if (i + 1 == bytes.size()) {
    const uint32_t v = uint32_t{bytes[i]} << 16;
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out += "==";
  } else if (i + 2 == bytes.size()) {
    const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    out.push_back(kAlphabet[v >> 18]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}
