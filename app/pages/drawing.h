#pragma once
// Drawing helpers the pages share: measuring a text, drawing or fitting a
// text that may be too wide for its place (shortened with "..."), and the
// goal bars of the MyWord list and the study card.
//
// Every helper works on a context the caller owns and leaves its selected
// objects and colours as it found them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/geometry.h"

inline constexpr char16_t kEllipsis[] = u"...";

// Width and height of s in the context's font.
SIZE MeasureText(HDC hdc, std::u16string_view s);

// The text to draw in r: s when it is at most as wide as r, else the longest
// start of s that, followed by "...", is narrower than r (at worst "...").
// A surrogate pair is never cut.
std::u16string FitTextEllipsis(HDC hdc, std::u16string_view s, RECT r);

// Draws FitTextEllipsis(s, r) in r with the DrawText format and returns what
// DrawText returns.
int DrawTextEllipsis(HDC hdc, std::u16string_view s, RECT r, uint32_t format);

// Copies the part of bitmap that starts at (sourceX, sourceY), width x height
// cut to the bitmap's own size, to (x, y). Nothing for a null bitmap, a start
// outside the bitmap or an empty part.
void DrawBitmapPart(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int sourceX,
                    int sourceY);

// A goal bar in r: a black frame and, inside it, a dark green bar as long as
// the share of totalDays that has passed since start (seconds since 1970,
// whole days rounded up, 0 before start), or a one-pixel white bar when no day
// has passed. A total of 0 or less draws the frame and an empty bar. The rest
// of the inside is not painted.
void DrawDayProgress(HDC hdc, RECT r, int32_t start, int32_t totalDays);
