/*
 * Draws and drives a scrolling table over the document's word list. It keeps no copy of the
 * entries: handlers fetch the list from the document when they need it and cope with there being
 * none. Taps, scrolling and the select-all command change the list or firstRow_ and then
 * invalidate; the drawing follows in OnPaint, which repaints one check box or has PaintList draw
 * the whole client. Create has to run first, as it sets the columns, rowsPerPage_ and the bitmaps.
 * Painting can write state too: it replaces an unknown sort order and pulls firstRow_ back.
 */
#include "app/mywords/word_list_control.h"

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/engine/word_list.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/device/resource_bitmap.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

const MessageEntry<WordListControl> WordListControl::kMessages[] = {
    {WM_PAINT, &WordListControl::OnPaint},
    {WM_LBUTTONDOWN, &WordListControl::OnLButtonDown},
    {WM_VSCROLL, &WordListControl::OnVScroll},
    {WM_COMMAND, &WordListControl::OnCommand},
    {UM_LAYOUT, &WordListControl::OnLayout},
};

namespace {

constexpr UINT kSingleLine = DT_SINGLELINE | DT_NOPREFIX;

// The brush is declared before the saver, so the saver's destructor runs first, while the brush
// still exists. The null pen keeps an outline from being drawn around the small shape.
void FillTriangle(HDC hdc, const POINT (&corners)[3], COLORREF color) {
  BrushHandle brush(CreateSolidBrush(color));
  DCSaver saver(hdc);
  SelectObject(hdc, brush);
  SelectObject(hdc, GetStockObject(NULL_PEN));
  Polygon(hdc, corners, 3);
}

}  // namespace

// A second tap on the same column flips between its two orders. Coming from the other column,
// words start at kSortByIndex and goals at kSortNewestFirst; only from kSortRandom does the goal
// column start at kSortOldestFirst.
int32_t NextSortOrder(int32_t stored, bool goalColumn) {
  switch (stored) {
    case kSortOldestFirst: return goalColumn ? kSortNewestFirst : kSortByIndex;
    case kSortNewestFirst: return goalColumn ? kSortOldestFirst : kSortByIndex;
    case kSortByIndex: return goalColumn ? kSortNewestFirst : kSortByIndexDescending;
    case kSortByIndexDescending: return goalColumn ? kSortNewestFirst : kSortByIndex;
    case kSortRandom: return goalColumn ? kSortOldestFirst : kSortByIndex;
    default: return stored;
  }
}

// The window is destroyed while this object is still whole. Left to the base destructor, messages
// sent during the destruction could no longer reach this class's WindowProc.
WordListControl::~WordListControl() { DestroyWindow(this); }

WINDOW_PROC_FROM_TABLE(WordListControl, Window)

WordList* WordListControl::List() const {
  DocumentEngine* doc = PageDocument();
  return doc ? doc->wordList.get() : nullptr;
}

Dictionary* WordListControl::Dict() const {
  DocumentEngine* doc = PageDocument();
  return doc ? doc->dictionaries.GetDictionary(0) : nullptr;
}

int32_t WordListControl::Count() const {
  WordList* list = List();
  return list ? list->GetCount(0) : 0;
}

int32_t WordListControl::LastFirstRow() const {
  const int32_t count = Count();
  return count > rowsPerPage_ ? count - rowsPerPage_ : 0;
}

RECT WordListControl::MarkerRect() const {
  return RECT{marker_.x, marker_.y, marker_.x + kMarkBoxSize, marker_.y + kMarkBoxSize};
}

