/*
 * Shows the personal word list's page and turns its button clicks, forwarded keys and change
 * messages into edits of the document's list. Create builds the children, and a later UM_LAYOUT
 * places them again for a new size. The word list and the goal live in the document and are
 * fetched anew by each handler that needs them, with a fallback when there is none. A handler that
 * changes the list or its marks then brings the total, the scroll range or the rows on screen up
 * to date itself.
 */
#include "app/mywords/my_word_page.h"

#include <string>

#include "app/document/document.h"
#include "app/engine/word_list.h"
#include "app/pages/decimal.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/controls/static_control.h"
#include "platform/device/resource_bitmap.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_object.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

const MessageEntry<MyWordPage> MyWordPage::kMessages[] = {
    {WM_PAINT, &MyWordPage::OnPaint},
    {WM_COMMAND, &MyWordPage::OnCommand},
    {UM_WORDLISTCHANGED, &MyWordPage::OnWordListChanged},
    {UM_LAYOUT, &MyWordPage::OnLayout},
    {WM_LBUTTONDOWN, &MyWordPage::OnLButtonDown},
    {WM_KEYDOWN, &MyWordPage::OnKeyDown},
};

namespace {

constexpr uint32_t kButtonStyle = WS_CHILD | WS_VISIBLE | BS_CENTER | BS_VCENTER;
constexpr uint32_t kTextStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;

// The label resource brings its own trailing space, as the one added here stands before the unit:
// "7" gives "Goal: 7 days". Taking text rather than a number lets the layout measure with "00".
std::u16string GoalText(std::u16string_view number) {
  return LoadText(IDS_GOAL_LABEL) + std::u16string(number) + u" " + LoadText(IDS_DAYS);
}

}  // namespace

// Destroyed here, while the child members still exist and virtual calls still reach this class; in
// the base destructor both would be gone.
MyWordPage::~MyWordPage() { DestroyWindow(this); }

WINDOW_PROC_FROM_TABLE(MyWordPage, Window)

WordList* MyWordPage::Words() const {
  // Null without a document or before it has a list, so callers must test the result.
  DocumentEngine* doc = PageDocument();
  return doc ? doc->wordList.get() : nullptr;
}

std::u16string MyWordPage::TotalText(int32_t count) const {
  return LoadText(IDS_TOTAL) + Decimal(count) + u" " + LoadText(IDS_WORDS);
}

// Gives a zero size when the window has no device context, which collapses the text boxes instead
// of failing.
SIZE MyWordPage::Measure(std::u16string_view s) {
  WindowDC window(this);
  return window.Dc() ? MeasureText(window.Dc(), s) : SIZE{0, 0};
}

int MyWordPage::LineHeight() {
  WindowDC window(this);
  if (!window.Dc()) return 0;
  TEXTMETRIC tm;
  GetTextMetrics(window.Dc(), &tm);
  return tm.tmHeight + tm.tmExternalLeading;
}

