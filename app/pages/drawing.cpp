/*
 * Drawing helpers shared by the pages: clipped bitmap copies, text shortened to a width, and a bar
 * of days elapsed. They draw into the caller's context and keep no state between calls.
 */
#include "app/pages/drawing.h"

#include <algorithm>

#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/gdi_object.h"
#include "platform/gfx/text.h"
#include "platform/sys/clock.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr COLORREF kBarColor = RGB(0, 65, 0);
constexpr COLORREF kEmptyColor = RGB(255, 255, 255);

bool IsTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void DrawBitmapPart(HDC hdc, int x, int y, int width, int height, HBITMAP bitmap, int sourceX,
                    int sourceY) {
  if (!bitmap || sourceX < 0 || sourceY < 0) return;
  // A request larger than the bitmap is cut to what lies right of and below the source point, so
  // nothing outside it is read.
  width = std::min(width, bitmap->Width() - sourceX);
  height = std::min(height, bitmap->Height() - sourceY);
  if (width <= 0 || height <= 0) return;
  // Deleting the context lets the bitmap go again.
  MemoryDC source(hdc);
  if (!source) return;
  SelectObject(source, bitmap);
  BitBlt(hdc, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
}

SIZE MeasureText(HDC hdc, std::u16string_view s) {
  SIZE size{0, 0};
  if (!GetTextExtentExPoint(hdc, s.data(), static_cast<int>(s.size()), -1, nullptr, nullptr,
                            &size)) {
    return SIZE{0, 0};
  }
  return size;
}

std::u16string FitTextEllipsis(HDC hdc, std::u16string_view s, RECT r) {
  const int width = r.right - r.left;
  if (MeasureText(hdc, s).cx <= width) return std::u16string(s);
  std::u16string candidate;
  // Tries the whole text plus the ellipsis first, then drops one unit at a time. If nothing fits,
  // the loop ends at n = 0 with the ellipsis alone.
  for (size_t n = s.size() + 1; n-- > 0;) {
    // A cut between the halves of a pair would leave half a character.
    if (n > 0 && n < s.size() && IsTrailSurrogate(s[n])) continue;
    candidate.assign(s.substr(0, n));
    candidate += kEllipsis;
    if (MeasureText(hdc, candidate).cx < width) break;
  }
  return candidate;
}

int DrawTextEllipsis(HDC hdc, std::u16string_view s, RECT r, uint32_t format) {
  const std::u16string text = FitTextEllipsis(hdc, s, r);
  return DrawText(hdc, text, &r, format);
}

void DrawDayProgress(HDC hdc, RECT r, int32_t start, int32_t totalDays) {
  const int64_t now = CurrentTime();
  int64_t days = 0;
  if (totalDays > 0 && now >= start) {
    // Rounds up: one second after start counts as day 1, while the very moment of start gives 0.
    days = (now - start + kSecondsPerDay - 1) / kSecondsPerDay;
    if (days > totalDays) days = totalDays;
  }
  int64_t end = r.left + 1;
  if (totalDays > 0) {
    // For a bar 60 wide from 0, 10 of 30 days give 60 * 10 / 30 + 1 = 21, so pixels 1 to 20 are
    // filled. A full bar is cut to r.right - 1 to spare the frame.
    end = r.left + static_cast<int64_t>(r.right - r.left) * days / totalDays + 1;
    if (end < r.left + 1) {
      end = r.left + 1;
    } else if (end >= r.right) {
      end = r.right - 1;
    }
  }
  FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Read before the fill and put back after it, so the caller's later text keeps its background
  // colour.
  const COLORREF background = GetBkColor(hdc);
  const RECT bar{r.left + 1, r.top + 1, static_cast<int>(end), r.bottom - 1};
  FillSolidRect(hdc, &bar, days != 0 ? kBarColor : kEmptyColor);
  SetBkColor(hdc, background);
}
