#pragma once
// A drawing surface for the program's pictures: the platform's device context
// for text, and the few shapes the pictures need that the device does not
// offer (smooth discs and rings, thick lines), computed by coverage so that
// round buttons come out without jagged rims.

#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi_handle.h"

class ArtCanvas {
 public:
  ArtCanvas(int width, int height, COLORREF ground);
  ~ArtCanvas();
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  int Width() const { return bitmap_->Width(); }
  int Height() const { return bitmap_->Height(); }
  Surface& Pixels() { return bitmap_->Pixels(); }
  HDC Dc() const { return dc_; }

  void Fill(const RECT& r, COLORREF c);
  void Frame(const RECT& r, COLORREF c);
  void Set(int x, int y, COLORREF c) { bitmap_->Pixels().SetPixel(x, y, c); }
  // Blends c over the pixels of a disc (centre and radius in pixels, centres
  // of pixels at +0.5) by the share of each pixel the disc covers.
  void Disc(double cx, double cy, double radius, COLORREF c);
  // A ring between the two radii.
  void Ring(double cx, double cy, double inner, double outer, COLORREF c);
  // A line of the given width with round ends, blended by coverage.
  void Line(double x0, double y0, double x1, double y1, double width, COLORREF c);
  // A filled polygon (points in pixel coordinates), blended by coverage.
  void Polygon(const double* xy, int points, COLORREF c);
  // Text in Tahoma of the given cell height and weight, transparent, with its
  // cell's top-left corner at (x, y).
  void Text(int x, int y, std::u16string_view text, int height, int weight, COLORREF c);
  // Width of the text in that font.
  int TextWidth(std::u16string_view text, int height, int weight);

 private:
  template <class Inside>
  void Cover(double left, double top, double right, double bottom, COLORREF c, Inside inside);

  BitmapHandle bitmap_;
  MemoryDC dc_;
};

// Mixes a and b: share 0 gives a, 1 gives b.
COLORREF Mix(COLORREF a, COLORREF b, double share);
// The picture turned a quarter to the left (the top row becomes the left
// column, read bottom to top), as labels written up a vertical strip.
Surface TurnLeft(const Surface& s);
// Every pixel darkened toward black by share (0..1).
void Darken(Surface* s, double share);
