#include "platform/device/navigation_bar.h"

#include <cstdio>

#include "platform/device/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/sys/clock.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/timer.h"

namespace {

constexpr int kMargin = 6;
constexpr int kTitleHeight = 15;
constexpr UINT_PTR kMinuteTimer = 1;

struct BarState : ClassState {
  FontHandle title;
  FontHandle clock;
};

BarState* State(Window* w) {
  auto* s = dynamic_cast<BarState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<BarState>();
    fresh->title.Reset(CreateFont(u"Tahoma", kTitleHeight, FW_BOLD));
    fresh->clock.Reset(CreateFont(u"Tahoma", 13));
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

std::u16string ClockText() {
  const int64_t seconds = CurrentTime();
  const int64_t minutes = ((seconds / 60) % (24 * 60) + 24 * 60) % (24 * 60);
  char text[8];
  std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(minutes / 60),
                static_cast<int>(minutes % 60));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Milliseconds from now until the clock's minute turns (the clock counts
// whole seconds, so the turn is seen within a second of it).
UINT UntilNextMinute() {
  const int64_t second = ((CurrentTime() % 60) + 60) % 60;
  return static_cast<UINT>((60 - second) * 1000);
}

// Draws the time again and waits for the next turn of its minute.
void Redraw(HWND bar) {
  InvalidateRect(bar, nullptr, false);
  SetTimer(bar, kMinuteTimer, UntilNextMinute());
}

// A clock set anew shows at once, and its minutes turn from the new time.
void ClockChanged() {
  if (HWND bar = NavigationBarWindow()) Redraw(bar);
}

void Paint(Window* w, HDC dc) {
  BarState* s = State(w);
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kNavigationBarColor);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  SelectObject(dc, s->clock.Get());
  const std::u16string time = ClockText();
  const SIZE timeSize = GetTextExtent(dc, time);
  RECT timeRect{client.right - kMargin - timeSize.cx, 0, client.right - kMargin, client.bottom};
  DrawText(dc, time, &timeRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(dc, s->title.Get());
  const std::u16string title = GetWindowTextString(GetForegroundWindow());
  RECT titleRect{kMargin, 0, timeRect.left - kMargin, client.bottom};
  DrawText(dc, title, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

LRESULT NavigationBarProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(w, kMinuteTimer, UntilNextMinute());
      SetClockListener(ClockChanged);
      return DefWindowProc(w, msg, wParam, lParam);
    case WM_DESTROY:
      SetClockListener(nullptr);
      return DefWindowProc(w, msg, wParam, lParam);
    case WM_TIMER:
      // One wake a minute: the time is drawn again and the next turn awaited.
      if (wParam == kMinuteTimer) Redraw(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}
