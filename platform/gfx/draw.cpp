/*
 * Draws lines, rectangles, polygons, single pixels and block transfers on a context's target. A
 * typical call checks its arguments, builds a Painter for the context, turns logical coordinates
 * into surface pixels by adding the origin, and writes through the Painter. Outlines go through
 * DrawLine, which leaves out its end point, so the side that follows draws the shared corner.
 * Raster operations split into source-free ones, handled by PatBlt, and those that read a source,
 * handled by BitBlt.
 */
#include "platform/gfx/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gfx/painter.h"
#include "platform/gfx/text.h"

namespace {

// A line from (x0, y0) towards (x1, y1) in surface pixels, the end point left
// out, each point drawn as a square of the pen's width.
void DrawLine(const Painter& painter, int x0, int y0, int x1, int y1, HPEN pen) {
  if (!pen || pen->IsNull() || !painter.Valid()) return;
  const COLORREF color = pen->Color();
  const int w = pen->Width();
  // An even width puts the extra pixel to the right and below: width 2 covers x to x + 1, width 3
  // covers x - 1 to x + 1.
  const int before = (w - 1) / 2;
  auto put = [&](int x, int y) {
    if (w == 1) {
      painter.Plot(x, y, color);
    } else {
      painter.Fill(RECT{x - before, y - before, x - before + w, y - before + w}, color);
    }
  };
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  // err decides which axis steps next, using integers only. From (0, 0) to (3, 1), err starts at 3
  // - 1 = 2 and the points drawn are (0, 0), (1, 0) and (2, 1); (3, 1) ends the loop undrawn.
  // Equal end points draw nothing.
  int err = dx + dy;
  int x = x0;
  int y = y0;
  while (x != x1 || y != y1) {
    put(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

bool UsesSource(uint32_t rop) {
  return rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT ||
         rop == NOTSRCCOPY;
}

bool KnownPatternOp(uint32_t rop) {
  return rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS ||
         rop == WHITENESS;
}

// Applies a source-free raster operation to the surface rectangle r.
void ApplyPattern(const Painter& painter, const RECT& r, uint32_t rop, HBRUSH brush) {
  switch (rop) {
    case PATCOPY:
      if (brush && !brush->IsHollow()) painter.Fill(r, brush->Color());
      break;
    case PATINVERT:
      if (brush && !brush->IsHollow()) painter.Xor(r, brush->Color());
      break;
    // Flips the 24 colour bits, so applying it twice brings the picture back.
    case DSTINVERT: painter.Xor(r, 0xFFFFFF); break;
    case BLACKNESS: painter.Fill(r, RGB(0, 0, 0)); break;
    case WHITENESS: painter.Fill(r, RGB(255, 255, 255)); break;
  }
}

}  // namespace

bool FillRect(HDC hdc, const RECT* r, HBRUSH brush) {
  if (!hdc || !r || !brush) return false;
  if (brush->IsHollow()) return true;
  Painter painter(hdc);
  painter.Fill(painter.ToSurface(*r), brush->Color());
  return true;
}

void FillSolidRect(HDC hdc, const RECT* r, COLORREF color) {
  if (!hdc || !r) return;
  // The fill takes its colour from the context's background colour, which stays changed after the
  // call.
  SetBkColor(hdc, color);
  ExtTextOut(hdc, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
}

bool FrameRect(HDC hdc, const RECT* r, HBRUSH brush) {
  if (!hdc || !r || !brush) return false;
  if (IsRectEmpty(r) || brush->IsHollow()) return true;
  Painter painter(hdc);
  const RECT s = painter.ToSurface(*r);
  const COLORREF c = brush->Color();
  painter.Fill(RECT{s.left, s.top, s.right, s.top + 1}, c);
  painter.Fill(RECT{s.left, s.bottom - 1, s.right, s.bottom}, c);
  painter.Fill(RECT{s.left, s.top + 1, s.left + 1, s.bottom - 1}, c);
  painter.Fill(RECT{s.right - 1, s.top + 1, s.right, s.bottom - 1}, c);
  return true;
}

bool InvertRect(HDC hdc, const RECT* r) {
  if (!hdc || !r) return false;
  Painter painter(hdc);
  painter.Xor(painter.ToSurface(*r), 0xFFFFFF);
  return true;
}

bool DrawFocusRect(HDC hdc, const RECT* r) {
  if (!hdc || !r) return false;
  if (IsRectEmpty(r)) return true;
  Painter painter(hdc);
  const RECT s = painter.ToSurface(*r);
  Surface* target = painter.Target();
  auto flip = [&](int x, int y) {
    // Works on alternate pixels by surface coordinates. XOR means a second call with the same
    // rectangle, origin and clip removes the frame, provided no pixel is flipped twice in one
    // call. Inside is tested first because the write goes straight to the surface row.
    if (((x + y) & 1) == 0 && painter.Inside(x, y)) target->Row(y)[x] ^= 0xFFFFFF;
  };
  for (int x = s.left; x < s.right; ++x) {
    flip(x, s.top);
    // In a rectangle one pixel high both edges are the same row, and a second flip would undo the
    // first; the test on the sides below does the same for width one.
    if (s.bottom - 1 > s.top) flip(x, s.bottom - 1);
  }
  for (int y = s.top + 1; y < s.bottom - 1; ++y) {
    flip(s.left, y);
    if (s.right - 1 > s.left) flip(s.right - 1, y);
  }
  return true;
}

bool Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  if (!hdc) return false;
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  if (right == left || bottom == top) return true;
  const DCState& state = hdc->State();
  Painter painter(hdc);
  const RECT s = painter.ToSurface(RECT{left, top, right, bottom});
  const bool outlined = state.pen && !state.pen->IsNull();
  if (state.brush && !state.brush->IsHollow()) {
    RECT inside = s;
    // For 0, 0, 5, 5 the outline runs along 0 and 4 and the fill covers 1 to 3. The inset is one
    // pixel whatever the pen's width; the outline is drawn later and covers the fill where they
    // overlap.
    if (outlined) InflateRect(&inside, -1, -1);
    painter.Fill(inside, state.brush->Color());
  }
  if (outlined) {
    const int r = s.right - 1;
    const int b = s.bottom - 1;
    DrawLine(painter, s.left, s.top, r, s.top, state.pen);
    DrawLine(painter, r, s.top, r, b, state.pen);
    DrawLine(painter, r, b, s.left, b, state.pen);
    DrawLine(painter, s.left, b, s.left, s.top, state.pen);
  }
  return true;
}

bool MoveToEx(HDC hdc, int x, int y, POINT* old) {
  if (!hdc) return false;
  if (old) *old = hdc->State().position;
  hdc->SetPosition(POINT{x, y});
  return true;
}

bool LineTo(HDC hdc, int x, int y) {
  if (!hdc) return false;
  const POINT from = hdc->State().position;
  Painter painter(hdc);
  const POINT o = painter.Origin();
  DrawLine(painter, from.x + o.x, from.y + o.y, x + o.x, y + o.y, hdc->State().pen);
  // The next LineTo starts here and draws the point this line left out. The position moves even
  // when the pen draws nothing.
  hdc->SetPosition(POINT{x, y});
  return true;
}

bool Polyline(HDC hdc, const POINT* points, int n) {
  if (!hdc || !points || n < 2) return false;
  Painter painter(hdc);
  const POINT o = painter.Origin();
  for (int i = 0; i + 1 < n; ++i) {
    DrawLine(painter, points[i].x + o.x, points[i].y + o.y, points[i + 1].x + o.x,
             points[i + 1].y + o.y, hdc->State().pen);
  }
  return true;
}

bool Polygon(HDC hdc, const POINT* points, int n) {
  if (!hdc || !points || n < 2) return false;
  const DCState& state = hdc->State();
  Painter painter(hdc);
  const POINT o = painter.Origin();
  std::vector<POINT> p(points, points + n);
  for (POINT& q : p) {
    q.x += o.x;
    q.y += o.y;
  }

  if (state.brush && !state.brush->IsHollow() && n >= 3 && painter.Valid()) {
    int minY = p[0].y;
    int maxY = p[0].y;
    for (const POINT& q : p) {
      minY = std::min(minY, q.y);
      maxY = std::max(maxY, q.y);
    }
    const RECT bounds = painter.Target()->Bounds();
    // Keeps the row loop within the target, however far the polygon reaches beyond it.
    minY = std::max(minY, static_cast<int>(bounds.top));
    maxY = std::min(maxY, static_cast<int>(bounds.bottom));
    std::vector<double> crossings;
    const COLORREF color = state.brush->Color();
    for (int y = minY; y < maxY; ++y) {
      // Pixel centres of row y against every edge, half-open in y so a
      // vertex shared by two edges counts once.
      const double cy = y + 0.5;
      crossings.clear();
      for (int i = 0; i < n; ++i) {
        const POINT& a = p[i];
        const POINT& b = p[(i + 1) % n];
        // A horizontal edge passes neither test, so the division below can't be by zero.
        if ((a.y <= cy && cy < b.y) || (b.y <= cy && cy < a.y)) {
          // For the triangle (0, 0), (4, 0), (0, 4), row 0 has cy = 0.5 and crosses at 4 + 0.5 *
          // -4 / 4 = 3.5 and at 0.
          crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
      }
      std::sort(crossings.begin(), crossings.end());
      // Sorted crossings are taken in pairs: inside between the first and second, outside until
      // the third. Where a polygon overlaps itself, as in the centre of a five-pointed star drawn
      // in one stroke, nothing is filled.
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Pixels whose centre x + 0.5 lies in [from, to).
        const int from = static_cast<int>(std::ceil(crossings[i] - 0.5));
        // The pair 0 and 3.5 gives from = 0 and to = 3, filling pixels 0, 1 and 2; the centre of
        // pixel 3 lies at 3.5, which is left out.
        const int to = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
        if (from < to) painter.Fill(RECT{from, y, to, y + 1}, color);
      }
    }
  }
  if (state.pen && !state.pen->IsNull()) {
    for (int i = 0; i < n; ++i) {
      const POINT& a = p[i];
      // The index wraps to 0 after the last point, which closes the outline.
      const POINT& b = p[(i + 1) % n];
      DrawLine(painter, a.x, a.y, b.x, b.y, state.pen);
    }
  }
  return true;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  if (!hdc) return CLR_INVALID;
  Painter painter(hdc);
  const int sx = x + painter.Origin().x;
  const int sy = y + painter.Origin().y;
  if (!painter.Inside(sx, sy)) return CLR_INVALID;
  painter.Plot(sx, sy, color & 0xFFFFFF);
  return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  if (!hdc || !hdc->Target()) return CLR_INVALID;
  const int sx = x + hdc->Origin().x;
  const int sy = y + hdc->Origin().y;
  // Reading is limited by the target alone, not by the clip, so a pixel that SetPixel refuses may
  // still be read.
  if (!hdc->Target()->Contains(sx, sy)) return CLR_INVALID;
  return hdc->Target()->Pixel(sx, sy);
}

bool PatBlt(HDC hdc, int x, int y, int width, int height, uint32_t rop) {
  if (!hdc || !KnownPatternOp(rop)) return false;
  Painter painter(hdc);
  ApplyPattern(painter, painter.ToSurface(RECT{x, y, x + width, y + height}), rop,
               hdc->State().brush);
  return true;
}

bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
            uint32_t rop) {
  if (!dst) return false;
  if (!UsesSource(rop)) return PatBlt(dst, x, y, width, height, rop);
  if (!src || !src->Target()) return false;
  if (width <= 0 || height <= 0) return true;

  // Cut the block to the source surface, moving the destination with it.
  const Surface& from = *src->Target();
  RECT source{xSrc + src->Origin().x, ySrc + src->Origin().y, 0, 0};
  source.right = source.left + width;
  source.bottom = source.top + height;
  RECT inside;
  const RECT fromBounds = from.Bounds();
  // With xSrc = -2, width 10 and a source 5 wide at origin 0, the block -2 to 8 is cut to 0 to 5,
  // and the destination becomes x + 2 to x + 7. The source's clip plays no part.
  if (!IntersectRect(&inside, &source, &fromBounds)) return true;
  Painter painter(dst);
  const RECT block = painter.ToSurface(RECT{x + (inside.left - source.left),
                                            y + (inside.top - source.top),
                                            x + (inside.right - source.left),
                                            y + (inside.bottom - source.top)});
  const int shiftX = inside.left - block.left;  // source x = destination x + shiftX
  const int shiftY = inside.top - block.top;

  // Copying within one surface reads from a copy of the block.
  std::vector<COLORREF> copy;
  const COLORREF* base = nullptr;
  int stride = 0;
  // Compares surfaces, not contexts, since two contexts may draw on the same one. Without the
  // copy, an overlapping move could read pixels it has already overwritten.
  if (&from == painter.Target()) {
    const int w = RectWidth(inside);
    copy.resize(static_cast<size_t>(w) * RectHeight(inside));
    for (int row = inside.top; row < inside.bottom; ++row) {
      std::copy(from.Row(row) + inside.left, from.Row(row) + inside.right,
                copy.data() + static_cast<size_t>(row - inside.top) * w);
    }
    base = copy.data();
    stride = w;
  }
  // Row sy of the block, starting at column inside.left.
  auto sourceRow = [&](int sy) -> const COLORREF* {
    // Both branches return a pointer to column inside.left, so the caller's column offset holds
    // for either.
    if (base) return base + static_cast<size_t>(sy - inside.top) * stride;
    return from.Row(sy) + inside.left;
  };

  // One loop for each operation: a copy is a block move a row.
  auto each = [&](auto&& op) {
    painter.ForEachPiece(block, [&](const RECT& p) {
      for (int dy = p.top; dy < p.bottom; ++dy) {
        const COLORREF* s = sourceRow(dy + shiftY) + (p.left + shiftX - inside.left);
        op(painter.Target()->Row(dy) + p.left, s, p.right - p.left);
      }
    });
  };
  switch (rop) {
    case SRCCOPY:
      each([](COLORREF* d, const COLORREF* s, int n) { std::copy(s, s + n, d); });
      break;
    case SRCPAINT:
      each([](COLORREF* d, const COLORREF* s, int n) { for (int k = 0; k < n; ++k) d[k] |= s[k]; });
      break;
    case SRCAND:
      each([](COLORREF* d, const COLORREF* s, int n) { for (int k = 0; k < n; ++k) d[k] &= s[k]; });
      break;
    case SRCINVERT:
      each([](COLORREF* d, const COLORREF* s, int n) { for (int k = 0; k < n; ++k) d[k] ^= s[k]; });
      break;
    case NOTSRCCOPY:
      each([](COLORREF* d, const COLORREF* s, int n) {
        // The mask keeps the high byte zero, which inversion would set; OR, AND and XOR of two
        // such values can't set it.
        for (int k = 0; k < n; ++k) d[k] = ~s[k] & 0xFFFFFF;
      });
      break;
  }
  return true;
}
