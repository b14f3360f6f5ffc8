/*
 * Does set arithmetic on pixel areas held as lists of disjoint rectangles. Everything that removes
 * or adds area rests on one step, cutting a rectangle out of another into at most four pieces;
 * union is built from it by adding only what is not yet covered. Operations that filter or cut
 * build a new list and swap it in.
 */
#include "platform/gfx/region.h"

#include <algorithm>

namespace {

// Appends the parts of a that lie outside b (at most four rectangles: the
// bands above and below b, then the pieces left and right of it).
void AppendDifference(const RECT& a, const RECT& b, std::vector<RECT>* out) {
  RECT overlap;
  if (!IntersectRect(&overlap, &a, &b)) {
    out->push_back(a);
    return;
  }
  // The bands take the full width of a, so the side pieces below are limited to the overlap's rows
  // and no two pieces share a pixel. Cutting (20, 20)-(60, 60) out of (0, 0)-(100, 100) gives
  // bands for rows 0-19 and 60-99, and side pieces for rows 20-59.
  if (a.top < overlap.top) out->push_back(RECT{a.left, a.top, a.right, overlap.top});
  if (overlap.bottom < a.bottom) out->push_back(RECT{a.left, overlap.bottom, a.right, a.bottom});
  if (a.left < overlap.left) {
    out->push_back(RECT{a.left, overlap.top, overlap.left, overlap.bottom});
  }
  if (overlap.right < a.right) {
    out->push_back(RECT{overlap.right, overlap.top, a.right, overlap.bottom});
  }
}

}  // namespace

Region::Region(const RECT& r) { SetRect(r); }

RECT Region::Bounds() const {
  RECT bounds{};
  // The :: is needed because the member UnionRect hides the free function.
  for (const RECT& r : rects_) ::UnionRect(&bounds, &bounds, &r);
  return bounds;
}

// Neighbouring rectangles are not merged, so two that together form one larger rectangle still
// count as COMPLEXREGION.
int Region::Kind() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(POINT pt) const {
  for (const RECT& r : rects_) {
    if (PtInRect(&r, pt)) return true;
  }
  return false;
}

bool Region::Intersects(const RECT& r) const {
  RECT overlap;
  for (const RECT& mine : rects_) {
    if (::IntersectRect(&overlap, &mine, &r)) return true;
  }
  return false;
}

// The same pixels can be cut into different rectangles, so the lists can't be compared directly.
// Both differences must be empty; one alone would also accept a subset.
bool Region::SameArea(const Region& other) const {
  Region a = *this;
  a.Subtract(other);
  if (!a.IsEmpty()) return false;
  Region b = other;
  b.Subtract(*this);
  return b.IsEmpty();
}

void Region::SetRect(const RECT& r) {
  rects_.clear();
  if (!IsRectEmpty(&r)) rects_.push_back(r);
}

void Region::IntersectRect(const RECT& r) {
  std::vector<RECT> kept;
  kept.reserve(rects_.size());
  RECT overlap;
  for (const RECT& mine : rects_) {
    if (::IntersectRect(&overlap, &mine, &r)) kept.push_back(overlap);
  }
  rects_.swap(kept);
}

// Both lists are disjoint, so a pixel lies in at most one pair and the overlaps are disjoint too.
void Region::Intersect(const Region& other) {
  std::vector<RECT> kept;
  RECT overlap;
  for (const RECT& mine : rects_) {
    for (const RECT& theirs : other.rects_) {
      if (::IntersectRect(&overlap, &mine, &theirs)) kept.push_back(overlap);
    }
  }
  rects_.swap(kept);
}

void Region::SubtractRect(const RECT& r) {
  if (IsRectEmpty(&r)) return;
  std::vector<RECT> kept;
  kept.reserve(rects_.size() + 4);
  for (const RECT& mine : rects_) AppendDifference(mine, r, &kept);
  rects_.swap(kept);
}

void Region::Subtract(const Region& other) {
  for (const RECT& r : other.rects_) {
    if (rects_.empty()) return;
    SubtractRect(r);
  }
}

// Only the part not yet covered is appended, which keeps the list disjoint. Adding (5, 5)-(15, 15)
// to (0, 0)-(10, 10) appends (5, 10)-(15, 15) and (10, 5)-(15, 10).
void Region::UnionRect(const RECT& r) {
  if (IsRectEmpty(&r)) return;
  Region added(r);
  added.Subtract(*this);
  rects_.insert(rects_.end(), added.rects_.begin(), added.rects_.end());
}

void Region::Union(const Region& other) {
  for (const RECT& r : other.rects_) UnionRect(r);
}

void Region::Offset(int32_t dx, int32_t dy) {
  for (RECT& r : rects_) OffsetRect(&r, dx, dy);
}
