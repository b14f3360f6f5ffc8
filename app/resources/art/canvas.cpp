/*
 * Paints shapes and text into one bitmap. Disc, Ring, Line and Polygon each give Cover a bounding
 * box and an inside test, and Cover blends the colour in through Mix; Fill and Frame overwrite
 * pixels outright. Text goes through the device context, which has the same bitmap selected, so
 * the two ways can be mixed freely. Later drawing lies over earlier drawing.
 */
#include "app/resources/art/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/draw.h"
#include "platform/gfx/font.h"
#include "platform/gfx/text.h"

namespace {

// Samples per pixel side when measuring coverage.
constexpr int kSamples = 4;

// Projects the point onto the line and clamps the position t to the segment, so beyond an end the
// distance is to that end point; this is what rounds the ends of Line. A segment of zero length
// takes t = 0 instead of dividing by zero.
double DistanceToSegment(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// The difference is computed as int, so it may be negative: 200 to 100 at share 0.25 gives 175.
// Keep share within 0 to 1, or the result can leave the range of a byte.
COLORREF Mix(COLORREF a, COLORREF b, double share) {
  auto channel = [share](uint8_t x, uint8_t y) {
    return static_cast<uint8_t>(std::lround(x + (y - x) * share));
  };
  return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
             channel(GetBValue(a), GetBValue(b)));
}

ArtCanvas::ArtCanvas(int width, int height, COLORREF ground)
    : bitmap_(CreateCompatibleBitmap(nullptr, width, height)), dc_(nullptr) {
  SelectObject(dc_, bitmap_);
  bitmap_->Pixels().Fill(ground);
}

// bitmap_ is declared before dc_, so the context is destroyed first, while the bitmap still
// exists.
ArtCanvas::~ArtCanvas() = default;

void ArtCanvas::Fill(const RECT& r, COLORREF c) { bitmap_->Pixels().FillRect(r, c); }

// The four strips lie inside r, whose right and bottom are exclusive: a frame of 0 to 14 colours
// columns 0 and 13.
void ArtCanvas::Frame(const RECT& r, COLORREF c) {
  Fill(RECT{r.left, r.top, r.right, r.top + 1}, c);
  Fill(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
  Fill(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
  Fill(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

// Tests 16 points per pixel, at offsets 0.125, 0.375, 0.625 and 0.875 each way, and blends by the
// share that hits: 4 hits give 0.25. The box is cut to the surface, so a shape may overhang it; a
// box that is too small would clip the shape.
template <class Inside>
void ArtCanvas::Cover(double left, double top, double right, double bottom, COLORREF c,
                      Inside inside) {
  Surface& s = bitmap_->Pixels();
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min(s.Width(), static_cast<int>(std::ceil(right)));
  const int y1 = std::min(s.Height(), static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          if (inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples)) ++hits;
        }
      }
      if (hits > 0) {
        s.SetPixel(x, y, Mix(s.Pixel(x, y), c, hits / double(kSamples * kSamples)));
      }
    }
  }
}

void ArtCanvas::Disc(double cx, double cy, double radius, COLORREF c) {
  Cover(cx - radius, cy - radius, cx + radius, cy + radius, c, [=](double x, double y) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
  });
}

void ArtCanvas::Ring(double cx, double cy, double inner, double outer, COLORREF c) {
  Cover(cx - outer, cy - outer, cx + outer, cy + outer, c, [=](double x, double y) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d2 <= outer * outer && d2 >= inner * inner;
  });
}

void ArtCanvas::Line(double x0, double y0, double x1, double y1, double width, COLORREF c) {
  const double h = width / 2;
  Cover(std::min(x0, x1) - h, std::min(y0, y1) - h, std::max(x0, x1) + h, std::max(y0, y1) + h, c,
        [=](double x, double y) { return DistanceToSegment(x, y, x0, y0, x1, y1) <= h; });
}

void ArtCanvas::Polygon(const double* xy, int points, COLORREF c) {
  double left = xy[0], right = xy[0], top = xy[1], bottom = xy[1];
  for (int i = 1; i < points; ++i) {
    left = std::min(left, xy[2 * i]);
    right = std::max(right, xy[2 * i]);
    top = std::min(top, xy[2 * i + 1]);
    bottom = std::max(bottom, xy[2 * i + 1]);
  }
  // xy is read only during this call, so the caller's array need not outlive it.
  Cover(left, top, right, bottom, c, [=](double x, double y) {
    bool in = false;
    for (int i = 0, j = points - 1; i < points; j = i++) {
      const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      // Each edge crossed to the right of the point flips the result. In a square from 0 to 10,
      // the point (5, 5) crosses only the right edge and is inside. The first comparison skips
      // horizontal edges, so yj - yi is never zero here.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  });
}

void ArtCanvas::Text(int x, int y, std::u16string_view text, int height, int weight,
                     COLORREF c) {
  // Declared before saver, so it is destroyed after it and the context is put back before the
  // font's handle goes.
  FontHandle font(CreateFont(u"Tahoma", height, weight));
  DCSaver saver(dc_);
  SelectObject(dc_, font);
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, c);
  TextOut(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

int ArtCanvas::TextWidth(std::u16string_view text, int height, int weight) {
  FontHandle font(CreateFont(u"Tahoma", height, weight));
  DCSaver saver(dc_);
  SelectObject(dc_, font);
  return GetTextExtent(dc_, text).cx;
}

Surface TurnLeft(const Surface& s) {
  Surface out(s.Height(), s.Width());
  for (int y = 0; y < s.Height(); ++y) {
    // For a picture 200 wide, x = 0 lands in row 199, so text that ran left to right now reads
    // upward.
    for (int x = 0; x < s.Width(); ++x) out.SetPixel(y, s.Width() - 1 - x, s.Pixel(x, y));
  }
  return out;
}

void Darken(Surface* s, double share) {
  for (int y = 0; y < s->Height(); ++y) {
    COLORREF* row = s->Row(y);
    for (int x = 0; x < s->Width(); ++x) row[x] = Mix(row[x], RGB(0, 0, 0), share);
  }
}
