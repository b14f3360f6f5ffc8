// Window-system costs: a full repaint of the 240 x 320 screen holding 20 rows
// of Tahoma 14 text (target: at most 1 ms median), measuring a 30-character
// string through a window's context (target: at most 2 us), and a posted
// message's round trip through the queue.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/controls/static_control.h"
#include "platform/gfx/gfx.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// Measures painting, text measuring and message dispatch, each on a RowsWindow of its own. The
// control classes are registered before the window is created. The paint and message benchmarks
// drain the queue inside the loop, so the handler's work is part of the time, while the measuring
// one calls straight into a device context. The 20 rows of 16 pixels cover the screen's height of
// 320.
constexpr int kRows = 20;
constexpr int kRowHeight = 16;

class RowsWindow : public Window {
 public:
  RowsWindow() { font_ = CreateFont(u"Tahoma", 14); }
  // The window goes before the font its paint handler selects. It is destroyed here because, once
  // this destructor has ended, virtual calls no longer reach this class's WindowProc.
  ~RowsWindow() override {
    if (Exists()) DestroyWindow(this);
    DeleteObject(font_);
  }
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != WM_PAINT) return Window::WindowProc(msg, wParam, lParam);
    PAINTSTRUCT ps;
    // BeginPaint also clears the update region; without it the window would keep asking for
    // WM_PAINT.
    HDC dc = BeginPaint(this, &ps);
    SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    COLORREF stripe = RGB(155, 255, 155);
    for (int i = 0; i < kRows; ++i) {
      RECT band{0, i * kRowHeight, kScreenWidth, (i + 1) * kRowHeight};
      FillSolidRect(dc, &band, stripe);
      // Flips between two colours: 155 is 0x9B, and 0x9B ^ 0x64 is 0xFF, so green turns white and
      // the next flip brings green back.
      stripe ^= 0x640064;
      RECT cell{1, band.top, kScreenWidth - 1, band.bottom};
      DrawText(dc, kTexts[i % 4], &cell, DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(this, &ps);
    ++paints;
    return 0;
  }

 private:
  static constexpr const char16_t* kTexts[4] = {
      u"accelerated depreciation", u"balance of payments", u"capital gains distribution",
      u"debt-to-equity ratio"};
  HFONT font_ = nullptr;
};

void BM_FullScreenRepaint(benchmark::State& state) {
  RegisterControlClasses();
  RowsWindow w;
  w.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, kScreenWidth, kScreenHeight}, nullptr, 0);
  // Handles what creating the window left pending, so that this work stays out of the timed loop.
  ProcessPendingMessages();
  for (auto _ : state) {
    InvalidateRect(&w, nullptr, true);
    ProcessPendingMessages();
  }
  benchmark::DoNotOptimize(ScreenSurface().Pixel(5, 5));
  state.counters["paints"] = w.paints;
}
BENCHMARK(BM_FullScreenRepaint)->Unit(benchmark::kMicrosecond);

void BM_MeasureThirtyCharacters(benchmark::State& state) {
  RegisterControlClasses();
  RowsWindow w;
  w.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, kScreenWidth, kScreenHeight}, nullptr, 0);
  HDC dc = GetDC(&w);
  HFONT font = CreateFont(u"Tahoma", 14);
  SelectObject(dc, font);
  const std::u16string text = u"certificate of deposit account";  // 30 characters
  SIZE size;
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);  // warm the cache
  for (auto _ : state) {
    GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    benchmark::DoNotOptimize(size);
  }
  ReleaseDC(&w, dc);
  DeleteObject(font);
}
BENCHMARK(BM_MeasureThirtyCharacters)->Unit(benchmark::kNanosecond);

void BM_PostAndDispatch(benchmark::State& state) {
  RegisterControlClasses();
  RowsWindow w;
  // Created without WS_VISIBLE, so no painting mixes with the posted message.
  w.Create(kStaticClass, u"", 0, RECT{0, 0, 10, 10}, nullptr, 0);
  for (auto _ : state) {
    PostMessage(&w, WM_USER + 1, 0, 0);
    ProcessPendingMessages();
  }
}
BENCHMARK(BM_PostAndDispatch)->Unit(benchmark::kNanosecond);

}  // namespace
