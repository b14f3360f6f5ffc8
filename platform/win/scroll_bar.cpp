/*
 * Computes, draws and operates the vertical scroll bar in a window's frame. Measure derives the
 * geometry from the window's rectangle and scroll state, and both drawing and pen handling use it,
 * so what is shown and what is hit agree. A press fills the shared scrollTrack, moves turn the
 * pen's height back into a position, and the lift clears the track. Positions reach the window as
 * WM_VSCROLL messages, and the window answers through SetScrollInfo.
 */
#include "platform/win/scroll_bar.h"

#include <algorithm>

#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/paint.h"
#include "platform/win/window_system.h"

namespace {

constexpr int kArrowHeight = 13;
constexpr int kMinThumb = 8;
constexpr COLORREF kTrackColor = RGB(224, 224, 224);
constexpr COLORREF kFaceColor = RGB(192, 192, 192);
constexpr COLORREF kArrowColor = RGB(0, 0, 0);
constexpr COLORREF kGreyedColor = RGB(128, 128, 128);
constexpr COLORREF kFrameColor = RGB(0, 0, 0);

enum Part { kPartNone, kPartUp, kPartDown, kPartPageUp, kPartPageDown, kPartThumb };

// The largest position the range allows.
int MaxPos(const ScrollBarState& s) {
  // An empty range has one position, min. With a page, the last position is the one that still
  // fills it: range 0 to 99 with page 10 stops at 90.
  if (s.max < s.min) return s.min;
  return s.page > 0 ? std::max(s.min, s.max - s.page + 1) : s.max;
}

bool Scrollable(const ScrollBarState& s) { return s.max >= s.min && MaxPos(s) > s.min; }

// The bar's parts in window coordinates.
struct Layout {
  RECT bar;
  RECT up;
  RECT down;
  // Vertical extents with exclusive bottoms; the thumb's pair stays 0 while hasThumb is false.
  int trackTop = 0;
  int trackBottom = 0;
  int thumbTop = 0;
  int thumbBottom = 0;
  bool hasThumb = false;
};

// The position is passed in, not read from the state, so that a drag can show trackPos while pos
// is unchanged.
Layout Measure(Window* w, int shownPos) {
  Layout l;
  const RECT& r = w->Rect();
  const int border = (w->Style() & WS_BORDER) ? kBorderWidth : 0;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  l.bar = RECT{width - border - kScrollBarWidth, border, width - border, height - border};
  const int barHeight = std::max(0, l.bar.bottom - l.bar.top);
  // A short bar gives each arrow half: a height of 20 makes two arrows of 10 and an empty track,
  // hence no thumb.
  const int arrow = std::min(kArrowHeight, barHeight / 2);
  l.up = RECT{l.bar.left, l.bar.top, l.bar.right, l.bar.top + arrow};
  l.down = RECT{l.bar.left, l.bar.bottom - arrow, l.bar.right, l.bar.bottom};
  l.trackTop = l.up.bottom;
  l.trackBottom = l.down.top;
  const ScrollBarState& s = w->ScrollBar();
  const int track = l.trackBottom - l.trackTop;
  if (!Scrollable(s) || (w->Style() & WS_DISABLED) || track < kMinThumb) return l;
  const int range = s.max - s.min + 1;
  // The thumb is to the track as the page is to the range, multiplied in 64 bits because the
  // product can exceed int. A track of 100 with range 0 to 99 and page 10 gives a thumb of 10; at
  // position 45 the offset is 90 * 45 / 90 = 45.
  int thumb = s.page > 0 ? static_cast<int>(static_cast<int64_t>(track) * s.page / range)
                         : kArrowHeight;
  // The early return above ensures that the track is at least kMinThumb, as clamp needs its bounds
  // in order.
  thumb = std::clamp(thumb, kMinThumb, track);
  const int span = MaxPos(s) - s.min;
  const int pos = std::clamp(shownPos, s.min, MaxPos(s));
  const int offset =
      span > 0 ? static_cast<int>(static_cast<int64_t>(track - thumb) * (pos - s.min) / span) : 0;
  l.thumbTop = l.trackTop + offset;
  l.thumbBottom = l.thumbTop + thumb;
  l.hasThumb = true;
  return l;
}

bool Tracking(Window* w) {
  const ScrollTrack& t = WindowSystem::Get().scrollTrack;
  // Presses on an arrow or the track fill scrollTrack as well, so the part is tested too.
  return t.window == w && t.part == kPartThumb;
}

void DrawArrow(HDC dc, const RECT& box, bool up, COLORREF color) {
  FillSolidRect(dc, &box, kFaceColor);
  FrameRect(dc, &box, BrushHandle(CreateSolidBrush(kFrameColor)));
  const int cx = (box.left + box.right) / 2;
  const int cy = (box.top + box.bottom) / 2;
  const BrushHandle fill(CreateSolidBrush(color));
  const PenHandle pen(CreatePen(PS_SOLID, 1, color));
  HGDIOBJ oldBrush = SelectObject(dc, static_cast<HGDIOBJ>(fill.Get()));
  HGDIOBJ oldPen = SelectObject(dc, static_cast<HGDIOBJ>(pen.Get()));
  POINT pts[3];
  if (up) {
    pts[0] = POINT{cx - 3, cy + 2};
    pts[1] = POINT{cx + 3, cy + 2};
    pts[2] = POINT{cx, cy - 1};
  } else {
    pts[0] = POINT{cx - 3, cy - 1};
    pts[1] = POINT{cx + 3, cy - 1};
    pts[2] = POINT{cx, cy + 2};
  }
  Polygon(dc, pts, 3);
  // The old brush and pen go back before the handles above are destroyed, so neither is deleted
  // while selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void DrawBar(HDC dc, Window* w) {
  const ScrollBarState& s = w->ScrollBar();
  // During a thumb drag the bar follows the pen through trackPos, whether or not the window has
  // set pos yet.
  Layout l = Measure(w, Tracking(w) ? s.trackPos : s.pos);
  const bool greyed = !l.hasThumb;
  const COLORREF arrow = greyed ? kGreyedColor : kArrowColor;
  RECT track{l.bar.left, l.trackTop, l.bar.right, l.trackBottom};
  FillSolidRect(dc, &track, kTrackColor);
  const BrushHandle frame(CreateSolidBrush(kFrameColor));
  // The line between the client area and the bar.
  RECT edge{l.bar.left, l.trackTop, l.bar.left + 1, l.trackBottom};
  FillRect(dc, &edge, frame);
  DrawArrow(dc, l.up, true, arrow);
  DrawArrow(dc, l.down, false, arrow);
  if (l.hasThumb) {
    RECT thumb{l.bar.left, l.thumbTop, l.bar.right, l.thumbBottom};
    FillSolidRect(dc, &thumb, kFaceColor);
    FrameRect(dc, &thumb, frame);
  }
}

void SendScroll(Window* w, UINT code, int pos) {
  SendMessage(w, WM_VSCROLL, MAKEWPARAM(code, static_cast<uint32_t>(pos)), 0);
}

void RedrawFrame(Window* w) {
  // Drawing is left to a later paint, such as UpdateWindow's, so no window code runs here.
  WindowSystem::FrameDirty(w) = true;
}

}  // namespace

