#pragma once
// Points, sizes and rectangles in pixels. A rectangle holds the pixels
// left <= x < right and top <= y < bottom: right and bottom are exclusive, so
// its width is right - left. A rectangle whose right <= left or bottom <= top
// is empty. The helpers take pointers where the platform's callers pass
// addresses, and never read through a null one.

#include <cstdint>

using UINT = uint32_t;

struct POINT {
  int32_t x = 0;
  int32_t y = 0;
};

struct SIZE {
  int32_t cx = 0;
  int32_t cy = 0;
};

struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const SIZE& a, const SIZE& b) { return a.cx == b.cx && a.cy == b.cy; }
inline bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline int32_t RectWidth(const RECT& r) { return r.right - r.left; }
inline int32_t RectHeight(const RECT& r) { return r.bottom - r.top; }

// Sets *r to (left, top)-(right, bottom). Returns false for a null r.
bool SetRect(RECT* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Sets *r to the empty rectangle (0, 0)-(0, 0).
bool SetRectEmpty(RECT* r);
// True when r is null or holds no pixel.
bool IsRectEmpty(const RECT* r);
// Stores the overlap of a and b in *out (which may be a or b) and returns true
// when it holds a pixel; an empty overlap is stored as (0, 0)-(0, 0).
bool IntersectRect(RECT* out, const RECT* a, const RECT* b);
// Stores the smallest rectangle holding a and b; empty inputs are ignored.
// Returns true when the result holds a pixel.
bool UnionRect(RECT* out, const RECT* a, const RECT* b);
// Moves r by (dx, dy).
bool OffsetRect(RECT* r, int32_t dx, int32_t dy);
// Grows r by dx on the left and the right and dy at the top and the bottom
// (negative values shrink it).
bool InflateRect(RECT* r, int32_t dx, int32_t dy);
// True when pt lies inside r (left and top inclusive, right and bottom not).
bool PtInRect(const RECT* r, POINT pt);
bool EqualRect(const RECT* a, const RECT* b);