void WordListControl::MeasureFont(int* height, int* leading) {
  MemoryDC dc(nullptr);
  // GetTextMetrics reports on the selected font, so the selection has to come first. The private
  // context lets Create and OnLayout measure outside a paint.
  SelectObject(dc, Font() ? Font() : GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  *height = tm.tmHeight;
  *leading = tm.tmExternalLeading;
}

bool WordListControl::Create(std::u16string_view className, std::u16string_view text,
                             uint32_t style, const RECT& rect, HWND parent, int id) {
  if (!Window::Create(className, text, style, rect, parent, id)) return false;
  int h = 0, e = 0;
  MeasureFont(&h, &e);
  RECT c;
  GetClientRect(this, &c);
  header_ = RECT{c.left, c.top, c.right, c.top + h + 2};
  x0_ = header_.left;
  x1_ = x0_ + kCheckColumnWidth;
  // The goal column takes two sevenths of the width: a 210-pixel header gives 2 * 210 / 7 = 60, so
  // x2_ lies at 150 when the header starts at 0.
  x2_ = header_.right - 2 * (header_.right - header_.left) / 7;
  marker_ = POINT{0, 0};
  firstRow_ = 0;
  tappedRow_ = 0;
  partialRepaint_ = false;
  // At least 1, because the next line divides by it.
  const int pitch = h + e + 2 > 0 ? h + e + 2 : 1;
  rowsPerPage_ = (RectHeight(rect) - RectHeight(header_)) / pitch;
  if (rowsPerPage_ < 0) rowsPerPage_ = 0;
  // Needs firstRow_ and rowsPerPage_, so it comes after both are set.
  SetScrollBar();
  marked_.Reset(LoadBitmap(kMarkedBitmapId));
  unmarked_.Reset(LoadBitmap(kUnmarkedBitmapId));
  return true;
}

void WordListControl::SetScrollBar() {
  SCROLLINFO info;
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // An empty list gives -1. With 30 entries and a page of 10 the range is 0 to 29, and the
  // furthest position a bar allows is 29 - 10 + 1 = 20, the same as LastFirstRow.
  info.nMax = Count() - 1;
  info.nPage = static_cast<UINT>(rowsPerPage_);
  info.nPos = firstRow_;
  info.nTrackPos = firstRow_;
  SetScrollInfo(this, SB_VERT, &info, true);
}

LRESULT WordListControl::OnLayout(WPARAM wParam, LPARAM) {
  // A nonzero wParam is answered without measuring anything.
  if (wParam != 0) return 1;
  int h = 0, e = 0;
  MeasureFont(&h, &e);
  RECT c;
  GetClientRect(this, &c);
  header_ = RECT{c.left, c.top, c.right, c.top + h + 2};
  const int pitch = h + e + 2 > 0 ? h + e + 2 : 1;
  rowsPerPage_ = (RectHeight(c) - RectHeight(header_)) / pitch;
  if (rowsPerPage_ < 0) rowsPerPage_ = 0;
  InvalidateRect(this, nullptr, true);
  return 1;
}

LRESULT WordListControl::OnLButtonDown(WPARAM, LPARAM lParam) {
  const int x = GET_X_LPARAM(lParam);
  const int y = GET_Y_LPARAM(lParam);
  WordList* list = List();
  if (!list) return 0;
  if (y >= header_.top && y < header_.bottom && x >= header_.left && x < header_.right) {
    // The check column has no order of its own. A tap exactly on x2_ still counts as the word
    // column, because the goal column needs x > x2_.
    if (x <= x1_) return 0;
    list->SortBy(NextSortOrder(list->GetSortOrder(0), x > x2_));
    InvalidateRect(this, nullptr, true);
    return 0;
  }
  if (y < header_.bottom) return 0;
  // With firstRow_ 20, a header 18 pixels high and y = 40, (40 - 18) / 16 = 1, so the tap means
  // row 21. Taps above the header's bottom have returned already, which keeps the difference from
  // going negative.
  const int32_t row = firstRow_ + (y - RectHeight(header_)) / kRowPitch;
  if (row >= list->GetCount(0)) return 0;
  if (x < x1_) {
    list->ToggleMark(0, row);
    tappedRow_ = row;
    // Tells OnPaint that the coming update may be this box alone; tappedRow_ and marker_ say which
    // entry to read and where to draw it.
    partialRepaint_ = true;
    RECT c;
    GetClientRect(this, &c);
    // Has to match where PaintList puts the box: header bottom + 2 + 16k for the k-th visible row.
    marker_ = POINT{c.left + 3, (row - firstRow_) * kRowPitch + RectHeight(header_) + c.top + 2};
    const RECT box = MarkerRect();
    InvalidateRect(this, &box, false);
  } else if (x < x2_) {
    // Only an entry of the dictionary is worth showing.
    const int32_t entry = list->GetWordAt(0, row);
    Dictionary* dict = Dict();
    if (!dict || entry < 0 || entry >= dict->GetCount()) return 0;
    SendMessageToDescendants(MainViewWindow(), UM_NAVIGATE, static_cast<WPARAM>(entry), 1, true);
  }
  return 0;
}

LRESULT WordListControl::OnVScroll(WPARAM wParam, LPARAM) {
  // The list can change between messages, so the limit is worked out afresh for each one.
  const int32_t last = LastFirstRow();
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      if (firstRow_ > 0) --firstRow_;
      break;
    case SB_LINEDOWN:
      if (firstRow_ < last) ++firstRow_;
      break;
    case SB_PAGEUP:
      firstRow_ = firstRow_ - rowsPerPage_ > 0 ? firstRow_ - rowsPerPage_ : 0;
      break;
    case SB_PAGEDOWN:
      firstRow_ = firstRow_ + rowsPerPage_ < last ? firstRow_ + rowsPerPage_ : last;
      break;
    case SB_THUMBTRACK: {
      SCROLLINFO info;
      info.fMask = SIF_TRACKPOS;
      if (!GetScrollInfo(this, SB_VERT, &info)) return 0;
      // When everything fits on one page the thumb has nowhere to go, and its position is ignored.
      if (last != 0) firstRow_ = info.nTrackPos;
      break;
    }
    case SB_TOP:
      firstRow_ = 0;
      break;
    case SB_BOTTOM:
      firstRow_ = last;
      break;
    // Other codes, such as the thumb's release, change nothing: SB_THUMBTRACK has already moved
    // the rows during the drag.
    default:
      return 0;
  }
  SetScrollBar();
  InvalidateRect(this, nullptr, true);
  return 0;
}

