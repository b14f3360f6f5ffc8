/*
 * Implements the HTML viewer as a window class whose messages are looked up in a table of
 * handlers. Incoming text gathers as UTF-8 in the window's HtmlState and marks the page dirty;
 * Rebuild then parses it, loads its pictures and lays it out, either at the end of the source or
 * when a handler that needs the page calls EnsureBuilt. Painting, scrolling and selecting work on
 * that result. Scroll positions are page pixels and selections are offsets into the page's text,
 * so a rebuild resets both, while a new layout keeps the selection.
 */
#include "platform/html/html_control.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gfx/draw.h"
#include "platform/sys/file_system.h"
#include "platform/sys/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/scroll_bar.h"

namespace {

// One control's data, owned by its window through SetClassState. content must be filled before
// pictures, and both before layout, since each step reads the one before it.
struct HtmlState : ClassState {
  std::string source;
  bool dirty = false;          // source added since the page was built
  char16_t pendingHigh = 0;    // a high surrogate waiting for its pair
  PageContent content;
  PagePictures pictures;
  FontCache fonts;
  PageLayout layout;
  int zoom = kDefaultZoom;
  bool clearType = true;
  bool scripting = false;
  // The page y shown at the client's top. ScrollTo and Reflow keep it between 0 and the page
  // height less the client height.
  int scroll = 0;
  // The fixed end of the selection. It may lie after focus when the pen is dragged backwards, so
  // code that needs an ordered range goes through SelStart and SelEnd.
  uint32_t anchor = 0;
  uint32_t focus = 0;
  bool dragging = false;
  // Set once a drag has left the tap distance and kept until the next pen down, so coming back
  // near the start still adjusts the selection.
  bool moved = false;
  POINT down;