bool ScrollBarShown(HWND hwnd) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w || !(w->Style() & WS_VSCROLL)) return false;
  return Scrollable(w->ScrollBar()) || w->ScrollBar().disableNoScroll;
}

bool ScrollBarDisabled(HWND hwnd) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  // A dead handle leaves here as well, since ScrollBarShown is false for it, so w is not null
  // below.
  if (!ScrollBarShown(hwnd)) return false;
  return !Scrollable(w->ScrollBar()) || (w->Style() & WS_DISABLED);
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w || !(w->Style() & WS_VSCROLL) || bar != SB_VERT || !info ||
      info->cbSize != sizeof(SCROLLINFO)) {
    return 0;
  }
  ScrollBarState& s = w->ScrollBar();
  const bool wasShown = ScrollBarShown(w);
  if (info->fMask & SIF_RANGE) {
    s.min = info->nMin;
    s.max = info->nMax;
  }
  if (info->fMask & SIF_PAGE) s.page = static_cast<int>(std::min<UINT>(info->nPage, 0x7FFFFFFF));
  // A call that sets only the position leaves the flag as it was.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    s.disableNoScroll = (info->fMask & SIF_DISABLENOSCROLL) != 0;
  }
  // Range and page are settled before the position, as MaxPos depends on both. The size takes 64
  // bits because 0 to 2147483647 holds one more value than int can express. Range 0 to 4 with page
  // 10 cuts the page to 5, leaving 0 as the only position.
  const int64_t size = s.max >= s.min ? int64_t{s.max} - s.min + 1 : 0;
  s.page = static_cast<int>(std::clamp<int64_t>(s.page, 0, size));
  if (info->fMask & SIF_POS) s.pos = info->nPos;
  s.pos = std::clamp(s.pos, s.min, MaxPos(s));
  // A window that sets its position while handling SB_THUMBTRACK must not pull the thumb from
  // under the pen.
  if (!Tracking(w)) s.trackPos = s.pos;
  if (ScrollBarShown(w) != wasShown) {
    // The client area changed width: everything in the window is new.
    if (ws.VisibleChain(w)) ws.Expose(ws.VisibleWindowRegion(w));
    RedrawFrame(w);
  } else if (redraw) {
    RedrawFrame(w);
  }
  return s.pos;
}

bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w || !(w->Style() & WS_VSCROLL) || bar != SB_VERT || !info ||
      info->cbSize != sizeof(SCROLLINFO)) {
    return false;
  }
  const ScrollBarState& s = w->ScrollBar();
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = static_cast<UINT>(s.page);
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.trackPos;
  return true;
}

int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w || !(w->Style() & WS_VSCROLL) || bar != SB_VERT) return 0;
  const int old = w->ScrollBar().pos;
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w || !(w->Style() & WS_VSCROLL) || bar != SB_VERT) return false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return true;
}