bool MyWordPage::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                        const RECT& R, HWND parent, int id) {
  if (!Window::Create(className, text, style, R, parent, id)) return false;
  WordList* words = Words();
  const int32_t count = words ? words->GetCount(0) : 0;
  const int lh = LineHeight();
  // The bottom edge leaves one text line for the total and the goal, and below that the row of
  // buttons.
  list_.Create(kStaticClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL,
               RECT{21, 1, R.right - 5, R.bottom - lh - 41}, this, kWordListControlId);

  // Measured with a five-digit number, not the current count, so the box need not grow as words
  // are added.
  SIZE s = Measure(TotalText(10000));
  total_.Create(kStaticClass, TotalText(count), kTextStyle,
                RECT{22, R.bottom - s.cy - 40, s.cx + 24, R.bottom - 40}, this, kTotalTextId);
  s = Measure(GoalText(u"00"));
  // The list's own goal comes first; without a list the document's goal is shown, or 0 without a
  // document.
  const int32_t days = words ? words->GetGoal(0) : CurrentGoal();
  goal_.Create(kStaticClass, GoalText(Decimal(days)), kTextStyle,
               RECT{R.right - s.cx - 7, R.bottom - s.cy - 40, R.right - 5, R.bottom - 40}, this,
               kGoalTextId);

  // The buttons share the width right of the 22-pixel margin in thirds. For a right edge of 240, a
  // is 145 and b is 72, so they span 22 to 95, 97 to 168 and 170 to 234.
  const int a = 2 * (R.right - 22) / 3;
  const int b = (R.right - 22) / 3;
  const int top = R.bottom - 39, bottom = R.bottom - 25;
  remove_.CreateButton(LoadText(IDS_REMOVE), kButtonStyle, RECT{22, top, R.right - a, bottom},
                       this, kRemoveButtonId);
  cancel_.CreateButton(LoadText(IDS_CANCEL), kButtonStyle,
                       RECT{R.right - a + 2, top, R.right - b, bottom}, this, kCancelButtonId);
  pref_.CreateButton(LoadText(IDS_PREF), kButtonStyle,
                     RECT{R.right - b + 2, top, R.right - 6, bottom}, this, kPrefButtonId);
  banner_.Reset(LoadBitmap(kMyWordBannerId));
  return true;
}

LRESULT MyWordPage::OnLayout(WPARAM wParam, LPARAM lParam) {
  // Only a zero wParam carries a size to apply; others are answered with 1 and change nothing.
  if (wParam != 0) return 1;
  const int W = LOWORD(static_cast<uintptr_t>(lParam));
  const int H = HIWORD(static_cast<uintptr_t>(lParam));
  const int lh = LineHeight();
  InvalidateRect(this, nullptr, true);
  constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
  // SWP_NOMOVE makes the two zeros meaningless: the list stays at the corner Create gave it.
  SetWindowPos(&list_, nullptr, 0, 0, W - 30, H - lh - 46, kKeep | SWP_NOMOVE);
  // Posted, so the list does its own layout after this handler has placed the other children.
  PostMessage(&list_, UM_LAYOUT, 0, MAKELPARAM(W - 30, H - lh - 46));
  SIZE s = Measure(TotalText(10000));
  SetWindowPos(&total_, nullptr, 22, H - s.cy - 44, s.cx + 2, s.cy, kKeep);
  s = Measure(GoalText(u"00"));
  SetWindowPos(&goal_, nullptr, W - s.cx - 12, H - s.cy - 44, s.cx + 3, s.cy, kKeep);
  const int a = 2 * (W - 22) / 3;
  const int b = (W - 22) / 3;
  // The last argument pairs are widths and heights, not edges. For W = 240 the widths are 73, 71
  // and 60, and the last button ends at 230.
  SetWindowPos(&remove_, nullptr, 22, H - 43, W - a - 22, 14, kKeep);
  SetWindowPos(&cancel_, nullptr, W - a + 2, H - 43, a - b - 2, 14, kKeep);
  SetWindowPos(&pref_, nullptr, W - b + 2, H - 43, b - 12, 14, kKeep);
  return 1;
}

LRESULT MyWordPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kRemoveButtonId: Remove(); break;
      case kCancelButtonId: CancelMarks(); break;
      case kPrefButtonId: RunPreference(); break;
      default: break;
    }
    // Runs after any click, so the keys go back to the view, which forwards the scrolling ones
    // here.
    ReturnFocusToView(this);
  }
  return Window::WindowProc(WM_COMMAND, wParam, lParam);
}

void MyWordPage::SetTotalText() {
  WordList* words = Words();
  SetWindowText(&total_, TotalText(words ? words->GetCount(0) : 0));
}

