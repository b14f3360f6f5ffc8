/*
 * Shows a row of labelled tabs and keeps track of which one is selected. The tabs' rectangles are
 * not stored: they are worked out from the labels, the font and the style whenever needed, so
 * painting, hit testing and TCM_GETITEMRECT agree. A click that changes the selection tells the
 * parent with TCN_SELCHANGE, whereas a change by TCM_SETCURSEL is silent. Handlers that change the
 * items or the selection invalidate the window.
 */
#include "platform/controls/tab_control.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_colors.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"

namespace {

struct TabItem {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState : ClassState {
  std::vector<TabItem> items;
  // Either -1 for no selection or a valid index into items; each change to the items must keep it
  // so.
  int curSel = -1;
};

TabState* State(Window* w) {
  auto* s = dynamic_cast<TabState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<TabState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

HFONT FontOf(const Window* w) {
  return w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int Count(Window* w) { return static_cast<int>(State(w)->items.size()); }

// Every tab's rectangle, in order.
std::vector<RECT> ItemRects(Window* w) {
  TabState* s = State(w);
  std::vector<int> widths;
  {
    // Measures on a screen DC, so it also works outside painting. The font must be the one Paint
    // selects, or the labels would not fit their tabs.
    WindowDC screen(nullptr);
    SelectObject(screen.Dc(), FontOf(w));
    for (const TabItem& item : s->items) {
      widths.push_back(GetTextExtent(screen.Dc(), item.text).cx + 2 * kTabPadding);
    }
  }
  // With fixed widths each tab takes the widest one's width. The check for an empty list matters
  // because the result of max_element is dereferenced.
  if ((w->Style() & TCS_FIXEDWIDTH) && !widths.empty()) {
    const int widest = *std::max_element(widths.begin(), widths.end());
    std::fill(widths.begin(), widths.end(), widest);
  }
  std::vector<RECT> rects;
  int x = kFirstTabLeft;
  for (int width : widths) {
    // Tabs touch without a gap: widths 30 and 40 start at kFirstTabLeft and kFirstTabLeft + 30.
    // PtInRect leaves out the right edge, so a point on the shared edge belongs to the second tab.
    rects.push_back(RECT{x, 0, x + width, kTabHeight});
    x += width;
  }
  return rects;
}

int HitTest(Window* w, POINT pt) {
  const std::vector<RECT> rects = ItemRects(w);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (PtInRect(&rects[i], pt)) return static_cast<int>(i);
  }
  return -1;
}

void Paint(Window* w, HDC dc) {
  TabState* s = State(w);
  DCSaver saver(dc);
  RECT c;
  GetClientRect(w, &c);
  SelectObject(dc, FontOf(w));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kControlInk);
  const BrushHandle ink(CreateSolidBrush(kControlInk));
  const std::vector<RECT> rects = ItemRects(w);
  // The line the tabs stand on, open under the selected one.
  RECT base{0, kTabHeight - 1, c.right, kTabHeight};
  // Drawn before the tabs, so that the selected one can open it.
  FillRect(dc, &base, ink);
  for (size_t i = 0; i < rects.size(); ++i) {
    const bool selected = static_cast<int>(i) == s->curSel;
    RECT t = rects[i];
    FillSolidRect(dc, &t, selected ? kControlGround : kControlButtonFace);
    FrameRect(dc, &t, ink);
    if (selected) {
      // Covers the bottom pixel row between the tab's side borders, so the selected tab runs into
      // the area below.
      RECT open{t.left + 1, t.bottom - 1, t.right - 1, t.bottom};
      FillSolidRect(dc, &open, kControlGround);
    }
    DrawText(dc, s->items[i].text, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
}

LRESULT Insert(Window* w, WPARAM wParam, const TCITEM* item) {
  TabState* s = State(w);
  // Read as signed so that an index of -1 is refused, not taken for a huge one.
  const auto index = static_cast<intptr_t>(wParam);
  if (!item || index < 0) return -1;
  // An index past the end appends; the position really used is returned.
  const size_t at = std::min(static_cast<size_t>(index), s->items.size());
  TabItem tab;
  if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
  if (item->mask & TCIF_PARAM) tab.param = item->lParam;
  s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  // The first tab put into an empty control becomes the selected one.
  if (s->curSel < 0 && s->items.size() == 1) {
    s->curSel = 0;
  } else if (s->curSel >= static_cast<int>(at)) {
    // Keeps the same tab selected: with tab 1 selected, inserting at 0 or 1 moves it to 2, while
    // inserting at 2 leaves it at 1.
    ++s->curSel;
  }
  InvalidateRect(w, nullptr, true);
  return static_cast<LRESULT>(at);
}

LRESULT GetItem(Window* w, WPARAM wParam, TCITEM* item) {
  TabState* s = State(w);
  const auto index = static_cast<intptr_t>(wParam);
  if (!item || index < 0 || index >= Count(w)) return 0;
  const TabItem& tab = s->items[static_cast<size_t>(index)];
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    // Leaves room for the terminator: with cchTextMax 4, "Hello" is cut to "Hel" and a null.
    const size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax) - 1);
    std::copy_n(tab.text.data(), n, item->pszText);
    item->pszText[n] = u'\0';
  }
  if (item->mask & TCIF_PARAM) item->lParam = tab.param;
  return 1;
}

void AdjustRect(WPARAM toWindow, RECT* r) {
  if (!r) return;
  // Only the top moves: down by the tab row to get the area for the page, or up when going from
  // that area to the whole window.
  r->top += toWindow ? -kTabRowHeight : kTabRowHeight;
}

}  // namespace

