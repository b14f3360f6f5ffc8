#pragma once
// Filling, framing, lines, polygons and bit-block copies on a device context.
// Coordinates are logical (dc.h); everything is clipped to the context's
// effective clip. Rectangles exclude their right and bottom edges. All
// functions do nothing for a null context or a null rectangle and then return
// false / 0.

#include "platform/gfx/dc.h"

// Fills r with the brush (a hollow brush paints nothing). The context's own
// brush is not used or changed.
bool FillRect(HDC hdc, const RECT* r, HBRUSH brush);
// Fills r with color through an opaque text output of no characters, which
// leaves color as the context's background colour. Callers that must keep the
// background colour save and restore it.
void FillSolidRect(HDC hdc, const RECT* r, COLORREF color);
// A frame one pixel wide just inside r, painted with the brush.
bool FrameRect(HDC hdc, const RECT* r, HBRUSH brush);
// Inverts every colour channel of the pixels of r.
bool InvertRect(HDC hdc, const RECT* r);
// Inverts a dotted one-pixel frame just inside r; drawing it twice removes it.
bool DrawFocusRect(HDC hdc, const RECT* r);

// Outlines (left, top)-(right, bottom) with the pen and fills the inside with
// the brush. A pen of width 1 draws on the rectangle's outermost pixels
// (x = left and right - 1, y = top and bottom - 1) and the brush fills the
// pixels within; with the null pen the brush fills the whole rectangle.
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);

// Moves the current position; the old one goes to *old when given.
bool MoveToEx(HDC hdc, int x, int y, POINT* old);
// Draws with the pen from the current position to (x, y), the end point
// excluded, and makes (x, y) the current position. A pen wider than 1 draws a
// square of its width centred on every point of the line.
bool LineTo(HDC hdc, int x, int y);
// Lines through the n points in order, each excluding its end point; the
// current position is not used or changed.
bool Polyline(HDC hdc, const POINT* points, int n);
// Fills the polygon through the n points with the brush (alternate rule: a
// pixel is inside when its centre is; pixels whose centre lies on a right or
// bottom edge are outside, so the polygon of a rectangle's corners fills the
// same pixels as the rectangle) and then outlines it with the pen, closing it
// from the last point to the first. n < 2 draws nothing.
bool Polygon(HDC hdc, const POINT* points, int n);

// Writes one pixel; returns the colour written, CLR_INVALID when clipped.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The pixel's colour on the target; CLR_INVALID outside the target.
COLORREF GetPixel(HDC hdc, int x, int y);

// Raster operations of BitBlt and PatBlt (D = destination, S = source,
// P = the destination context's brush).
constexpr uint32_t SRCCOPY = 0x00CC0020;     // D = S
constexpr uint32_t SRCPAINT = 0x00EE0086;    // D = D | S
constexpr uint32_t SRCAND = 0x008800C6;      // D = D & S
constexpr uint32_t SRCINVERT = 0x00660046;   // D = D ^ S
constexpr uint32_t NOTSRCCOPY = 0x00330008;  // D = ~S
constexpr uint32_t PATCOPY = 0x00F00021;     // D = P
constexpr uint32_t PATINVERT = 0x005A0049;   // D = D ^ P
constexpr uint32_t DSTINVERT = 0x00550009;   // D = ~D
constexpr uint32_t BLACKNESS = 0x00000042;   // D = black
constexpr uint32_t WHITENESS = 0x00FF0062;   // D = white

// Copies the width x height block at (xSrc, ySrc) of src to (x, y) of dst,
// combining by rop. The block is cut to the source's target surface (pixels
// outside it are not copied and their destination is left alone) and to the
// destination's clip. src and dst may be the same context; overlapping
// blocks copy as if through a temporary. Raster operations that use no
// source accept a null src. False for an unknown rop or a missing source.
bool BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int xSrc, int ySrc,
            uint32_t rop);
// The source-free operations of BitBlt on (x, y, width, height).
bool PatBlt(HDC hdc, int x, int y, int width, int height, uint32_t rop);
