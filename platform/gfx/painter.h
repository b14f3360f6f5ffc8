#pragma once
// The drawing code's view of a context: its target surface, its effective
// clip and its origin. Every write goes through here, so nothing lands outside
// the clip or the surface. Coordinates here are surface pixels.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/dc.h"

class Painter {
 public:
  explicit Painter(HDC hdc)
      : surface_(hdc ? hdc->Target() : nullptr),
        clip_(hdc ? &hdc->EffectiveClip().Rects() : nullptr),
        origin_(hdc ? hdc->Origin() : POINT{}) {}

  bool Valid() const { return surface_ && clip_ && !clip_->empty(); }
  POINT Origin() const { return origin_; }
  Surface* Target() const { return surface_; }
  // A logical rectangle in surface coordinates.
  RECT ToSurface(RECT r) const {
    OffsetRect(&r, origin_.x, origin_.y);
    return r;
  }

  // Calls f(piece) for every non-empty piece of r inside the clip.
  template <typename F>
  void ForEachPiece(const RECT& r, F f) const {
    if (!Valid()) return;
    RECT piece;
    for (const RECT& c : *clip_) {
      if (IntersectRect(&piece, &c, &r)) f(piece);
    }
  }

  // The first row of each piece is filled and copied to the others: a row
  // copy is a block move, where a fill is a store a pixel.
  void Fill(const RECT& r, COLORREF color) const {
    ForEachPiece(r, [&](const RECT& p) {
      COLORREF* first = surface_->Row(p.top) + p.left;
      const size_t n = static_cast<size_t>(p.right - p.left);
      std::fill(first, first + n, color);
      for (int y = p.top + 1; y < p.bottom; ++y) {
        std::memcpy(surface_->Row(y) + p.left, first, n * sizeof(COLORREF));
      }
    });
  }

  void Xor(const RECT& r, COLORREF mask) const {
    ForEachPiece(r, [&](const RECT& p) {
      for (int y = p.top; y < p.bottom; ++y) {
        COLORREF* row = surface_->Row(y);
        for (int x = p.left; x < p.right; ++x) row[x] ^= mask;
      }
    });
  }

  bool Inside(int x, int y) const {
    if (!Valid()) return false;
    for (const RECT& c : *clip_) {
      if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return true;
    }
    return false;
  }

  void Plot(int x, int y, COLORREF color) const {
    if (Inside(x, y)) surface_->Row(y)[x] = color;
  }

 private:
  Surface* surface_;
  const std::vector<RECT>* clip_;
  POINT origin_;
};
