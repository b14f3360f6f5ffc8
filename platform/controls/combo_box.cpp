#include "platform/controls/combo_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/edit.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll_bar.h"

namespace {

constexpr COLORREF kField = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(128, 128, 128);
constexpr COLORREF kButtonFace = RGB(192, 192, 192);
constexpr COLORREF kHighlight = RGB(8, 36, 107);
constexpr COLORREF kHighlightInk = RGB(255, 255, 255);
// Room above and below the text in the edit part and in each list item.
constexpr int kEditPadding = 3;
constexpr int kItemPadding = 1;
constexpr int kItemIndent = 3;
constexpr uint32_t kVkF4 = VK_F1 + 3;


struct ComboState : ClassState {
  std::vector<std::u16string> items;
  int curSel = -1;
  Window* edit = nullptr;
  Window* list = nullptr;  // the open list, or null
  int droppedHeight = 0;
};

struct ListState : ClassState {
  Window* combo = nullptr;
  int top = 0;
  int hot = -1;
  bool tracking = false;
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

ListState* ListOf(Window* list) { return dynamic_cast<ListState*>(list->GetClassState()); }

HFONT FontOf(const Window* w) {
  return w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int CellHeight(HFONT font) {
  HDC dc = GetDC(nullptr);
  SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  ReleaseDC(nullptr, dc);
  return std::max(1, static_cast<int>(tm.tmHeight));
}

int ItemHeight(Window* combo) { return CellHeight(FontOf(combo)) + 2 * kItemPadding; }

bool IsCombo(Window* w) { return w && w->ClassName() == kComboBoxClass; }

void Notify(Window* w, UINT code) {
  if (!w->Parent()) return;
  SendMessage(w->Parent(), WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(w->Id()), code),
              reinterpret_cast<LPARAM>(static_cast<HWND>(w)));
}

RECT ButtonRect(Window* w) {
  RECT c;
  GetClientRect(w, &c);
  return RECT{std::max(1, static_cast<int>(c.right) - 1 - kComboButtonWidth), 1,
              std::max(1, static_cast<int>(c.right) - 1), std::max(1, static_cast<int>(c.bottom) - 1)};
}

// Keeps the box one line high and the edit part beside the button.
void Layout(Window* w) {
  ComboState* s = State(w);
  const int height = ComboBoxHeight(FontOf(w));
  const RECT& r = w->Rect();
  if (r.bottom - r.top != height) {
    s->droppedHeight = std::max(s->droppedHeight, static_cast<int>(r.bottom - r.top));
    SetWindowPos(w, HWND_TOP, 0, 0, r.right - r.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;  // the move comes back here with the right height
  }
  RECT button = ButtonRect(w);
  if (s->edit) MoveWindow(s->edit, 1, 1, std::max(0, static_cast<int>(button.left) - 2),
                          height - 2, true);
}

// Sets the edit part's text from code, wholly selected.
void ShowText(Window* w, const std::u16string& text) {
  ComboState* s = State(w);
  DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (!s->edit) return;
  SendMessage(s->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(s->edit, EM_SETSEL, 0, -1);
}

LRESULT SetCurSel(Window* w, int index) {
  ComboState* s = State(w);
  if (index < 0 || index >= static_cast<int>(s->items.size())) {
    s->curSel = -1;
    ShowText(w, u"");
    return CB_ERR;
  }
  s->curSel = index;
  ShowText(w, s->items[static_cast<size_t>(index)]);
  return index;
}

// --- The list -------------------------------------------------------------

int VisibleRows(Window* list) {
  ListState* ls = ListOf(list);
  RECT c;
  GetClientRect(list, &c);
  return std::max(1, static_cast<int>(c.bottom) / ItemHeight(ls->combo));
}

void UpdateListBar(Window* list) {
  ListState* ls = ListOf(list);
  ComboState* s = State(ls->combo);
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = static_cast<int>(s->items.size()) - 1;
  info.nPage = static_cast<UINT>(VisibleRows(list));
  info.nPos = ls->top;
  ls->top = SetScrollInfo(list, SB_VERT, &info, true);
}

void ScrollListTo(Window* list, int top) {
  ListState* ls = ListOf(list);
  const int count = static_cast<int>(State(ls->combo)->items.size());
  ls->top = std::clamp(top, 0, std::max(0, count - VisibleRows(list)));
  UpdateListBar(list);
  InvalidateRect(list, nullptr, false);
}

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
  if (y < 0) return -1;
  const int row = ls->top + y / ItemHeight(ls->combo);
  return row < static_cast<int>(State(ls->combo)->items.size()) ? row : -1;
}

void SetHot(Window* list, int row) {
  ListState* ls = ListOf(list);
  if (ls->hot == row) return;
  ls->hot = row;
  InvalidateRect(list, nullptr, false);
}

void PaintList(Window* list, HDC dc) {
  ListState* ls = ListOf(list);
  ComboState* s = State(ls->combo);
  DCSaver saver(dc);
  RECT c;
  GetClientRect(list, &c);
  FillSolidRect(dc, &c, kField);
  SelectObject(dc, FontOf(ls->combo));
  SetBkMode(dc, TRANSPARENT);
  const int h = ItemHeight(ls->combo);
  for (int row = ls->top, y = 0; row < static_cast<int>(s->items.size()) && y < c.bottom;
       ++row, y += h) {
    RECT item{0, y, c.right, y + h};
    const bool hot = row == ls->hot;
    if (hot) FillSolidRect(dc, &item, kHighlight);
    SetTextColor(dc, hot ? kHighlightInk : kInk);
    RECT text{kItemIndent, y, c.right - kItemIndent, y + h};
    DrawText(dc, s->items[static_cast<size_t>(row)], &text,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

void CloseList(Window* combo) {
  ComboState* s = State(combo);
  Window* list = s->list;
  if (!list) return;
  s->list = nullptr;
  if (GetCapture() == static_cast<HWND>(list)) ReleaseCapture();
  DestroyWindow(list);
  if (IsWindow(combo)) Notify(combo, CBN_CLOSEUP);
}

void OpenList(Window* combo) {
  ComboState* s = State(combo);
  if (s->list) return;
  Notify(combo, CBN_DROPDOWN);
  if (!IsWindow(combo) || s->list || !IsWindowVisible(combo)) return;
  RECT box;
  GetWindowRect(combo, &box);
  const int itemHeight = ItemHeight(combo);
  const int count = static_cast<int>(s->items.size());
  const int room = std::max(itemHeight, s->droppedHeight - static_cast<int>(box.bottom - box.top) -
                                            2 * kBorderWidth);
  const int rows = std::clamp(count, 1, std::max(kMinListRows, room / itemHeight));
  const int height = rows * itemHeight + 2 * kBorderWidth;
  const int screenHeight = ScreenSurface().Height();
  int y = box.bottom;
  if (y + height > screenHeight && box.top - height >= 0) y = box.top - height;
  HWND made = CreateWindow(kComboListClass, u"", WS_POPUP | WS_BORDER | WS_VSCROLL, box.left, y,
                           box.right - box.left, height, nullptr, 0);
  Window* list = AsWindow(made);
  if (!list) return;
  auto ls = std::make_unique<ListState>();
  ls->combo = combo;
  ls->hot = s->curSel;
  list->SetClassState(std::move(ls));
  s->list = list;
  UpdateListBar(list);
  if (s->curSel >= 0) ShowRow(list, s->curSel);
  ShowWindow(list, SW_SHOWNA);
  SetCapture(list);
}

void Pick(Window* combo, int row) {
  CloseList(combo);
  if (!IsWindow(combo)) return;
  if (SetCurSel(combo, row) == CB_ERR) return;
  Notify(combo, CBN_SELCHANGE);
}

void ListPenDown(Window* list, LPARAM lParam) {
  ListState* ls = ListOf(list);
  RECT c;
  GetClientRect(list, &c);
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (PtInRect(&c, pt)) {
    ls->tracking = true;
    SetHot(list, RowAt(list, pt.y));
    return;
  }
  RECT outer;
  GetWindowRect(list, &outer);
  POINT screen = pt;
  ClientToScreen(list, &screen);
  if (ScrollBarShown(list) && PtInRect(&outer, screen) && pt.x >= c.right && pt.y >= 0 &&
      pt.y < c.bottom) {
    DefWindowProc(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(screen.x, screen.y));
    return;
  }
  // Anywhere else: the tap only closes the list.
  CloseList(ls->combo);
}

}  // namespace

int ComboBoxHeight(HFONT font) { return CellHeight(font) + 2 * kEditPadding + 2 * kBorderWidth; }

bool ComboBoxEditKey(HWND hwnd, uint32_t key) {
  Window* combo = AsWindow(hwnd);
  if (!IsCombo(combo)) return false;
  ComboState* s = State(combo);
  Window* list = s->list;
  if (key == kVkF4) {
    if (list) CloseList(combo);
    else OpenList(combo);
    return true;
  }
  if (!list) return false;
  ListState* ls = ListOf(list);
  const int count = static_cast<int>(s->items.size());
  switch (key) {
    case VK_UP:
    case VK_DOWN: {
      if (count == 0) return true;
      int row = ls->hot < 0 ? 0 : ls->hot + (key == VK_UP ? -1 : 1);
      row = std::clamp(row, 0, count - 1);
      SetHot(list, row);
      ShowRow(list, row);
      return true;
    }
    case VK_RETURN:
      if (ls->hot >= 0) Pick(combo, ls->hot);
      else CloseList(combo);
      return true;
    case VK_ESCAPE:
      CloseList(combo);
      return true;
    default:
      return false;
  }
}

LRESULT ComboListProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListState* ls = ListOf(w);
  if (!ls) return DefWindowProc(w, msg, wParam, lParam);
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      PaintList(w, dc);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      ListPenDown(w, lParam);
      return 0;
    case WM_MOUSEMOVE: {
      if (!ls->tracking && !(wParam & MK_LBUTTON)) return 0;
      RECT c;
      GetClientRect(w, &c);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (PtInRect(&c, pt)) {
        ls->tracking = true;
        SetHot(w, RowAt(w, pt.y));
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (!ls->tracking) return 0;
      ls->tracking = false;
      RECT c;
      GetClientRect(w, &c);
      const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int row = PtInRect(&c, pt) ? RowAt(w, pt.y) : -1;
      if (row >= 0) Pick(ls->combo, row);
      return 0;
    }
    case WM_VSCROLL: {
      const int rows = VisibleRows(w);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollListTo(w, ls->top - 1); break;
        case SB_LINEDOWN: ScrollListTo(w, ls->top + 1); break;
        case SB_PAGEUP: ScrollListTo(w, ls->top - rows); break;
        case SB_PAGEDOWN: ScrollListTo(w, ls->top + rows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollListTo(w, HIWORD(wParam)); break;
        default: break;
      }
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Someone else took the pen: the list goes.
      if (IsWindow(ls->combo) && State(ls->combo)->list == w) CloseList(ls->combo);
      return 0;
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}

LRESULT ComboBoxProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState* s = State(w);
  switch (msg) {
    case WM_CREATE: {
      s->droppedHeight = w->Rect().bottom - w->Rect().top;
      if (w->Style() & WS_VSCROLL) {
        // The style is the list's; the box itself shows no bar.
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = -1;
        SetScrollInfo(w, SB_VERT, &info, false);
      }
      s->edit = AsWindow(CreateWindow(kEditClass, w->Text(),
                                      WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL |
                                          (w->Style() & WS_DISABLED),
                                      1, 1, 0, 0, w, kComboEditId));
      Layout(w);
      return s->edit ? 0 : -1;
    }
    case WM_SIZE:
      Layout(w);
      return 0;
    case WM_SETFONT:
      DefWindowProc(w, msg, wParam, 0);
      if (s->edit) SendMessage(s->edit, WM_SETFONT, wParam, lParam);
      Layout(w);
      if (lParam) InvalidateRect(w, nullptr, true);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      {
        DCSaver saver(dc);
        RECT c;
        GetClientRect(w, &c);
        HBRUSH ink = CreateSolidBrush(kInk);
        FrameRect(dc, &c, ink);
        RECT button = ButtonRect(w);
        FillSolidRect(dc, &button, kButtonFace);
        RECT edge{button.left - 1, button.top, button.left, button.bottom};
        FillRect(dc, &edge, ink);
        DeleteObject(ink);
        const COLORREF arrow = (w->Style() & WS_DISABLED) ? kGreyInk : kInk;
        HBRUSH fill = CreateSolidBrush(arrow);
        HPEN pen = CreatePen(PS_SOLID, 1, arrow);
        SelectObject(dc, fill);
        SelectObject(dc, pen);
        const int cx = (button.left + button.right) / 2;
        const int cy = (button.top + button.bottom) / 2;
        const POINT pts[3] = {{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}};
        Polygon(dc, pts, 3);
        SelectObject(dc, static_cast<HPEN>(GetStockObject(BLACK_PEN)));
        SelectObject(dc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DeleteObject(fill);
        DeleteObject(pen);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      if (s->edit) SetFocus(s->edit);
      if (!IsWindow(w)) return 0;
      RECT button = ButtonRect(w);
      if (PtInRect(&button, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
        if (s->list) CloseList(w);
        else OpenList(w);
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (s->edit) SetFocus(s->edit);
      return 0;
    case WM_COMMAND: {
      if (!s->edit || reinterpret_cast<HWND>(lParam) != static_cast<HWND>(s->edit)) return 0;
      switch (HIWORD(wParam)) {
        case EN_UPDATE:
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
          if (to == static_cast<HWND>(w) || IsChild(w, to)) return 0;
          CloseList(w);
          if (IsWindow(w)) Notify(w, CBN_KILLFOCUS);
          return 0;
        }
        default:
          return 0;
      }
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      ShowText(w, text ? std::u16string(text) : std::u16string());
      return 1;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      return s->edit ? SendMessage(s->edit, msg, wParam, lParam)
                     : DefWindowProc(w, msg, wParam, lParam);
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, wParam != 0);
      if (!wParam) CloseList(w);
      InvalidateRect(w, nullptr, false);
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) CloseList(w);
      return 0;
    case WM_DESTROY:
      CloseList(w);
      return 0;
    case CB_GETEDITSEL:
      return s->edit ? SendMessage(s->edit, EM_GETSEL, wParam, lParam) : 0;
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      SendMessage(s->edit, EM_SETSEL,
                  static_cast<WPARAM>(static_cast<intptr_t>(static_cast<int16_t>(LOWORD(lParam)))),
                  static_cast<int16_t>(HIWORD(lParam)));
      return 1;
    case CB_LIMITTEXT:
      if (s->edit) SendMessage(s->edit, EM_LIMITTEXT, wParam, 0);
      return 1;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string item = text ? std::u16string(text) : std::u16string();
      size_t at = s->items.size();
      if (msg == CB_INSERTSTRING) {
        const auto index = static_cast<intptr_t>(wParam);
        if (index >= 0) {
          if (static_cast<size_t>(index) > s->items.size()) return CB_ERR;
          at = static_cast<size_t>(index);
        }
      } else if (w->Style() & CBS_SORT) {
        at = static_cast<size_t>(std::upper_bound(s->items.begin(), s->items.end(), item) -
                                 s->items.begin());
      }
      s->items.insert(s->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
      if (s->curSel >= static_cast<int>(at)) ++s->curSel;
      if (s->list) {
        UpdateListBar(s->list);
        InvalidateRect(s->list, nullptr, false);
      }
      return static_cast<LRESULT>(at);
    }
    case CB_DELETESTRING: {
      const auto index = static_cast<intptr_t>(wParam);
      if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return CB_ERR;
      s->items.erase(s->items.begin() + index);
      if (s->curSel == index) s->curSel = -1;
      else if (s->curSel > index) --s->curSel;
      if (s->list) ScrollListTo(s->list, ListOf(s->list)->top);
      return static_cast<LRESULT>(s->items.size());
    }
    case CB_RESETCONTENT:
      s->items.clear();
      s->curSel = -1;
      if (s->list) {
        ListOf(s->list)->hot = -1;
        ScrollListTo(s->list, 0);
      }
      return 1;
    case CB_GETCOUNT:
      return static_cast<LRESULT>(s->items.size());
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN: {
      const auto index = static_cast<intptr_t>(wParam);
      if (index < 0 || static_cast<size_t>(index) >= s->items.size()) return CB_ERR;
      const std::u16string& item = s->items[static_cast<size_t>(index)];
      if (msg == CB_GETLBTEXT) {
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (!out) return CB_ERR;
        std::copy(item.begin(), item.end(), out);
        out[item.size()] = u'\0';
      }
      return static_cast<LRESULT>(item.size());
    }
    case CB_SETCURSEL:
      return SetCurSel(w, static_cast<int>(static_cast<intptr_t>(wParam)));
    case CB_GETCURSEL:
      return s->curSel;
    case CB_SHOWDROPDOWN:
      if (wParam) OpenList(w);
      else CloseList(w);
      return 1;
    case CB_GETDROPPEDSTATE:
      return s->list ? 1 : 0;
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}