void MyWordPage::Remove() {
  WordList* words = Words();
  if (!words) return;
  // The count is read again on each pass because RemoveAt shrinks the list. With 1, 2 and 5 marked
  // out of six, p stays at 1 for two removals, then moves on, and entries 0, 3 and 4 remain.
  for (int32_t p = 0; p < words->GetCount(0);) {
    if (words->IsMarked(0, p) != 0) {
      words->RemoveAt(0, p);  // the next entry moved up into p
    } else {
      ++p;
    }
  }
  SetTotalText();
  SCROLLINFO info;
  // Position and page size are not in the mask. SIF_DISABLENOSCROLL keeps the bar visible but
  // disabled when there is nothing to scroll.
  info.fMask = SIF_RANGE | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  // The range ends at the last index, so three words give 2 and an empty list gives -1.
  info.nMax = words->GetCount(0) - 1;
  SetScrollInfo(&list_, SB_VERT, &info, true);
  InvalidateRect(&list_, nullptr, true);
}

void MyWordPage::CancelMarks() {
  WordList* words = Words();
  if (words) {
    // Clearing marks removes nothing, so one reading of the count is enough and the total stays
    // valid.
    const int32_t count = words->GetCount(0);
    for (int32_t p = 0; p < count; ++p) words->SetMark(0, p, 0);
  }
  InvalidateRect(&list_, nullptr, true);
}

void MyWordPage::RunPreference() {
  // However the dialog closed, the goal it shows is the one taken.
  HWND owner = this;
  while (GetParent(owner)) owner = GetParent(owner);
  // The loop has climbed to the topmost window, whose client area the dialog uses to place and
  // size itself.
  preference_.DoModal(owner);
  const std::u16string shown = preference_.LabelText();
  SetWindowText(&goal_, GoalText(shown));
  const int32_t days = SaturatingParse(shown);
  // The goal is stored in both places, since Create reads the list's copy first and CurrentGoal
  // reads the document's.
  if (WordList* words = Words()) words->SetGoal(0, days);
  if (DocumentEngine* doc = PageDocument()) doc->pages.goal = days;
  InvalidateRect(&list_, nullptr, true);
}

LRESULT MyWordPage::OnWordListChanged(WPARAM, LPARAM) {
  SetTotalText();
  WordList* words = Words();
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(&list_, SB_VERT, &info);
  // The mask is narrowed after the read so that the position is not written back.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = (words ? words->GetCount(0) : 0) - 1;
  info.nPage = static_cast<UINT>(list_.RowsPerPage());
  SetScrollInfo(&list_, SB_VERT, &info, true);
  InvalidateRect(&list_, nullptr, true);
  return 1;
}

LRESULT MyWordPage::OnLButtonDown(WPARAM, LPARAM) { return 0; }

LRESULT MyWordPage::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  UINT code = 0;
  switch (wParam) {
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return Window::WindowProc(WM_KEYDOWN, wParam, lParam);
  }
  // A zero lParam marks the message as coming from a window's own scroll bar, so keys take the
  // same path as the bar.
  SendMessage(&list_, WM_VSCROLL, code, 0);
  return 0;
}

LRESULT MyWordPage::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc) return 0;
  RECT c;
  GetClientRect(this, &c);
  const int H = RectHeight(c);
  FillSolidRect(hdc, &c, RGB(255, 255, 255));
  const RECT strip{0, 0, 20, H};
  FillSolidRect(hdc, &strip, kPageGreen);
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  // The hollow brush leaves the white interior alone; the frame's left edge is column 20, just
  // right of the strip.
  Rectangle(hdc, 20, 0, c.right, H);
  // A short page shows the banner's foot from its top.
  const int y = H >= kBannerRows ? 45 : 0;
  // A page 268 high draws from banner row 0 at y = 45; one 150 high starts at y = 0 with row 50,
  // so the last row still fits.
  const int from = H >= kBannerRows ? 0 : kBannerRows - H;
  DrawBitmapPart(hdc, 0, y, kBannerWidth, H - y, banner_, 0, from);
  return 0;
}
