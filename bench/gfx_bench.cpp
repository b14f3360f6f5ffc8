// Drawing speed: a full repaint of the screen with a page of Tahoma 14 rows,
// and the measurement of one 30-character string.

#include <benchmark/benchmark.h>

#include "platform/gfx/gfx.h"

namespace {

const char16_t* const kRows[] = {
    u"abandonment clause", u"ability-to-pay principle", u"above par value",
    u"absolute return fund", u"absorption costing", u"accelerated depreciation",
    u"acceptance credit", u"café société", u"account executive",
    u"accounts payable turnover ratio", u"accrual basis", u"accumulated dividend",
    u"acid test ratio", u"acquisition premium", u"active management", u"ad valorem tax",
    u"adjustable rate mortgage", u"after-hours trading", u"agency problem",
    u"aggregate demand curve"};

// Paints what the headword list paints: the page ground, then 20 striped rows
// with their headwords, through a window context with an origin and a clip.
void BM_FullRepaintTwentyRows(benchmark::State& state) {
  Surface screen(kScreenWidth, kScreenHeight);
  HDC dc = CreateSurfaceDC(&screen, POINT{0, 0}, Region(screen.Bounds()));
  HFONT font = CreateFont(u"Tahoma", 14, 0, false, false, VARIABLE_PITCH | FF_SWISS);
  HFONT old = SelectObject(dc, font);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  const int h = tm.tmHeight + tm.tmExternalLeading;
  for (auto _ : state) {
    RECT all{0, 0, kScreenWidth, kScreenHeight};
    FillSolidRect(dc, &all, RGB(0, 65, 0));
    COLORREF colour = RGB(155, 255, 155);
    for (int i = 0; i < 20; ++i) {
      RECT band{20, 20 + i * h, 235, 20 + (i + 1) * h};
      FillSolidRect(dc, &band, colour);
      RECT cell{band.left + 1, band.top, band.right - 1, band.bottom};
      DrawText(dc, kRows[i], -1, &cell, DT_SINGLELINE | DT_NOPREFIX);
      colour ^= 0x640064;
    }
    benchmark::DoNotOptimize(screen.Data());
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}
BENCHMARK(BM_FullRepaintTwentyRows)->Unit(benchmark::kMicrosecond);

void BM_MeasureThirtyCharacters(benchmark::State& state) {
  Surface screen(1, 1);
  HDC dc = CreateSurfaceDC(&screen, POINT{0, 0}, Region(screen.Bounds()));
  HFONT font = CreateFont(u"Tahoma", 14);
  HFONT old = SelectObject(dc, font);
  const char16_t text[] = u"accounts payable turnover rati";  // 30 characters
  SIZE size;
  for (auto _ : state) {
    GetTextExtentPoint32(dc, text, 30, &size);
    benchmark::DoNotOptimize(size);
  }
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}
BENCHMARK(BM_MeasureThirtyCharacters)->Unit(benchmark::kNanosecond);

}  // namespace
