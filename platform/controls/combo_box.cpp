/*
 * Runs a one-line combo box made of three windows: the box, which paints the frame and arrow
 * button, an edit child that holds the text and the focus, and a list that exists only while
 * dropped down. ComboBoxProc dispatches messages through kComboMessages to handlers sharing one
 * ComboState, which holds the items and the selected index. The list reads items, font and row
 * height through the ComboBox functions at the end and reports a choice through ComboBoxPick.
 * Notifications run the parent's code at once, so the box may be gone when Notify returns.
 */
#include "platform/controls/combo_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_colors.h"
#include "platform/controls/combo_list.h"
#include "platform/controls/edit.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/scroll_bar.h"

namespace {

// Room above and below the text in the edit part and in each list item.
constexpr int kEditPadding = 3;
constexpr int kItemPadding = 1;
// Function key codes are consecutive, so this is F4.
constexpr uint32_t kVkF4 = VK_F1 + 3;

// curSel is an index into items or -1, and every insertion or deletion must shift it.
// droppedHeight is the greatest height the box was given before Layout cut it down; it covers box
// and open list together and sets how many rows the list may show.
struct ComboState : ClassState {
  std::vector<std::u16string> items;
  int curSel = -1;
  Window* edit = nullptr;
  Window* list = nullptr;  // the open list, or null
  int droppedHeight = 0;
};

ComboState* State(Window* w) {
  auto* s = dynamic_cast<ComboState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<ComboState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

HFONT FontOf(const Window* w) {
  return w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The result is at least 1, so row heights built on it can be divided by. A null font means the
// default one.
int CellHeight(HFONT font) {
  WindowDC screen(nullptr);
  SelectObject(screen.Dc(), font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  GetTextMetrics(screen.Dc(), &tm);
  return std::max(1, static_cast<int>(tm.tmHeight));
}

bool IsCombo(Window* w) { return w && w->ClassName() == kComboBoxClass; }

void Notify(Window* w, UINT code) {
  if (!w->Parent()) return;
  SendMessage(w->Parent(), WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(w->Id()), code),
              reinterpret_cast<LPARAM>(static_cast<HWND>(w)));
}

RECT ButtonRect(Window* w) {
  RECT c;
  GetClientRect(w, &c);
  // In client coordinates, inside the one-pixel frame: a client 100 wide puts the right edge at
  // 99. The lower bound of 1 keeps the edges from turning negative in a very narrow box.
  return RECT{std::max(1, static_cast<int>(c.right) - 1 - kComboButtonWidth), 1,
              std::max(1, static_cast<int>(c.right) - 1), std::max(1, static_cast<int>(c.bottom) - 1)};
}

// Keeps the box one line high and the edit part beside the button.
void Layout(Window* w) {
  ComboState* s = State(w);
  const int height = ComboBoxHeight(FontOf(w));
  const RECT& r = w->Rect();
  if (r.bottom - r.top != height) {
    // A height other than one line is a request for list room, so it is remembered before the box
    // is shrunk. It only grows: a later, smaller height does not reduce it.
    s->droppedHeight = std::max(s->droppedHeight, static_cast<int>(r.bottom - r.top));
    SetWindowPos(w, HWND_TOP, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;  // the move comes back here with the right height
  }
  RECT button = ButtonRect(w);
  // Stops short of the button to leave the column for the dividing line. With button.left 80 the
  // edit part is 78 wide and covers columns 1 to 78, and PaintBox draws the line in column 79.
  if (s->edit) MoveWindow(s->edit, 1, 1, std::max(0, static_cast<int>(button.left) - 2),
                          height - 2, true);
}

// Sets the edit part's text from code, wholly selected.
void ShowText(Window* w, const std::u16string& text) {
  ComboState* s = State(w);
  // Stores the text on the box itself by way of DefWindowProc; sending WM_SETTEXT to w would come
  // back through OnSetText into this function without end.
  DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (!s->edit) return;
  SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(s->edit, EM_SETSEL, 0, -1);
}

LRESULT SetCurSel(Window* w, int index) {
  ComboState* s = State(w);
  // An index out of range, -1 included, clears both selection and text and returns CB_ERR. No
  // CBN_SELCHANGE is sent from here; that is left to ComboBoxPick.
  if (index < 0 || index >= static_cast<int>(s->items.size())) {
    s->curSel = -1;
    ShowText(w, u"");
    return CB_ERR;
  }
  s->curSel = index;
  ShowText(w, s->items[static_cast<size_t>(index)]);
  return index;
}

void CloseList(Window* combo) {
  ComboState* s = State(combo);
  Window* list = s->list;
  if (!list) return;
  // Forgotten before the capture and the window go, so a call that comes back here while they are
  // being released finds no list and does not destroy it twice.
  s->list = nullptr;
  if (GetCapture() == static_cast<HWND>(list)) ReleaseCapture();
  DestroyWindow(list);
  // Destroying the list can run other handlers, so the box is tested before it notifies.
  if (IsWindow(combo)) Notify(combo, CBN_CLOSEUP);
}

void OpenList(Window* combo) {
  ComboState* s = State(combo);
  if (s->list) return;
  // Sent before the items are counted, so the parent can fill the list in its handler. That
  // handler may also destroy or hide the box or open the list itself, hence the tests that follow.
  Notify(combo, CBN_DROPDOWN);
  if (!IsWindow(combo) || s->list || !IsWindowVisible(combo)) return;
  RECT box;
  GetWindowRect(combo, &box);
  const int itemHeight = ComboBoxItemHeight(combo);
  const int count = static_cast<int>(s->items.size());
  // What droppedHeight leaves below the box, but at least one row.
  const int room = std::max(itemHeight, s->droppedHeight - static_cast<int>(box.bottom - box.top) -
                                            2 * kBorderWidth);
  // With 120 pixels of room and rows of 18, six fit, so ten items show six rows unless
  // kMinListRows is larger. An empty list still gets one row.
  const int rows = std::clamp(count, 1, std::max(kMinListRows, room / itemHeight));
  const int height = rows * itemHeight + 2 * kBorderWidth;
  const int screenHeight = ScreenSurface().Height();
  int y = box.bottom;
  // Opens upwards only when the list would pass the bottom of the screen and fits above. On a
  // screen 480 high, a box from 440 to 464 with a list of 100 would reach 564, so it opens at 340.
  // When neither side has room it stays below.
  if (y + height > screenHeight && box.top - height >= 0) y = box.top - height;
  Window* list = CreateComboList(combo, RECT{box.left, y, box.right, y + height}, s->curSel);
  if (!list) return;
  // Recorded before the list is shown, so that handlers run by showing it already find it open.
  s->list = list;
  ShowComboList(list);
}

void ItemsChanged(Window* combo, bool cleared) {
  if (Window* list = State(combo)->list) ComboListItemsChanged(list, cleared);
}

// --- Handlers -------------------------------------------------------------

LRESULT OnCreate(Window* w, UINT, WPARAM, LPARAM) {
  ComboState* s = State(w);
  // Taken before Layout below shrinks the box to one line.
  s->droppedHeight = w->Rect().bottom - w->Rect().top;
  if (w->Style() & WS_VSCROLL) {
    // The style is the list's; the box itself shows no bar.
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMin = 0;
    info.nMax = -1;
    SetScrollInfo(w, SB_VERT, &info, false);
  }
  // Made with no size, which Layout then sets, and disabled from the start if the box is.
  s->edit = AsWindow(CreateWindow(
      kEditClass, w->Text(), WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (w->Style() & WS_DISABLED), 1,
      1, 0, 0, w, kComboEditId));
  Layout(w);
  // Without its edit part the box is useless, and -1 makes the creation fail.
  return s->edit ? 0 : -1;
}

LRESULT OnSize(Window* w, UINT, WPARAM, LPARAM) {
  Layout(w);
  return 0;
}

LRESULT OnSetFont(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = State(w);
  // Passes 0 for the redraw flag, since the box is repainted below once Layout has fitted it to
  // the new font.
  DefWindowProc(w, msg, wParam, 0);
  if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
  Layout(w);
  if (lParam) InvalidateRect(w, nullptr, true);
  return 0;
}

LRESULT OnEraseBackground(Window*, UINT, WPARAM, LPARAM) { return 1; }

// The frame, the button and its arrow; the edit part draws itself.
void PaintBox(Window* w, HDC dc) {
  DCSaver saver(dc);
  RECT c;
  GetClientRect(w, &c);
  const BrushHandle ink(CreateSolidBrush(kControlInk));
  FrameRect(dc, &c, ink);
  RECT button = ButtonRect(w);
  FillSolidRect(dc, &button, kControlButtonFace);
  RECT edge{button.left - 1, button.top, button.left, button.bottom};
  FillRect(dc, &edge, ink);
  const COLORREF arrow = (w->Style() & WS_DISABLED) ? kControlGreyInk : kControlInk;
  const BrushHandle fill(CreateSolidBrush(arrow));
  const PenHandle pen(CreatePen(PS_SOLID, 1, arrow));
  SelectObject(dc, fill.Get());
  SelectObject(dc, pen.Get());
  const int cx = (button.left + button.right) / 2;
  const int cy = (button.top + button.bottom) / 2;
  // A triangle pointing down: a centre of (50, 10) gives (47, 9), (53, 9) and (50, 12).
  const POINT pts[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
  Polygon(dc, pts, 3);
}

LRESULT OnPaint(Window* w, UINT, WPARAM, LPARAM) {
  PaintScope paint(w);
  if (paint.Dc()) PaintBox(w, paint.Dc());
  return 0;
}

LRESULT OnPenDown(Window* w, UINT, WPARAM, LPARAM lParam) {
  ComboState* s = State(w);
  if (s->edit) SetFocus(s->edit);
  if (!IsWindow(w)) return 0;
  RECT button = ButtonRect(w);
  // A press on the button opens or closes the list; anywhere else on the box it only moves the
  // focus to the edit part.
  if (PtInRect(&button, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
    if (s->list) CloseList(w);
    else OpenList(w);
  }
  return 0;
}

LRESULT OnSetFocus(Window* w, UINT, WPARAM, LPARAM) {
  if (Window* edit = State(w)->edit) SetFocus(edit);
  return 0;
}

// The edit part's notifications, passed on as the box's own.
LRESULT OnCommand(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  ComboState* s = State(w);
  // Commands from anything but the edit part are dropped, and so are those that arrive before
  // s->edit is set.
  if (!s->edit || reinterpret_cast<HWND>(lParam) != static_cast<HWND>(s->edit)) return 0;
  switch (HIWORD(wParam)) {
    case EN_UPDATE:
      // Copies the typed text to the box's own before the parent hears of it, so that w->Text()
      // agrees with the edit part.
      DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s->edit->Text().c_str()));
      Notify(w, CBN_EDITUPDATE);
      return 0;
    case EN_CHANGE:
      Notify(w, CBN_EDITCHANGE);
      return 0;
    case EN_SETFOCUS:
      Notify(w, CBN_SETFOCUS);
      return 0;
    case EN_KILLFOCUS: {
      // The focus is already where it went.
      HWND to = GetFocus();
      // Focus moving to the box or one of its children has not left the combo, and OnSetFocus
      // hands it back to the edit part. Otherwise the list closes first, so CBN_CLOSEUP comes
      // before CBN_KILLFOCUS.
      if (to == static_cast<HWND>(w) || IsChild(w, to)) return 0;
      CloseList(w);
      if (IsWindow(w)) Notify(w, CBN_KILLFOCUS);
      return 0;
    }
    default:
      return 0;
  }
}

LRESULT OnSetText(Window* w, UINT, WPARAM, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  // Changes the text only; curSel keeps its value even if the text matches no item.
  ShowText(w, text ? std::u16string(text) : std::u16string());
  return 1;
}

// Text and clipboard messages act on the edit part.
LRESULT ToEdit(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* edit = State(w)->edit;
  return edit ? SendMessage(edit, msg, wParam, lParam) : DefWindowProc(w, msg, wParam, lParam);
}

LRESULT OnEnable(Window* w, UINT, WPARAM wParam, LPARAM) {
  if (Window* edit = State(w)->edit) EnableWindow(edit, wParam != 0);
  // A disabled box must not keep an open list that could still be picked from.
  if (!wParam) CloseList(w);
  InvalidateRect(w, nullptr, false);
  return 0;
}

LRESULT OnShowWindow(Window* w, UINT, WPARAM wParam, LPARAM) {
  if (!wParam) CloseList(w);
  return 0;
}

LRESULT OnDestroy(Window* w, UINT, WPARAM, LPARAM) {
  CloseList(w);
  return 0;
}

LRESULT OnGetEditSel(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  Window* edit = State(w)->edit;
  return edit ? SendMessage(edit, EM_GETSEL, wParam, lParam) : 0;
}

LRESULT OnSetEditSel(Window* w, UINT, WPARAM, LPARAM lParam) {
  Window* edit = State(w)->edit;
  if (!edit) return CB_ERR;
  // Each half is widened with its sign, so 0xFFFF arrives as -1 and not 65535: a start of 0 and an
  // end of 0xFFFF select the whole text.
  SendMessage(edit, EM_SETSEL,
              static_cast<WPARAM>(static_cast<intptr_t>(static_cast<int16_t>(LOWORD(lParam)))),
              static_cast<int16_t>(HIWORD(lParam)));
  return 1;
}

LRESULT OnLimitText(Window* w, UINT, WPARAM wParam, LPARAM) {
  if (Window* edit = State(w)->edit) SendMessage(edit, EM_LIMITTEXT, wParam, 0);
  return 1;
}

LRESULT OnAddString(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = State(w);
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  std::u16string item = text ? std::u16string(text) : std::u16string();
  size_t at = s->items.size();
  if (msg == CB_INSERTSTRING) {
    // CB_INSERTSTRING ignores CBS_SORT. A negative index appends, as does one equal to the count;
    // a greater one is refused.
    const auto index = static_cast<intptr_t>(wParam);
    if (index >= 0) {
      if (static_cast<size_t>(index) > s->items.size()) return CB_ERR;
      at = static_cast<size_t>(index);
    }
  } else if (w->Style() & CBS_SORT) {
    // Goes after equal items and compares code units, so "Z" sorts before "a". The search relies
    // on items being in order already, which CB_INSERTSTRING can upset.
    at = static_cast<size_t>(std::upper_bound(s->items.begin(), s->items.end(), item) -
                             s->items.begin());
  }
  s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  // Keeps the same item selected: with curSel 2, an insertion at 1 makes it 3. With no selection,
  // -1 is below any position and stays.
  if (s->curSel >= static_cast<int>(at)) ++s->curSel;
  ItemsChanged(w, false);
  return static_cast<LRESULT>(at);
}

LRESULT OnDeleteString(Window* w, UINT, WPARAM wParam, LPARAM) {
  ComboState* s = State(w);
  const auto index = static_cast<intptr_t>(wParam);
  if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return CB_ERR;
  s->items.erase(s->items.begin() + index);
  // Deleting the selected item drops the selection but leaves its text in the edit part. With
  // curSel 3, deleting item 1 makes it 2.
  if (s->curSel == index) s->curSel = -1;
  else if (s->curSel > index) --s->curSel;
  ItemsChanged(w, false);
  return static_cast<LRESULT>(s->items.size());
}

LRESULT OnResetContent(Window* w, UINT, WPARAM, LPARAM) {
  ComboState* s = State(w);
  s->items.clear();
  // The edit part keeps its text here too.
  s->curSel = -1;
  ItemsChanged(w, true);
  return 1;
}

LRESULT OnGetCount(Window* w, UINT, WPARAM, LPARAM) {
  return static_cast<LRESULT>(State(w)->items.size());
}

LRESULT OnGetItemText(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = State(w);
  const auto index = static_cast<intptr_t>(wParam);
  if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return CB_ERR;
  const std::u16string& item = s->items[static_cast<size_t>(index)];
  if (msg == CB_GETLBTEXT) {
    auto* out = reinterpret_cast<char16_t*>(lParam);
    if (!out) return CB_ERR;
    // The caller's buffer must hold the item and a closing null, one unit more than
    // CB_GETLBTEXTLEN returns.
    std::copy(item.begin(), item.end(), out);
    out[item.size()] = u'\0';
  }
  return static_cast<LRESULT>(item.size());
}

LRESULT OnSetCurSel(Window* w, UINT, WPARAM wParam, LPARAM) {
  return SetCurSel(w, static_cast<int>(static_cast<intptr_t>(wParam)));
}

// With nothing selected this returns -1, which is CB_ERR.
LRESULT OnGetCurSel(Window* w, UINT, WPARAM, LPARAM) { return State(w)->curSel; }

LRESULT OnShowDropDown(Window* w, UINT, WPARAM wParam, LPARAM) {
  if (wParam) OpenList(w);
  else CloseList(w);
  return 1;
}

LRESULT OnGetDroppedState(Window* w, UINT, WPARAM, LPARAM) { return State(w)->list ? 1 : 0; }

// Where two messages share a handler, as with CB_ADDSTRING and CB_INSERTSTRING, the handler tells
// them apart by msg.
const ClassMessageEntry kComboMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnSize},
    {WM_SETFONT, OnSetFont},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_SETFOCUS, OnSetFocus},
    {WM_COMMAND, OnCommand},
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXT, ToEdit},
    {WM_GETTEXTLENGTH, ToEdit},
    {WM_COPY, ToEdit},
    {WM_CUT, ToEdit},
    {WM_PASTE, ToEdit},
    {WM_CLEAR, ToEdit},
    {WM_ENABLE, OnEnable},
    {WM_SHOWWINDOW, OnShowWindow},
    {WM_DESTROY, OnDestroy},
    {CB_GETEDITSEL, OnGetEditSel},
    {CB_SETEDITSEL, OnSetEditSel},
    {CB_LIMITTEXT, OnLimitText},
    {CB_ADDSTRING, OnAddString},
    {CB_INSERTSTRING, OnAddString},
    {CB_DELETESTRING, OnDeleteString},
    {CB_RESETCONTENT, OnResetContent},
    {CB_GETCOUNT, OnGetCount},
    {CB_GETLBTEXT, OnGetItemText},
    {CB_GETLBTEXTLEN, OnGetItemText},
    {CB_SETCURSEL, OnSetCurSel},
    {CB_GETCURSEL, OnGetCurSel},
    {CB_SHOWDROPDOWN, OnShowDropDown},
    {CB_GETDROPPEDSTATE, OnGetDroppedState},
};

}  // namespace

