/*
 * Draws an on-screen keyboard, types its keys into the focus window, and raises, lowers and
 * reports the panel. A pen press marks a key and takes the capture, moves carry the mark along,
 * and lifting the pen on the marked key types it through Type or toggles shift. The mark, shift
 * and font live in a PanelState attached to the window, while up or down is not stored but read
 * from the window's visible style. SetInputPanel makes the change first and tells the foreground
 * window afterwards, so a query from its handler already sees the new state.
 */
#include "platform/device/input_panel.h"

#include <string>

#include "platform/device/command_bar.h"
#include "platform/device/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/window.h"

namespace {

// Four rows share the 80 pixels, 20 each. The height has to stay divisible by 4 for the rows to
// fill the panel.
constexpr int kRowHeight = kInputPanelHeight / 4;
constexpr int kKeyWidth = 24;
constexpr COLORREF kPanelGround = RGB(206, 206, 206);
constexpr COLORREF kKeyFace = RGB(255, 255, 255);
constexpr COLORREF kKeyEdge = RGB(128, 128, 128);
constexpr COLORREF kPressedFace = RGB(8, 36, 107);
constexpr COLORREF kInk = RGB(0, 0, 0);

// Virtual keys of the punctuation keys.
constexpr uint32_t kVkMinus = 0xBD;
constexpr uint32_t kVkPeriod = 0xBE;
constexpr uint32_t kVkQuote = 0xDE;

// Shift types no character, so 0 is free to stand for it; "no key" is -1 in the functions that
// return an int.
constexpr char16_t kShift = 0;

struct Key {
  char16_t ch;      // what the key types (lower case for letters); kShift for shift
  uint32_t vk;
  const char16_t* label;
  int row;
  int x;            // left edge in the panel's client area
  int width;
};

// The panel's keys, row by row. Letters carry their lower-case unit and
// their upper-case virtual key.
const Key kKeys[] = {
    {u'q', 'Q', u"q", 0, 0, 24},     {u'w', 'W', u"w", 0, 24, 24},
    {u'e', 'E', u"e", 0, 48, 24},    {u'r', 'R', u"r", 0, 72, 24},
    {u't', 'T', u"t", 0, 96, 24},    {u'y', 'Y', u"y", 0, 120, 24},
    {u'u', 'U', u"u", 0, 144, 24},   {u'i', 'I', u"i", 0, 168, 24},
    {u'o', 'O', u"o", 0, 192, 24},   {u'p', 'P', u"p", 0, 216, 24},
    {u'a', 'A', u"a", 1, 12, 24},    {u's', 'S', u"s", 1, 36, 24},
    {u'd', 'D', u"d", 1, 60, 24},    {u'f', 'F', u"f", 1, 84, 24},
    {u'g', 'G', u"g", 1, 108, 24},   {u'h', 'H', u"h", 1, 132, 24},
    {u'j', 'J', u"j", 1, 156, 24},   {u'k', 'K', u"k", 1, 180, 24},
    {u'l', 'L', u"l", 1, 204, 24},
    {kShift, VK_SHIFT, u"shift", 2, 0, 36},
    {u'z', 'Z', u"z", 2, 36, 24},    {u'x', 'X', u"x", 2, 60, 24},
    {u'c', 'C', u"c", 2, 84, 24},    {u'v', 'V', u"v", 2, 108, 24},
    {u'b', 'B', u"b", 2, 132, 24},   {u'n', 'N', u"n", 2, 156, 24},
    {u'm', 'M', u"m", 2, 180, 24},   {u'\b', VK_BACK, u"\u2190", 2, 204, 36},
    {u'-', kVkMinus, u"-", 3, 0, 24},  {u'\'', kVkQuote, u"'", 3, 24, 24},
    {u' ', VK_SPACE, u"", 3, 48, 120}, {u'.', kVkPeriod, u".", 3, 168, 24},
    {u'\r', VK_RETURN, u"enter", 3, 192, 48},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);

struct PanelState : ClassState {
  int pressed = -1;  // index of the key under the pen, -1 for none
  bool shift = false;
  FontHandle font;
};

// Makes the state on first use, so any message may come first. The window owns it after
// SetClassState, and s stays good because moving the unique_ptr does not move the object.
PanelState* State(Window* w) {
  auto* s = dynamic_cast<PanelState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<PanelState>();
    fresh->font.Reset(CreateFont(u"Tahoma", 14));
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

// In client coordinates with exclusive right and bottom edges: the a key, row 1 at x 12, gives
// {12, 20, 36, 40}.
RECT KeyRect(const Key& k) {
  return RECT{k.x, k.row * kRowHeight, k.x + k.width, (k.row + 1) * kRowHeight};
}

// Gives -1 in the gaps at both ends of row 1 and outside the panel. Neighbours share no pixel: x =
// 24 in the top row is w, not q.
int KeyIndexAt(int x, int y) {
  const POINT pt{x, y};
  for (int i = 0; i < kKeyCount; ++i) {
    RECT r = KeyRect(kKeys[i]);
    if (PtInRect(&r, pt)) return i;
  }
  return -1;
}

// Must match the rectangle with which InstallDeviceChrome makes the window, since this one is
// computed and not read from it.
RECT SipRect() {
  const int top = kScreenHeight - kCommandBarHeight - kInputPanelHeight;
  return RECT{0, top, kScreenWidth, top + kInputPanelHeight};
}

// The panel is up while its window shows.
bool PanelUp() {
  HWND panel = InputPanelWindow();
  return panel && (GetWindowStyle(panel) & WS_VISIBLE);
}

RECT VisibleDesktop() {
  RECT v = WorkArea();
  // Up, the visible part runs from 26 to 214; down, from 26 to 320.
  if (PanelUp()) v.bottom = SipRect().top;
  return v;
}

void DrawKey(HDC dc, const Key& k, bool pressed, bool shift) {
  RECT r = KeyRect(k);
  // One pixel off every side leaves a two-pixel strip of ground between neighbouring keys.
  InflateRect(&r, -1, -1);
  // The shift key stays lit while shift is on, not just under the pen.
  const bool lit = pressed || (k.ch == kShift && shift);
  FillSolidRect(dc, &r, lit ? kPressedFace : kKeyFace);
  FrameRect(dc, &r, BrushHandle(CreateSolidBrush(kKeyEdge)));
  SetTextColor(dc, lit ? kKeyFace : kInk);
  std::u16string label(k.label);
  if (shift && k.ch >= u'a' && k.ch <= u'z') label = std::u16string(1, k.ch - u'a' + u'A');
  DrawText(dc, label, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void Paint(Window* w, HDC dc) {
  PanelState* s = State(w);
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kPanelGround);
  SelectObject(dc, s->font.Get());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < kKeyCount; ++i) DrawKey(dc, kKeys[i], i == s->pressed, s->shift);
}

void Redraw(Window* w) { InvalidateRect(w, nullptr, false); }

// Types key k into the focus window as the keyboard would.
void Type(PanelState* s, const Key& k) {
  // Without a focus window the key goes to the foreground window, and with neither it is dropped.
  HWND target = GetFocus();
  if (!target) target = GetForegroundWindow();
  if (!target) return;
  char16_t ch = k.ch;
  if (s->shift && ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  // As from the keyboard, the focus window's ancestors may take the key.
  if (PreviewKey(target, k.vk)) return;
  SendMessage(target, WM_KEYDOWN, k.vk, 1);
  // The handler of each message may destroy the target, so it is checked again before the next one
  // is sent.
  if (IsWindow(target)) SendMessage(target, WM_CHAR, ch, 1);
  // 0xC000 sets bits 30 and 31 of lParam, which mark a key that was down and is now being
  // released.
  if (IsWindow(target)) SendMessage(target, WM_KEYUP, k.vk, MAKELPARAM(1, 0xC000));
}

void RefreshCommandBars(HWND top) {
  // Looks at direct children only, which is where a frame keeps its command bar.
  for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    Window* w = AsWindow(child);
    if (w && w->ClassName() == kCommandBarClass) InvalidateRect(child, nullptr, false);
  }
}

}  // namespace

LRESULT InputPanelProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Reports the ground as erased, because Paint fills the whole client area itself.
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    case WM_LBUTTONDOWN: {
      PanelState* s = State(w);
      s->pressed = KeyIndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (s->pressed >= 0) {
        // With the capture, moves and the lift still arrive here when the pen slides off the
        // panel. A press in a gap takes none, and the rest of that stroke is ignored.
        SetCapture(w);
        Redraw(w);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      PanelState* s = State(w);
      if (GetCapture() != w) return 0;
      const int under = KeyIndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (under != s->pressed) {
        // The mark follows the pen: press q, slide to w, and w is typed on lifting. Off the keys
        // it becomes -1 and nothing is typed.
        s->pressed = under;
        Redraw(w);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      PanelState* s = State(w);
      if (GetCapture() != w) return 0;
      const int under = KeyIndexAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      // The mark is copied and cleared before the capture is released, so a WM_CAPTURECHANGED that
      // follows finds -1 and has nothing to do.
      const int pressed = s->pressed;
      s->pressed = -1;
      ReleaseCapture();
      Redraw(w);
      if (under < 0 || under != pressed) return 0;
      const Key& k = kKeys[under];
      if (k.ch == kShift) {
        s->shift = !s->shift;
        return 0;
      }
      Type(s, k);
      // Shift lasts for one letter and is dropped only after Type has read it. Other keys leave it
      // on, so shift, period, a still gives A.
      if (k.ch >= u'a' && k.ch <= u'z' && s->shift) {
        s->shift = false;
      }
      return 0;
    }
    case WM_CAPTURECHANGED: {
      PanelState* s = State(w);
      // Reached with a mark when something else takes the capture in mid-stroke; the key is let go
      // without being typed.
      if (s->pressed >= 0) {
        s->pressed = -1;
        Redraw(w);
      }
      return 0;
    }
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}

bool SetInputPanel(bool up) {
  HWND panel = InputPanelWindow();
  // False means that nothing changed, either because there is no panel or because it is already as
  // asked.
  if (!panel || up == PanelUp()) return false;
  if (up) {
    // The zeros for position and size are ignored because of the two flags. HWND_TOP puts the
    // panel over the frame.
    SetWindowPos(panel, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  } else {
    ShowWindow(panel, SW_HIDE);
  }
  HWND top = GetForegroundWindow();
  if (top) {
    RefreshCommandBars(top);
    SendMessage(top, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  }
  return true;
}

bool IsInputPanelUp() { return PanelUp(); }

bool SHSipInfo(UINT action, UINT, void* info, UINT) {
  auto* record = static_cast<SIPINFO*>(info);
  // The caller sets cbSize, and a wrong size is refused before any field is touched.
  if (!record || record->cbSize != sizeof(SIPINFO)) return false;
  if (action == SPI_GETSIPINFO) {
    record->fdwFlags = IsInputPanelUp() ? SIPF_ON : SIPF_OFF;
    record->rcVisibleDesktop = VisibleDesktop();
    record->rcSipRect = SipRect();
    record->dwImDataSize = 0;
    record->imData = 0;
    return true;
  }
  if (action == SPI_SETSIPINFO) {
    if (!InputPanelWindow()) return false;
    // The result is not passed on, so asking for the state the panel already has still counts as
    // success.
    SetInputPanel((record->fdwFlags & SIPF_ON) != 0);
    return true;
  }
  return false;
}

bool SHHandleWMSettingChange(HWND frame, WPARAM wParam, LPARAM, SHACTIVATEINFO* record) {
  if (!IsWindow(frame) || !record) return false;
  record->cbSize = sizeof(SHACTIVATEINFO);
  record->lastChange = static_cast<uint32_t>(wParam);
  record->flags = IsInputPanelUp() ? SIPF_ON : SIPF_OFF;
  // Only a top-level frame is moved; for a child window just the record is filled in.
  if (!GetParent(frame)) {
    const RECT area = WorkArea();
    RECT now;
    GetWindowRect(frame, &now);
    // A frame already in place is left alone, which spares it a needless move and repaint.
    if (!EqualRect(&now, &area)) {
      MoveWindow(frame, area.left, area.top, area.right - area.left, area.bottom - area.top, true);
    }
  }
  return true;
}

int InputPanelKeyAt(int x, int y) {
  const int i = KeyIndexAt(x, y);
  return i < 0 ? -1 : kKeys[i].ch;
}

// Letters are found by their small form only: u'b' gives its key, u'B' an empty rectangle.
RECT InputPanelKeyRect(char16_t ch) {
  for (const Key& k : kKeys) {
    if (k.ch == ch) return KeyRect(k);
  }
  return RECT{};
}
