#pragma once
// A region: a set of pixels kept as a list of disjoint rectangles. Windows use
// it for their visible part (the window's rectangle intersected with its
// parents' and less the siblings above it) and for their update area; device
// contexts clip every drawing operation to one.
//
// Invariant: the rectangles are non-empty and never overlap. Their order is
// not meaningful.

#include <vector>

#include "platform/gfx/geometry.h"

// Kinds returned by clip and region queries.
constexpr int ERROR_REGION = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);  // empty when r is empty

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  // The smallest rectangle holding every pixel; (0, 0)-(0, 0) when empty.
  RECT Bounds() const;
  // NULLREGION, SIMPLEREGION (one rectangle) or COMPLEXREGION.
  int Kind() const;
  bool Contains(POINT pt) const;
  // True when some pixel of r is in the region.
  bool Intersects(const RECT& r) const;
  // True when both regions hold exactly the same pixels.
  bool SameArea(const Region& other) const;

  void Clear() { rects_.clear(); }
  void SetRect(const RECT& r);
  // Keeps only the pixels also inside r / inside other.
  void IntersectRect(const RECT& r);
  void Intersect(const Region& other);
  // Removes the pixels of r / of other.
  void SubtractRect(const RECT& r);
  void Subtract(const Region& other);
  // Adds the pixels of r / of other.
  void UnionRect(const RECT& r);
  void Union(const Region& other);
  void Offset(int32_t dx, int32_t dy);

 private:
  std::vector<RECT> rects_;
};
