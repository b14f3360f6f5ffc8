/*
 * Tests, combines and moves rectangles by plain edge arithmetic. IntersectRect and UnionRect rely
 * on IsRectEmpty, which counts null as empty.
 */
#include "platform/gfx/geometry.h"

#include <algorithm>

bool SetRect(RECT* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!r) return false;
  *r = RECT{left, top, right, bottom};
  return true;
}

bool SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }

bool IsRectEmpty(const RECT* r) {
  return !r || r->right <= r->left || r->bottom <= r->top;
}

bool IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out) return false;
  if (!a || !b) {
    *out = RECT{};
    return false;
  }
  // Built in a local, since out may be a or b. Rectangles that only touch give zero width or
  // height and count as empty.
  RECT x{std::max(a->left, b->left), std::max(a->top, b->top),
         std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&x)) {
    *out = RECT{};
    return false;
  }
  *out = x;
  return true;
}

bool UnionRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out) return false;
  const bool aEmpty = IsRectEmpty(a);
  const bool bEmpty = IsRectEmpty(b);
  if (aEmpty && bEmpty) {
    *out = RECT{};
    return false;
  }
  // An empty side must stay out of the min and max: (0, 0)-(0, 0) would stretch (5, 5)-(9, 9) to
  // the origin.
  if (aEmpty) {
    *out = *b;
  } else if (bEmpty) {
    *out = *a;
  } else {
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  }
  return true;
}

bool OffsetRect(RECT* r, int32_t dx, int32_t dy) {
  if (!r) return false;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return true;
}

bool InflateRect(RECT* r, int32_t dx, int32_t dy) {
  if (!r) return false;
  // Edges are not swapped when they cross: width 4 with dx -3 becomes -2, which IsRectEmpty
  // reports as empty.
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return true;
}

bool PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}

bool EqualRect(const RECT* a, const RECT* b) { return a && b && *a == *b; }