void DrawWindowFrame(Window* w) {
  const bool border = (w->Style() & WS_BORDER) != 0;
  const bool bar = ScrollBarShown(w);
  if (!border && !bar) return;
  HDC dc = GetWindowDC(w);
  if (!dc) return;
  WindowSystem& ws = WindowSystem::Get();
  RECT outer = ws.ScreenWindowRect(w);
  RECT client = ws.ScreenClientRect(w);
  // The window context has its origin at the outer corner, so the client rectangle is moved to
  // match before it is cut out; border and bar then cannot draw over the client area.
  OffsetRect(&client, -outer.left, -outer.top);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (border) {
    RECT r{0, 0, outer.right - outer.left, outer.bottom - outer.top};
    FrameRect(dc, &r, BrushHandle(CreateSolidBrush(kFrameColor)));
  }
  if (bar) DrawBar(dc, w);
  ReleaseDC(w, dc);
}

void ScrollBarPenDown(Window* w, int screenX, int screenY) {
  WindowSystem& ws = WindowSystem::Get();
  if (!ScrollBarShown(w) || ScrollBarDisabled(w)) return;
  RECT outer = ws.ScreenWindowRect(w);
  const int y = screenY - outer.top;
  const int x = screenX - outer.left;
  const ScrollBarState& s = w->ScrollBar();
  Layout l = Measure(w, s.pos);
  if (x < l.bar.left || x >= l.bar.right) return;
  int part = kPartNone;
  if (y >= l.up.top && y < l.up.bottom) {
    part = kPartUp;
  } else if (y >= l.down.top && y < l.down.bottom) {
    part = kPartDown;
  } else if (y < l.thumbTop) {
    part = kPartPageUp;
  } else if (y >= l.thumbBottom) {
    part = kPartPageDown;
  } else {
    part = kPartThumb;
  }
  // Stored before any message goes out, because a handler may call SetScrollInfo, which asks
  // Tracking. The last value is where the pen holds the thumb: grabbed 3 pixels below its top, it
  // stays 3 pixels below while dragged.
  ws.scrollTrack = ScrollTrack{w, WindowSystem::SerialOf(w), part, y - l.thumbTop};
  switch (part) {
    case kPartUp: SendScroll(w, SB_LINEUP, 0); break;
    case kPartDown: SendScroll(w, SB_LINEDOWN, 0); break;
    case kPartPageUp: SendScroll(w, SB_PAGEUP, 0); break;
    case kPartPageDown: SendScroll(w, SB_PAGEDOWN, 0); break;
    case kPartThumb:
      // Starting from pos means that no SB_THUMBTRACK is sent until the drag reaches a different
      // position.
      w->ScrollBar().trackPos = s.pos;
      RedrawFrame(w);
      break;
    default: break;
  }
}

void ScrollBarPenMove(int screenX, int screenY) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.scrollTrack.window;
  if (!w || ws.scrollTrack.part != kPartThumb) return;
  ScrollBarState& s = w->ScrollBar();
  Layout l = Measure(w, s.pos);
  if (!l.hasThumb) return;
  RECT outer = ws.ScreenWindowRect(w);
  const int thumb = l.thumbBottom - l.thumbTop;
  const int room = (l.trackBottom - l.trackTop) - thumb;
  const int top = std::clamp(screenY - outer.top - ws.scrollTrack.grabOffset - l.trackTop, 0,
                             std::max(0, room));
  const int span = MaxPos(s) - s.min;
  // The inverse of Measure, with half of room added to round to the nearest position: room 40,
  // span 90, top 10 and min 0 give (900 + 20) / 40 = 23.
  const int pos =
      room > 0 ? s.min + static_cast<int>((static_cast<int64_t>(top) * span + room / 2) / room)
               : s.min;
  if (pos == s.trackPos) return;
  s.trackPos = pos;
  RedrawFrame(w);
  SendScroll(w, SB_THUMBTRACK, pos);
}

void ScrollBarPenUp(int screenX, int screenY) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.scrollTrack.window;
  const int part = ws.scrollTrack.part;
  // Copied, since the messages below run window code that may destroy the window or alter
  // scrollTrack.
  const uint64_t serial = ws.scrollTrack.serial;
  if (!w) return;
  if (part == kPartThumb) {
    // The lift point counts as one more move, so a last SB_THUMBTRACK may come before
    // SB_THUMBPOSITION.
    ScrollBarPenMove(screenX, screenY);
    if (!ws.IsLive(w, serial)) {
      ws.scrollTrack = {};
      return;
    }
    const int pos = w->ScrollBar().trackPos;
    SendScroll(w, SB_THUMBPOSITION, pos);
  }
  // Tracking ends before trackPos falls back to pos: if the window did not take up the dragged
  // position, the thumb returns to pos.
  ws.scrollTrack = {};
  if (!ws.IsLive(w, serial)) return;
  w->ScrollBar().trackPos = w->ScrollBar().pos;
  RedrawFrame(w);
  SendScroll(w, SB_ENDSCROLL, 0);
}