LRESULT WordListControl::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != ID_EDIT_SELECT_ALL) return Window::WindowProc(WM_COMMAND, wParam, lParam);
  WordList* list = List();
  if (list) {
    const int32_t count = list->GetCount(0);
    // Sets the mark instead of toggling it, so entries already marked stay marked.
    for (int32_t i = 0; i < count; ++i) list->SetMark(0, i, 1);
  }
  InvalidateRect(this, nullptr, true);
  return 0;
}

void WordListControl::DrawHeader(HDC hdc, int32_t order) {
  {
    BrushHandle fill(CreateSolidBrush(kHeaderFill));
    PenHandle line(CreatePen(PS_SOLID, 1, kHeaderLine));
    DCSaver saver(hdc);
    SelectObject(hdc, fill);
    SelectObject(hdc, line);
    Rectangle(hdc, header_.left, header_.top, header_.right, header_.bottom);
    SelectObject(hdc, GetStockObject(WHITE_PEN));
    for (int x : {x1_, x2_}) {
      MoveToEx(hdc, x, header_.top + 1, nullptr);
      LineTo(hdc, x, header_.bottom - 1);
    }
    // Text is drawn on the background colour, which has to equal the fill or the titles would
    // stand in boxes of another colour.
    SetBkColor(hdc, kHeaderFill);
    RECT title{x1_ + 3, header_.top + 1, x2_ - 1, header_.bottom - 1};
    DrawText(hdc, LoadText(IDS_MYWORD_LIST_TITLE), &title, kSingleLine);
    RECT goalTitle{x2_ + 3, header_.top + 1, header_.right - 1, header_.bottom - 1};
    DrawText(hdc, LoadText(IDS_GOAL_TITLE), &goalTitle, kSingleLine);
  }

  // A random order has no direction, so neither triangle is drawn.
  if (order == kSortRandom) return;
  const int X = (order == kSortOldestFirst || order == kSortNewestFirst) ? header_.right : x2_;
  // Both triangles fit in the 12 pixels left of X. With X = 150 and B = 20, the down one has
  // corners (139, 13), (147, 13), (142, 17) and the up one (138, 12), (143, 7), (148, 12).
  const int L = X - 12;
  const int B = header_.bottom;
  const POINT down[3] = {{L + 1, B - 7}, {L + 9, B - 7}, {L + 4, B - 3}};
  const POINT up[3] = {{L, B - 8}, {L + 5, B - 13}, {L + 10, B - 8}};
  const bool downLit = order == kSortOldestFirst || order == kSortByIndexDescending;
  FillTriangle(hdc, down, downLit ? kTriangleOn : kTriangleOff);
  FillTriangle(hdc, up, downLit ? kTriangleOff : kTriangleOn);
}

