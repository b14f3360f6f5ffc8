/*
 * Shows one popup as a bordered top-level window and turns pen and key messages into a choice.
 * OpenPopupMenu measures and places the window, gives it a PopupState, then takes the capture and
 * the focus. MenuPopupProc moves the highlight through SetHot. A choice, ESCAPE, a pen-down
 * outside, a capture lost to another window and ClosePopupMenu all end in Close, which destroys
 * the window, gives the focus back and then tells the owner.
 */
#include "platform/device/popup_menu.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"


namespace {

constexpr int kTextIndent = 12;   // left of an item's text
constexpr int kRightRoom = 20;    // right of the widest text
constexpr int kMinWidth = 80;
constexpr COLORREF kFace = RGB(255, 255, 255);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(8, 36, 107);

// Cleared by Close. A window destroyed in another way leaves its handle here, so readers test it
// with IsWindow or AsWindow.
HWND openPopup = nullptr;

struct PopupState : ClassState {
  PopupTemplate popup;
  HWND owner = nullptr;
  HWND focusBefore = nullptr;  // where the focus goes back to
  int hot = -1;         // the item under the pen
  // Set at the start of Close, so that messages caused by the closing itself cannot enter it a
  // second time.
  bool closing = false;
  FontHandle font;
};

// Null until OpenPopupMenu attaches the state, so messages handled during CreateWindow find none;
// callers check for it.
PopupState* State(Window* w) { return dynamic_cast<PopupState*>(w->GetClassState()); }

bool Selectable(const MenuItemTemplate& item) {
  return !(item.flags & (MF_SEPARATOR | MF_GRAYED));
}

int RowHeight(const MenuItemTemplate& item) {
  return (item.flags & MF_SEPARATOR) ? kMenuSeparatorHeight : kMenuItemHeight;
}

// Item i's rectangle in the popup's client area.
RECT ItemRect(const PopupState& s, Window* w, int i) {
  RECT client;
  GetClientRect(w, &client);
  int top = 0;
  for (int k = 0; k < i; ++k) top += RowHeight(s.popup.items[static_cast<size_t>(k)]);
  return RECT{0, top, client.right, top + RowHeight(s.popup.items[static_cast<size_t>(i)])};
}

// The row at a client point, separators and greyed items included, or -1. With rows of 20, 7 and
// 20 pixels, y = 26 gives 1, y = 27 gives 2 and y = 47 gives -1.
int ItemAt(const PopupState& s, Window* w, int x, int y) {
  RECT client;
  GetClientRect(w, &client);
  if (x < 0 || x >= client.right || y < 0) return -1;
  int top = 0;
  for (size_t i = 0; i < s.popup.items.size(); ++i) {
    const int bottom = top + RowHeight(s.popup.items[i]);
    if (y < bottom) return static_cast<int>(i);
    top = bottom;
  }
  return -1;
}

void Paint(Window* w, HDC dc) {
  PopupState* s = State(w);
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kFace);
  if (!s) return;
  SelectObject(dc, s->font.Get());
  SetBkMode(dc, TRANSPARENT);
  for (size_t i = 0; i < s->popup.items.size(); ++i) {
    const MenuItemTemplate& item = s->popup.items[i];
    RECT r = ItemRect(*s, w, static_cast<int>(i));
    if (item.flags & MF_SEPARATOR) {
      // The row is 7 high and 7 / 2 is 3, so the one-pixel line has three pixels above it and
      // three below.
      RECT line{r.left + 4, r.top + kMenuSeparatorHeight / 2, r.right - 4,
                r.top + kMenuSeparatorHeight / 2 + 1};
      FillSolidRect(dc, &line, kGreyInk);
      continue;
    }
    const bool hot = static_cast<int>(i) == s->hot && Selectable(item);
    if (hot) FillSolidRect(dc, &r, kHighlight);
    SetTextColor(dc, hot ? kFace : ((item.flags & MF_GRAYED) ? kGreyInk : kInk));
    RECT text{r.left + kTextIndent, r.top, r.right, r.bottom};
    DrawText(dc, item.text, &text, DT_SINGLELINE | DT_VCENTER);
  }
}

// Closes the popup and tells its owner: chosen command, closing pen point.
void Close(Window* w, uint32_t command, LPARAM point) {
  PopupState* s = State(w);
  if (!s || s->closing) return;
  s->closing = true;
  // The window owns the state, so what is needed after DestroyWindow is copied out first. Callers
  // must not touch their state pointer after Close either.
  HWND owner = s->owner;
  HWND focus = s->focusBefore;
  // Forgotten before the owner is told, so an owner that asks for the open popup while handling
  // the message no longer gets this one.
  if (openPopup == w) openPopup = nullptr;
  if (GetCapture() == w) ReleaseCapture();
  DestroyWindow(w);
  // Either window may have gone or been disabled while the menu was open.
  if (IsWindow(focus) && IsWindowEnabled(focus)) SetFocus(focus);
  if (IsWindow(owner)) SendMessage(owner, kMenuClosedMessage, command, point);
}

// An item that cannot be chosen counts as no item, and the window is repainted only when the
// highlight really changes.
void SetHot(Window* w, PopupState* s, int item) {
  if (item >= 0 && !Selectable(s->popup.items[static_cast<size_t>(item)])) item = -1;
  if (item == s->hot) return;
  s->hot = item;
  InvalidateRect(w, nullptr, false);
}