// A font 16 high gives 22 plus the two borders.
int ComboBoxHeight(HFONT font) { return CellHeight(font) + 2 * kEditPadding + 2 * kBorderWidth; }

// Refers to the box's own vector, so it lasts no longer than the box and changes with each item
// message.
const std::vector<std::u16string>& ComboBoxItems(Window* combo) { return State(combo)->items; }

HFONT ComboBoxFont(Window* combo) { return FontOf(combo); }

int ComboBoxItemHeight(Window* combo) { return CellHeight(FontOf(combo)) + 2 * kItemPadding; }

Window* ComboBoxList(Window* combo) { return State(combo)->list; }

void ComboBoxCloseList(Window* combo) { CloseList(combo); }

void ComboBoxPick(Window* combo, int row) {
  // Closing first means the parent gets CBN_CLOSEUP before CBN_SELCHANGE. The selection is set
  // before the latter, so CB_GETCURSEL in its handler gives the new row. Picking the row already
  // selected notifies as well.
  CloseList(combo);
  if (!IsWindow(combo)) return;
  if (SetCurSel(combo, row) == CB_ERR) return;
  Notify(combo, CBN_SELCHANGE);
}

bool ComboBoxEditKey(HWND hwnd, uint32_t key) {
  Window* combo = AsWindow(hwnd);
  // Tested before State, which would replace the class state of a window of another class.
  if (!IsCombo(combo)) return false;
  ComboState* s = State(combo);
  if (key == kVkF4) {
    if (s->list) CloseList(combo);
    else OpenList(combo);
    return true;
  }
  // True means the key was used. With the list closed, keys other than F4 are left to the caller.
  return s->list && ComboListKey(s->list, key);
}

LRESULT ComboBoxProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchClassMessage(kComboMessages, w, msg, wParam, lParam);
}