void WordListControl::PaintList(HDC hdc, const RECT& c) {
  DCSaver saver(hdc);
  SelectObject(hdc, Font() ? Font() : GetStockObject(SYSTEM_FONT));
  FillSolidRect(hdc, &c, RGB(255, 255, 255));
  WordList* list = List();
  // Without a list the header is still drawn, as if sorted by index.
  int32_t order = list ? list->GetSortOrder(0) : kSortByIndex;
  if (list && order != kSortOldestFirst && order != kSortNewestFirst && order != kSortByIndex &&
      order != kSortByIndexDescending && order != kSortRandom) {
    // This changes the document's list, not just the picture, so the rows read below already come
    // in the new order.
    list->SortBy(kSortByIndex);
    order = kSortByIndex;
  }
  DrawHeader(hdc, order);
  if (!list) return;

  // A list that shrank below the first row would leave only blank rows.
  const int32_t count = list->GetCount(0);
  if (firstRow_ > LastFirstRow()) {
    firstRow_ = LastFirstRow();
    SetScrollBar();
  }
  Dictionary* dict = Dict();
  const int32_t goalDays = list->GetGoal(0);
  SetBkColor(hdc, RGB(255, 255, 255));
  // One past the last position to draw, cut to the capacity and to the count so that no position
  // beyond the entries is read.
  int32_t end = firstRow_ + rowsPerPage_;
  if (end > kWordListCapacity) end = kWordListCapacity;
  if (end > count) end = count;
  for (int32_t position = firstRow_; position < end; ++position) {
    const int k = position - firstRow_;
    const int top = header_.bottom + 1 + kRowPitch * k;
    const int bottom = header_.bottom + kRowPitch + kRowPitch * k;
    const bool marked = list->IsMarked(0, position) != 0;
    const int32_t added = list->GetTimeAt(0, position);
    const int32_t entry = list->GetWordAt(0, position);
    // bottom - top is 15, so the height passed is 14, which equals kMarkBoxSize.
    DrawBitmapPart(hdc, x0_ + 3, top + 1, kMarkBoxSize, bottom - top - 1,
                   marked ? marked_ : unmarked_, 0, 0);
    if (dict) {
      const RECT cell{x1_ + 2, top, x2_ - 1, bottom};
      const std::u16string word = FitTextEllipsis(hdc, dict->GetHeadwordText(entry), cell);
      RECT at = cell;
      DrawText(hdc, word, &at, kSingleLine);
    }
    DrawDayProgress(hdc, RECT{x2_ + 4, top + 6, header_.right - 3, top + 12}, added, goalDays);
  }
}

LRESULT WordListControl::OnPaint(WPARAM, LPARAM) {
  // Only a box tap's own invalidation is answered by the one-box repaint;
  // anything wider needs the whole list.
  RECT update{0, 0, 0, 0};
  // Has to be asked before PaintScope begins the paint, since beginning it clears the update
  // region. Two different boxes tapped before one paint give a joint rectangle larger than the
  // last box, so the whole list is drawn.
  const bool anything = GetUpdateRect(this, &update);
  const RECT box = MarkerRect();
  const bool partial = partialRepaint_ && anything && update.left >= box.left &&
                       update.top >= box.top && update.right <= box.right &&
                       update.bottom <= box.bottom;
  // Cleared before any return, so a later paint cannot take an old tap for its own.
  partialRepaint_ = false;
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc) return 0;
  if (partial) {
    WordList* list = List();
    const bool marked = list && list->IsMarked(0, tappedRow_) != 0;
    DrawBitmapPart(hdc, marker_.x, marker_.y, kMarkBoxSize, kMarkBoxSize,
                   marked ? marked_ : unmarked_, 0, 0);
    return 0;
  }
  RECT c;
  GetClientRect(this, &c);
  MemoryDC memory(hdc);
  BitmapHandle bitmap(CreateCompatibleBitmap(hdc, RectWidth(c), RectHeight(c)));
  // If the off-screen bitmap cannot be made, the list is drawn straight to the window.
  if (memory && bitmap) {
    SelectObject(memory, bitmap);
    PaintList(memory, c);
    BitBlt(hdc, 0, 0, RectWidth(c), RectHeight(c), memory, 0, 0, SRCCOPY);
  } else {
    PaintList(hdc, c);
  }
  return 0;
}