// The next item that can be chosen from the highlight in direction step
// (+1 down, -1 up), wrapping; the highlight itself when it is the only one.
int NextSelectable(const PopupState& s, int step) {
  const int n = static_cast<int>(s.popup.items.size());
  // Without a highlight the walk starts just outside the list: going down, the first step gives
  // item 0; going up from n it gives n - 1.
  int i = s.hot < 0 ? (step > 0 ? -1 : n) : s.hot;
  for (int k = 0; k < n; ++k) {
    // Adding n keeps the sum from going negative: with three items, up from 0 is (0 - 1 + 3) % 3 =
    // 2. After n steps the walk is back at the highlight.
    i = (i + step + n) % n;
    if (Selectable(s.popup.items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

void MenuKey(Window* w, uint32_t key) {
  PopupState* s = State(w);
  if (!s) return;
  switch (key) {
    case VK_ESCAPE:
      Close(w, 0, -1);
      return;
    case VK_UP:
    case VK_DOWN:
      SetHot(w, s, NextSelectable(*s, key == VK_UP ? -1 : 1));
      return;
    case VK_RETURN:
      // RETURN with nothing highlighted leaves the menu open.
      if (s->hot >= 0 && Selectable(s->popup.items[static_cast<size_t>(s->hot)])) {
        Close(w, s->popup.items[static_cast<size_t>(s->hot)].command, -1);
      }
      return;
    default:
      return;
  }
}

}  // namespace

LRESULT MenuPopupProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Paint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    case WM_LBUTTONDOWN: {
      PopupState* s = State(w);
      if (!s) return 0;
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      const int item = ItemAt(*s, w, x, y);
      RECT client;
      GetClientRect(w, &client);
      // The capture brings pen-downs from outside the window here as well, with client coordinates
      // that may be negative.
      if (!PtInRect(&client, POINT{x, y})) {
        POINT screen{x, y};
        // Converted before Close, while the window still exists to give its position.
        ClientToScreen(w, &screen);
        Close(w, 0, MAKELPARAM(screen.x, screen.y));
        return 0;
      }
      SetHot(w, s, item);
      return 0;
    }
    case WM_MOUSEMOVE: {
      PopupState* s = State(w);
      // The highlight follows the pen only while it is down.
      if (s && (wParam & MK_LBUTTON)) {
        SetHot(w, s, ItemAt(*s, w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      PopupState* s = State(w);
      if (!s) return 0;
      const int item = ItemAt(*s, w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (item >= 0 && Selectable(s->popup.items[static_cast<size_t>(item)])) {
        Close(w, s->popup.items[static_cast<size_t>(item)].command, -1);
        return 0;
      }
      // A lift away from a choosable item only clears the highlight. The menu stays open, so the
      // lift that ends the opening tap does not close it.
      SetHot(w, s, -1);
      return 0;
    }
    // lParam names the window that gains the capture; zero means that it was merely released,
    // which closes nothing.
    case WM_CAPTURECHANGED:
      // Someone else took the pen: the menu goes away.
      if (lParam != 0) Close(w, 0, -1);
      return 0;
    case WM_KEYDOWN:
      MenuKey(w, static_cast<uint32_t>(wParam));
      return 0;
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}

HWND OpenPopupMenu(const PopupTemplate& popup, const RECT& anchor, HWND owner) {
  RegisterDeviceClasses();
  // Comes before the check for items, so asking for an empty popup still closes the open one.
  ClosePopupMenu();
  if (popup.items.empty()) return nullptr;
  auto state = std::make_unique<PopupState>();
  state->popup = popup;
  state->owner = owner;
  state->font.Reset(CreateFont(u"Tahoma", 13));

  int width = kMinWidth;
  int height = 0;
  {
    WindowDC measure(nullptr);
    SelectObject(measure.Dc(), state->font.Get());
    for (const MenuItemTemplate& item : popup.items) {
      height += RowHeight(item);
      if (item.flags & MF_SEPARATOR) continue;
      RECT r{0, 0, 0, 0};
      DrawText(measure.Dc(), item.text, &r, DT_SINGLELINE | DT_CALCRECT);
      // A text 50 pixels wide needs 12 + 50 + 20 = 82; one of 40 needs 72 and gets the minimum of
      // 80.
      width = std::max(width, kTextIndent + (r.right - r.left) + kRightRoom);
    }
  }
  // So far the size is that of the client area; the window also holds a border on each side.
  width += 2 * kBorderWidth;
  height += 2 * kBorderWidth;
  // The inner max keeps the upper limit from falling below 0 for a menu wider than the screen,
  // which std::clamp does not allow.
  const int x = std::clamp(static_cast<int>(anchor.left), 0, std::max(0, kScreenWidth - width));
  const int y = std::max(0, static_cast<int>(anchor.top) - height);

  HWND hwnd = CreateWindow(kMenuPopupClass, popup.text, WS_POPUP | WS_BORDER, x, y, width, height,
                           nullptr, 0);
  if (!hwnd) return nullptr;
  // Must be read before SetFocus below, or Close would try to return the focus to the popup
  // itself.
  state->focusBefore = GetFocus();
  // Attached before the window is shown, so the first paint finds its items and font.
  AsWindow(hwnd)->SetClassState(std::move(state));
  ShowWindow(hwnd, SW_SHOW);
  SetCapture(hwnd);
  SetFocus(hwnd);
  openPopup = hwnd;
  return hwnd;
}

void ClosePopupMenu() {
  if (Window* w = AsWindow(openPopup)) Close(w, 0, -1);
  openPopup = nullptr;
}

HWND OpenPopupMenuWindow() { return IsWindow(openPopup) ? openPopup : nullptr; }

RECT PopupMenuItemRect(int item) {
  Window* w = AsWindow(openPopup);
  PopupState* s = w ? State(w) : nullptr;
  if (!s || item < 0 || item >= static_cast<int>(s->popup.items.size())) return RECT{};
  RECT r = ItemRect(*s, w, item);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  OffsetRect(&r, origin.x, origin.y);
  return r;
}