  uint32_t SelStart() const { return std::min(anchor, focus); }
  uint32_t SelEnd() const { return std::max(anchor, focus); }
};

using Handler = LRESULT (*)(Window* w, HtmlState* s, WPARAM wParam, LPARAM lParam);
struct HandlerEntry {
  UINT message;
  Handler handler;
};

LRESULT OnCreate(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnSize(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnPaint(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnEraseBackground(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnVScroll(Window* w, HtmlState* s, WPARAM wParam, LPARAM);
LRESULT OnKeyDown(Window* w, HtmlState* s, WPARAM wParam, LPARAM lParam);
LRESULT OnPenDown(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnPenMove(Window* w, HtmlState* s, WPARAM wParam, LPARAM lParam);
LRESULT OnPenUp(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnDoubleTap(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnCaptureChanged(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnCopy(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnCommand(Window* w, HtmlState* s, WPARAM wParam, LPARAM);
LRESULT OnAddText(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnAddTextW(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnEndOfSource(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnSelectAll(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnClear(Window* w, HtmlState* s, WPARAM, LPARAM);
LRESULT OnEnableClearType(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnEnableScripting(Window* w, HtmlState* s, WPARAM, LPARAM lParam);
LRESULT OnZoomLevel(Window* w, HtmlState* s, WPARAM, LPARAM lParam);

const HandlerEntry kHandlers[] = {
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_VSCROLL, OnVScroll},
    {WM_KEYDOWN, OnKeyDown},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_MOUSEMOVE, OnPenMove},
    {WM_LBUTTONUP, OnPenUp},
    {WM_LBUTTONDBLCLK, OnDoubleTap},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_COPY, OnCopy},
    {WM_COMMAND, OnCommand},
    {DTM_ADDTEXT, OnAddText},
    {DTM_ADDTEXTW, OnAddTextW},
    {DTM_ENDOFSOURCE, OnEndOfSource},
    {DTM_SELECTALL, OnSelectAll},
    {DTM_CLEAR, OnClear},
    {DTM_ENABLECLEARTYPE, OnEnableClearType},
    {DTM_ENABLESCRIPTING, OnEnableScripting},
    {DTM_ZOOMLEVEL, OnZoomLevel},
};

// For callers outside the class procedure: unlike State, it never creates the state. The result is
// null for another window class, and also for a control that has not handled a message from the
// table yet.
HtmlState* FindState(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  if (!w || w->ClassName() != kHtmlControlClass) return nullptr;
  return dynamic_cast<HtmlState*>(w->GetClassState());
}

// Creates the state on first use, so a handler always receives one. The raw pointer is taken
// before the move and stays good because the window then owns the same object.
HtmlState* State(Window* w) {
  auto* s = dynamic_cast<HtmlState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<HtmlState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

int ClientHeight(Window* w) {
  RECT c;
  GetClientRect(w, &c);
  return c.bottom;
}

int MaxScroll(Window* w, const HtmlState* s) {
  return std::max(0, s->layout.Height() - ClientHeight(w));
}

// Sets the scroll bar to the page: shown while the page is taller than the
// client area, hidden otherwise.
void UpdateScrollBar(Window* w, HtmlState* s) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  const int height = ClientHeight(w);
  if (s->layout.Height() > height) {
    info.nMin = 0;
    // The range is inclusive, hence the -1. With a page of 500 and a client of 180, nMax is 499
    // and the furthest position is 499 - 180 + 1 = 320, the same as MaxScroll.
    info.nMax = s->layout.Height() - 1;
    info.nPage = static_cast<UINT>(height);
    info.nPos = s->scroll;
  } else {
    // A range that fits in a single page leaves nothing to scroll, which is what hides the bar.
    info.nMin = 0;
    info.nMax = 0;
    info.nPage = 1;
    info.nPos = 0;
  }
  SetScrollInfo(w, SB_VERT, &info, true);
}

// Lays the page out at the client width: first without the scroll bar, and
// again beside it when the page turns out taller than the control.
void Reflow(Window* w, HtmlState* s) {
  // Measures the window's own rectangle less its border rather than the client area, whose width
  // depends on whether the bar is showing at the moment. This way the result doesn't depend on the
  // previous page.
  const RECT& r = w->Rect();
  const int border = (w->Style() & WS_BORDER) ? kBorderWidth : 0;
  const int full = std::max(0, (r.right - r.left) - 2 * border);
  const int height = std::max(0, (r.bottom - r.top) - 2 * border);
  s->layout.Build(&s->content, &s->pictures.Pictures(), &s->fonts, s->zoom, full);
  if ((w->Style() & WS_VSCROLL) && s->layout.Height() > height) {
    s->layout.Build(&s->content, &s->pictures.Pictures(), &s->fonts, s->zoom,
                    std::max(0, full - kScrollBarWidth));
  }
  // The new layout may be shorter than the old one, so the position is pulled back into range
  // before the bar is told of it.
  s->scroll = std::clamp(s->scroll, 0, std::max(0, s->layout.Height() - height));
  UpdateScrollBar(w, s);
}

// Parses the source into a new page shown from its top.
void Rebuild(Window* w, HtmlState* s) {
  // The order matters: the images come from the parsed content, and Reflow needs both content and
  // loaded pictures. The old selection and scroll position refer to the previous text and layout,
  // so they are dropped before the new layout is made.
  s->dirty = false;
  BuildPageContent(s->source, &s->content);
  s->pictures.Load(s->content.images);
  s->anchor = s->focus = 0;
  s->dragging = false;
  s->scroll = 0;
  Reflow(w, s);
  InvalidateRect(w, nullptr, false);
}

// Called first by handlers that use offsets, the layout or the text. A high surrogate still
// waiting is left alone here, so a paint between two pieces of source doesn't break the pair.
void EnsureBuilt(Window* w, HtmlState* s) {
  if (s->dirty) Rebuild(w, s);
}

void ScrollTo(Window* w, HtmlState* s, int pos) {
  pos = std::clamp(pos, 0, MaxScroll(w, s));
  // At either end of the page nothing moves, so nothing is repainted.
  if (pos == s->scroll) return;
  s->scroll = pos;
  SetScrollPos(w, SB_VERT, pos, true);
  InvalidateRect(w, nullptr, false);
}

// Invalidates the lines holding any of [lo, hi).
void InvalidateSpan(Window* w, HtmlState* s, uint32_t lo, uint32_t hi) {
  if (lo >= hi) return;
  const std::vector<PageLayout::Line>& lines = s->layout.Lines();
  if (lines.empty()) return;
  const PageLayout::Line& first = lines[s->layout.LineOf(lo)];
  const PageLayout::Line& last = lines[s->layout.LineOf(hi)];
  RECT c;
  GetClientRect(w, &c);
  // Line positions are in page pixels; taking off scroll gives client pixels. A line at 300 with
  // scroll at 250 is repainted at 50. The strip spans the full client width.
  RECT r{0, first.top - s->scroll, c.right, last.top + last.height - s->scroll};
  InvalidateRect(w, &r, false);
}

// Makes [anchor, focus) the selection and repaints the lines whose
// selection changed.
void Select(Window* w, HtmlState* s, uint32_t anchor, uint32_t focus) {
  const uint32_t a0 = s->SelStart(), b0 = s->SelEnd();
  s->anchor = anchor;
  s->focus = focus;
  const uint32_t a1 = s->SelStart(), b1 = s->SelEnd();
  if (a0 == a1 && b0 == b1) return;
  // When one range is empty or the two don't overlap, each is repainted whole. Otherwise the part
  // they share looks the same before and after, so just the stretches between the old and new
  // starts and the old and new ends are repainted: going from [2, 10) to [2, 14) touches only [10,
  // 14).
  if (a0 == b0 || a1 == b1 || b0 <= a1 || b1 <= a0) {
    InvalidateSpan(w, s, a0, b0);
    InvalidateSpan(w, s, a1, b1);
  } else {
    InvalidateSpan(w, s, std::min(a0, a1), std::max(a0, a1));
    InvalidateSpan(w, s, std::min(b0, b1), std::max(b0, b1));
  }
}

// Adds scroll to turn the client point into a page point, so the answer depends on the scroll
// position at the time of the call.
uint32_t OffsetAtClient(const HtmlState* s, LPARAM lParam, bool nearest) {
  return s->layout.OffsetAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) + s->scroll, nearest);
}

// The range from WordAt is selected as it is; if there is no word under the pen, start equals end
// and the selection becomes empty.
void SelectWordAt(Window* w, HtmlState* s, LPARAM lParam) {
  uint32_t start, end;
  WordAt(s->content, OffsetAtClient(s, lParam, false), &start, &end);
  Select(w, s, start, end);
}

void AppendSource(HtmlState* s, const char* bytes, size_t n) {
  // Taking the smaller of limit and size keeps the unsigned subtraction from wrapping, so room is
  // 0 once the source is full. What doesn't fit is dropped, and the page is marked dirty either
  // way.
  const size_t room = kMaxSourceBytes - std::min(kMaxSourceBytes, s->source.size());
  s->source.append(bytes, std::min(n, room));
  s->dirty = true;
}

// A high surrogate left without its pair becomes U+FFFD.
void FlushPendingHigh(HtmlState* s) {
  if (!s->pendingHigh) return;
  s->pendingHigh = 0;
  AppendSource(s, "\xEF\xBF\xBD", 3);
}

LRESULT OnCreate(Window* w, HtmlState* s, WPARAM, LPARAM) {
  // The style comes first because Reflow makes room for the scroll bar only when WS_VSCROLL is
  // set.
  SetWindowStyle(w, w->Style() | WS_VSCROLL);
  Reflow(w, s);
  return 0;
}

LRESULT OnSize(Window* w, HtmlState* s, WPARAM, LPARAM) {
  Reflow(w, s);
  InvalidateRect(w, nullptr, false);
  return 0;
}

LRESULT OnPaint(Window* w, HtmlState* s, WPARAM, LPARAM) {
  // Has to come before the paint scope opens: a rebuild invalidates the whole control, and that
  // should happen before painting begins, not during it.
  EnsureBuilt(w, s);
  PaintScope paint(w);
  HDC dc = paint.Dc();
  if (!dc) return 0;
  const RECT& area = paint.Info().rcPaint;
  FillSolidRect(dc, &area, kPageGround);
  // The band to draw is given in page coordinates, so the update rectangle's top and bottom are
  // shifted by scroll.
  s->layout.Paint(dc, area.top + s->scroll, area.bottom + s->scroll, s->scroll, s->SelStart(),
                  s->SelEnd());
  return 0;
}

// Reports the background as done. OnPaint fills the update area itself, so erasing here too would
// only add flicker.
LRESULT OnEraseBackground(Window*, HtmlState*, WPARAM, LPARAM) { return 1; }

LRESULT OnVScroll(Window* w, HtmlState* s, WPARAM wParam, LPARAM) {
  EnsureBuilt(w, s);
  const int line = s->layout.LineStep();
  // A page step is one line less than the client height, so one line of the old view stays
  // visible: 180 high with lines of 16 moves by 164. In a very low control it is still at least
  // one line.
  const int page = std::max(line, ClientHeight(w) - line);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollTo(w, s, s->scroll - line); break;
    case SB_LINEDOWN: ScrollTo(w, s, s->scroll + line); break;
    case SB_PAGEUP: ScrollTo(w, s, s->scroll - page); break;
    case SB_PAGEDOWN: ScrollTo(w, s, s->scroll + page); break;
    case SB_TOP: ScrollTo(w, s, 0); break;
    case SB_BOTTOM: ScrollTo(w, s, MaxScroll(w, s)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info;
      // The position is read from the bar because wParam has just 16 bits for it, too few for a
      // very tall page.
      info.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(w, SB_VERT, &info)) ScrollTo(w, s, info.nTrackPos);
      break;
    }
    default: break;
  }
  return 0;
}

LRESULT OnKeyDown(Window* w, HtmlState* s, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case VK_UP: return OnVScroll(w, s, SB_LINEUP, 0);
    case VK_DOWN: return OnVScroll(w, s, SB_LINEDOWN, 0);
    case VK_PRIOR: return OnVScroll(w, s, SB_PAGEUP, 0);
    case VK_NEXT: return OnVScroll(w, s, SB_PAGEDOWN, 0);
    case VK_HOME: return OnVScroll(w, s, SB_TOP, 0);
    case VK_END: return OnVScroll(w, s, SB_BOTTOM, 0);
    default: return DefWindowProc(w, WM_KEYDOWN, wParam, lParam);
  }
}

LRESULT OnPenDown(Window* w, HtmlState* s, WPARAM, LPARAM lParam) {
  EnsureBuilt(w, s);
  SetCapture(w);
  // Set after SetCapture, so a WM_CAPTURECHANGED arriving during that call can't end the drag that
  // is starting.
  s->dragging = true;
  s->moved = false;
  s->down = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const uint32_t at = OffsetAtClient(s, lParam, true);
  // Both ends go to the same offset, which clears any selection and fixes the anchor for the drag.
  Select(w, s, at, at);
  return 0;
}

LRESULT OnPenMove(Window* w, HtmlState* s, WPARAM, LPARAM lParam) {
  if (!s->dragging) return 0;
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  // Small movements of the pen are still a tap. Both directions must be within kTapSlop, so moving
  // far enough in either one starts selecting.
  if (!s->moved && std::abs(x - s->down.x) <= kTapSlop && std::abs(y - s->down.y) <= kTapSlop) {
    return 0;
  }
  s->moved = true;
  // The scroll comes before the offset is worked out below, so the selection reaches the text that
  // has just come into view. One move message scrolls by one line.
  if (y < 0) {
    ScrollTo(w, s, s->scroll - s->layout.LineStep());
  } else if (y >= ClientHeight(w)) {
    ScrollTo(w, s, s->scroll + s->layout.LineStep());
  }
  Select(w, s, s->anchor, OffsetAtClient(s, lParam, true));
  return 0;
}

LRESULT OnPenUp(Window* w, HtmlState* s, WPARAM, LPARAM) {
  if (!s->dragging) return 0;
  s->dragging = false;
  // Capture is released only if this window still holds it; another window may have taken it in
  // the meantime.
  if (GetCapture() == static_cast<HWND>(w)) ReleaseCapture();
  return 0;
}

// The second down of a double tap has begun a drag: it ends here, and the
// word under the pen is selected instead.
LRESULT OnDoubleTap(Window* w, HtmlState* s, WPARAM, LPARAM lParam) {
  EnsureBuilt(w, s);
  s->dragging = false;
  if (GetCapture() == static_cast<HWND>(w)) ReleaseCapture();
  SelectWordAt(w, s, lParam);
  return 0;
}

LRESULT OnCaptureChanged(Window*, HtmlState* s, WPARAM, LPARAM) {
  s->dragging = false;
  return 0;
}

LRESULT OnCopy(Window* w, HtmlState* s, WPARAM, LPARAM) {
  EnsureBuilt(w, s);
  if (s->SelStart() == s->SelEnd()) return 0;
  // The text is made before the clipboard is opened, which keeps it open no longer than needed.
  const std::u16string text = CopiedText(s->content, s->SelStart(), s->SelEnd());
  if (!OpenClipboard(w)) return 0;
  bool done = EmptyClipboard();
  // New text is set only if emptying worked, and the clipboard is closed in either case, since
  // other windows can't use it while it stays open.
  done = done && SetClipboardText(text);
  CloseClipboard();
  return done ? 1 : 0;
}

LRESULT OnCommand(Window* w, HtmlState* s, WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_DISPLAY_COPY) return OnCopy(w, s, 0, 0);
  return DefWindowProc(w, WM_COMMAND, wParam, lParam);
}

LRESULT OnAddText(Window*, HtmlState* s, WPARAM, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char*>(lParam);
  if (!text) return 0;
  // A byte piece can't supply the second half of a UTF-16 pair, so a waiting half is written out
  // first to keep the pieces in order.
  FlushPendingHigh(s);
  const size_t room = kMaxSourceBytes - std::min(kMaxSourceBytes, s->source.size());
  // Looks at one byte more than there is room for, which tells a text that just fits from one that
  // is too long. With room for 10, a text of 11 or more gives n = 11: ten bytes are kept and the
  // result is 0.
  const size_t n = strnlen(text, room + 1);
  AppendSource(s, text, n);
  return n <= room ? 1 : 0;
}

LRESULT OnAddTextW(Window*, HtmlState* s, WPARAM, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  if (!text) return 0;
  for (; *text; ++text) {
    if (s->source.size() >= kMaxSourceBytes) return 0;
    char32_t cp = *text;
    if (s->pendingHigh) {
      if (cp >= 0xDC00 && cp <= 0xDFFF) {
        // The half is widened before the shift so no bits are lost. 0xD83D and 0xDE00 give 0x10000
        // + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((char32_t{s->pendingHigh} - 0xD800) << 10) + (cp - 0xDC00);
        s->pendingHigh = 0;
      } else {
        FlushPendingHigh(s);
      }
    }
    // Nothing is written for a first half yet; its pair may be the first unit of the next piece.
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      s->pendingHigh = static_cast<char16_t>(cp);
      continue;
    }
    // A second half that no first half preceded. Joined pairs are 0x10000 or more by now and don't
    // match.
    if (cp >= 0xDC00 && cp <= 0xDFFF) cp = 0xFFFD;
    std::string bytes;
    AppendUtf8(&bytes, cp);
    AppendSource(s, bytes.data(), bytes.size());
  }
  // A piece that is just a waiting half appends nothing, yet the source has changed all the same.
  s->dirty = true;
  return 1;
}

LRESULT OnEndOfSource(Window* w, HtmlState* s, WPARAM, LPARAM) {
  FlushPendingHigh(s);
  // Rebuilds even when nothing is dirty, so the end of the source always brings the page back to
  // its top with no selection.
  Rebuild(w, s);
  return 1;
}

LRESULT OnSelectAll(Window* w, HtmlState* s, WPARAM, LPARAM) {
  EnsureBuilt(w, s);
  Select(w, s, 0, static_cast<uint32_t>(s->content.text.size()));
  return 1;
}

LRESULT OnClear(Window* w, HtmlState* s, WPARAM, LPARAM) {
  s->source.clear();
  s->source.shrink_to_fit();
  // Otherwise a half character from the old source could join the first unit of the new one. The
  // rebuild that follows shows the empty page at once.
  s->pendingHigh = 0;
  Rebuild(w, s);
  return 1;
}

LRESULT OnEnableClearType(Window*, HtmlState* s, WPARAM, LPARAM lParam) {
  s->clearType = lParam != 0;
  return 1;
}

LRESULT OnEnableScripting(Window*, HtmlState* s, WPARAM, LPARAM lParam) {
  s->scripting = lParam != 0;
  return 1;
}

LRESULT OnZoomLevel(Window* w, HtmlState* s, WPARAM, LPARAM lParam) {
  if (lParam < 0 || lParam >= kZoomLevels) return 0;
  // Source still waiting is parsed first, since Reflow lays out only the content already built.
  // The text doesn't change with the zoom, so the selection is kept.
  EnsureBuilt(w, s);
  s->zoom = static_cast<int>(lParam);
  s->scroll = 0;
  Reflow(w, s);
  InvalidateRect(w, nullptr, false);
  return 1;
}

}  // namespace

LRESULT HtmlControlProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  for (const HandlerEntry& entry : kHandlers) {
    if (entry.message == msg) {
      // Only messages in the table reach this point, so others don't create a state.
      HtmlState* s = State(w);
      const LRESULT result = entry.handler(w, s, wParam, lParam);
      // A successful WM_CREATE goes on to the default handling as well; any other result is
      // returned directly and skips it.
      if (msg == WM_CREATE) return result == 0 ? DefWindowProc(w, msg, wParam, lParam) : result;
      return result;
    }
  }
  return DefWindowProc(w, msg, wParam, lParam);
}

bool InitHtmlControl(void*) {
  RegisterWindowClass(kHtmlControlClass, HtmlControlProc);
  return true;
}

// The pointer leads into the control's own state, so what it shows changes with the next rebuild.
// Source not yet parsed is not taken into account.
const PageContent* HtmlControlContent(HWND hwnd) {
  HtmlState* s = FindState(hwnd);
  return s ? &s->content : nullptr;
}

const PageLayout* HtmlControlLayout(HWND hwnd) {
  HtmlState* s = FindState(hwnd);
  return s ? &s->layout : nullptr;
}

bool HtmlControlSelection(HWND hwnd, uint32_t* start, uint32_t* end) {
  HtmlState* s = FindState(hwnd);
  if (!s) return false;
  *start = s->SelStart();
  *end = s->SelEnd();
  return true;
}

bool HtmlControlSelect(HWND hwnd, uint32_t start, uint32_t end) {
  HtmlState* s = FindState(hwnd);
  if (!s) return false;
  Window* w = AsWindow(hwnd);
  // The text's size is read below, so waiting source must be parsed first or the range would be
  // cut to the old page.
  EnsureBuilt(w, s);
  const auto size = static_cast<uint32_t>(s->content.text.size());
  Select(w, s, std::min(start, size), std::min(end, size));
  return true;
}

int HtmlControlScroll(HWND hwnd) {
  HtmlState* s = FindState(hwnd);
  return s ? s->scroll : 0;
}
