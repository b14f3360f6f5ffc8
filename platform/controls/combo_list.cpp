/*
 * Shows a combo box's items in a popup and turns pen, scroll bar and key input into a hot row, a
 * scroll position or a pick. CreateComboList attaches the state that the handlers and helpers work
 * on; ShowComboList then sets the view and takes the capture, so presses outside the window arrive
 * here too. Picking and closing are handed to the box through ComboBoxPick and ComboBoxCloseList.
 * Scrolling goes through ScrollListTo, which keeps the top row in range, the bar in step and the
 * window redrawn.
 */
#include "platform/controls/combo_list.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control_colors.h"
#include "platform/controls/combo_box.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/scroll_bar.h"

namespace {

constexpr int kItemIndent = 3;

// top is the first item shown and hot the highlighted one, or -1. tracking is set once the pen is
// down in the rows; a release without it picks nothing, so letting go of the button that opened
// the list leaves the list open.
struct ListState : ClassState {
  Window* combo = nullptr;
  int top = 0;
  int hot = -1;
  bool tracking = false;
};

// Null until CreateComboList has attached the state; ComboListProc checks this before a handler
// runs.
ListState* ListOf(Window* list) { return dynamic_cast<ListState*>(list->GetClassState()); }

int ItemCount(const ListState* ls) { return static_cast<int>(ComboBoxItems(ls->combo).size()); }

int VisibleRows(Window* list) {
  ListState* ls = ListOf(list);
  RECT c;
  GetClientRect(list, &c);
  return std::max(1, static_cast<int>(c.bottom) / ComboBoxItemHeight(ls->combo));
}

void UpdateListBar(Window* list) {
  ListState* ls = ListOf(list);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = ItemCount(ls) - 1;
  info.nPage = static_cast<UINT>(VisibleRows(list));
  info.nPos = ls->top;
  // The last position is the item count less the page: 99 items with 4 rows give 98 - 4 + 1 = 95.
  // The position SetScrollInfo settles on is taken back, so top and the bar agree.
  ls->top = SetScrollInfo(list, SB_VERT, &info, true);
}

void ScrollListTo(Window* list, int top) {
  ListState* ls = ListOf(list);
  // The inner max matters when the items fit: 3 items in 4 rows would give an upper bound of -1,
  // below the lower one, which std::clamp does not allow.
  ls->top = std::clamp(top, 0, std::max(0, ItemCount(ls) - VisibleRows(list)));
  UpdateListBar(list);
  InvalidateRect(list, nullptr, false);
}

// Scrolls no further than needed: with 4 rows from top 2, row 1 moves top to 1, row 7 moves it to
// 4, and row 5 leaves it.
void ShowRow(Window* list, int row) {
  ListState* ls = ListOf(list);
  const int rows = VisibleRows(list);
  int top = ls->top;
  if (row < top) top = row;
  if (row >= top + rows) top = row - rows + 1;
  ScrollListTo(list, top);
}

// The item at client y, or -1.
int RowAt(Window* list, int y) {
  ListState* ls = ListOf(list);
  // Division rounds toward zero, so without this y = -3 would count as the top row.
  if (y < 0) return -1;
  const int row = ls->top + y / ComboBoxItemHeight(ls->combo);
  return row < ItemCount(ls) ? row : -1;
}

void SetHot(Window* list, int row) {
  ListState* ls = ListOf(list);
  if (ls->hot == row) return;
  ls->hot = row;
  InvalidateRect(list, nullptr, false);
}

void PaintList(Window* list, HDC dc) {
  ListState* ls = ListOf(list);
  const std::vector<std::u16string>& items = ComboBoxItems(ls->combo);
  DCSaver saver(dc);
  RECT c;
  GetClientRect(list, &c);
  FillSolidRect(dc, &c, kControlGround);
  SelectObject(dc, ComboBoxFont(ls->combo));
  SetBkMode(dc, TRANSPARENT);
  const int h = ComboBoxItemHeight(ls->combo);
  for (int row = ls->top, y = 0; row < static_cast<int>(items.size()) && y < c.bottom;
       ++row, y += h) {
    RECT item{0, y, c.right, y + h};
    const bool hot = row == ls->hot;
    if (hot) FillSolidRect(dc, &item, kControlHighlight);
    SetTextColor(dc, hot ? kControlHighlightInk : kControlInk);
    RECT text{kItemIndent, y, c.right - kItemIndent, y + h};
    DrawText(dc, items[static_cast<size_t>(row)], &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

// The point in the client area, or false.
bool InClient(Window* list, LPARAM lParam, POINT* pt) {
  // pt is filled even when the result is false; OnPenDown goes on to use it. With the pen captured
  // the coordinates can be negative, hence the signed macros.
  RECT c;
  GetClientRect(list, &c);
  *pt = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&c, *pt);
}

// --- Handlers -------------------------------------------------------------

LRESULT OnEraseBackground(Window*, UINT, WPARAM, LPARAM) { return 1; }

LRESULT OnPaint(Window* w, UINT, WPARAM, LPARAM) {
  PaintScope paint(w);
  if (paint.Dc()) PaintList(w, paint.Dc());
  return 0;
}

LRESULT OnPenDown(Window* w, UINT, WPARAM, LPARAM lParam) {
  ListState* ls = ListOf(w);
  POINT pt;
  if (InClient(w, lParam, &pt)) {
    ls->tracking = true;
    SetHot(w, RowAt(w, pt.y));
    return 0;
  }
  RECT c;
  GetClientRect(w, &c);
  RECT outer;
  GetWindowRect(w, &outer);
  POINT screen = pt;
  ClientToScreen(w, &screen);
  // Under capture a press on the scroll bar arrives as a client press to the right of the client
  // area. It is passed on as a non-client press, in screen coordinates, so that the bar handles
  // it.
  if (ScrollBarShown(w) && PtInRect(&outer, screen) && pt.x >= c.right && pt.y >= 0 &&
      pt.y < c.bottom) {
    DefWindowProc(w, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
    return 0;
  }
  // Anywhere else: the tap only closes the list.
  ComboBoxCloseList(ls->combo);
  return 0;
}

LRESULT OnPenMove(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  ListState* ls = ListOf(w);
  // A drag begun on the box's button can enter the list with the pen down; tracking then starts
  // here.
  if (!ls->tracking && !(wParam & MK_LBUTTON)) return 0;
  POINT pt;
  if (InClient(w, lParam, &pt)) {
    ls->tracking = true;
    SetHot(w, RowAt(w, pt.y));
  }
  return 0;
}

LRESULT OnPenUp(Window* w, UINT, WPARAM, LPARAM lParam) {
  ListState* ls = ListOf(w);
  if (!ls->tracking) return 0;
  ls->tracking = false;
  POINT pt;
  const int row = InClient(w, lParam, &pt) ? RowAt(w, pt.y) : -1;
  // The pick closes the list, so ls is not used after it. A release outside the rows leaves the
  // list open.
  if (row >= 0) ComboBoxPick(ls->combo, row);
  return 0;
}

LRESULT OnVScroll(Window* w, UINT, WPARAM wParam, LPARAM) {
  ListState* ls = ListOf(w);
  const int rows = VisibleRows(w);
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      ScrollListTo(w, ls->top - 1);
      break;
    case SB_LINEDOWN:
      ScrollListTo(w, ls->top + 1);
      break;
    case SB_PAGEUP:
      ScrollListTo(w, ls->top - rows);
      break;
    case SB_PAGEDOWN:
      ScrollListTo(w, ls->top + rows);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      ScrollListTo(w, HIWORD(wParam));
      break;
    default:
      break;
  }
  return 0;
}

LRESULT OnCaptureChanged(Window* w, UINT, WPARAM, LPARAM) {
  // Someone else took the pen: the list goes.
  ListState* ls = ListOf(w);
  // Closing can itself release the capture; once the box no longer records this list, the check
  // stops a second close.
  if (IsWindow(ls->combo) && ComboBoxList(ls->combo) == w) ComboBoxCloseList(ls->combo);
  return 0;
}

const ClassMessageEntry kListMessages[] = {
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_MOUSEMOVE, OnPenMove},
    {WM_LBUTTONUP, OnPenUp},
    {WM_VSCROLL, OnVScroll},
    {WM_CAPTURECHANGED, OnCaptureChanged},
};

}  // namespace

Window* CreateComboList(Window* combo, const RECT& rect, int hot) {
  HWND made = CreateWindow(kComboListClass, u"", WS_POPUP | WS_BORDER | WS_VSCROLL, rect.left,
                           rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, 0);
  Window* list = AsWindow(made);
  if (!list) return nullptr;
  auto ls = std::make_unique<ListState>();
  ls->combo = combo;
  ls->hot = hot;
  list->SetClassState(std::move(ls));
  return list;
}

void ShowComboList(Window* list) {
  ListState* ls = ListOf(list);
  UpdateListBar(list);
  if (ls->hot >= 0) ShowRow(list, ls->hot);
  ShowWindow(list, SW_SHOWNA);
  SetCapture(list);
}

void ComboListItemsChanged(Window* list, bool cleared) {
  ListState* ls = ListOf(list);
  if (cleared) ls->hot = -1;
  // Deleted items can leave top too far down; scrolling to it again clamps it, as from 6 to 4 when
  // 8 items remain in 4 rows.
  ScrollListTo(list, cleared ? 0 : ls->top);
}

bool ComboListKey(Window* list, uint32_t key) {
  ListState* ls = ListOf(list);
  const int count = ItemCount(ls);
  switch (key) {
    case VK_UP:
    case VK_DOWN: {
      if (count == 0) return true;
      // With no hot row either key starts at row 0; at the ends the clamp stops the move instead
      // of wrapping.
      int row = ls->hot < 0 ? 0 : ls->hot + (key == VK_UP ? -1 : 1);
      row = std::clamp(row, 0, count - 1);
      SetHot(list, row);
      ShowRow(list, row);
      return true;
    }
    case VK_RETURN:
      if (ls->hot >= 0) ComboBoxPick(ls->combo, ls->hot);
      else ComboBoxCloseList(ls->combo);
      return true;
    case VK_ESCAPE:
      ComboBoxCloseList(ls->combo);
      return true;
    default:
      return false;
  }
}

LRESULT ComboListProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!ListOf(w)) return DefWindowProc(w, msg, wParam, lParam);
  return DispatchClassMessage(kListMessages, w, msg, wParam, lParam);
}