LRESULT TabControlProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  TabState* s = State(w);
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(w, &c);
      // Paint draws only the tabs and their base line, so the rest of the area is filled here.
      FillSolidRect(reinterpret_cast<HDC>(wParam), &c, kControlGround);
      return 1;
    }
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const int hit = HitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (hit < 0 || hit == s->curSel) return 0;
      // Set before the parent is notified, so a handler that asks for the selection gets the new
      // tab.
      s->curSel = hit;
      InvalidateRect(w, nullptr, true);
      NMHDR note;
      note.hwndFrom = w;
      note.idFrom = static_cast<uintptr_t>(w->Id());
      note.code = TCN_SELCHANGE;
      SendNotifyMessage(w->Parent(), WM_NOTIFY, static_cast<WPARAM>(w->Id()),
                        reinterpret_cast<LPARAM>(&note));
      return 0;
    }
    case WM_SETFONT:
      // The redraw flag is passed as 0 because the window is invalidated here in any case: a new
      // font changes the tabs' widths.
      DefWindowProc(w, msg, wParam, 0);
      InvalidateRect(w, nullptr, true);
      return 0;
    case TCM_INSERTITEM:
      return Insert(w, wParam, reinterpret_cast<const TCITEM*>(lParam));
    case TCM_GETITEM:
      return GetItem(w, wParam, reinterpret_cast<TCITEM*>(lParam));
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->curSel = -1;
      InvalidateRect(w, nullptr, true);
      return 1;
    case TCM_GETITEMCOUNT:
      return Count(w);
    case TCM_GETCURSEL:
      return s->curSel;
    case TCM_SETCURSEL: {
      const auto index = static_cast<intptr_t>(wParam);
      // An index of -1 is allowed and clears the selection. The result is the former selection, so
      // -1 can mean either a refused index or that no tab was selected.
      if (index < -1 || index >= Count(w)) return -1;
      const int old = s->curSel;
      if (old != index) {
        s->curSel = static_cast<int>(index);
        InvalidateRect(w, nullptr, true);
      }
      return old;
    }
    case TCM_GETITEMRECT: {
      const auto index = static_cast<intptr_t>(wParam);
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out || index < 0 || index >= Count(w)) return 0;
      *out = ItemRects(w)[static_cast<size_t>(index)];
      return 1;
    }
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      const int hit = HitTest(w, POINT{info->x, info->y});
      // The flags tell only whether a tab was hit, not which part of it.
      info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return hit;
    }
    case TCM_ADJUSTRECT:
      AdjustRect(wParam, reinterpret_cast<RECT*>(lParam));
      return 0;
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}
