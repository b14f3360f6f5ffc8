/*
 * Turns host events into window messages and decides who receives them. DeliverHostEvent passes
 * pen events to PenEvent, which picks a scroll bar being dragged, the capture holder or the window
 * HitTest finds; a key press goes to KeyTarget's window once PreviewKey has asked its ancestors.
 * Focus, capture, key states and scroll tracking live in the shared WindowSystem, while the last
 * tap is kept here. Handlers run inside SendMessage and may destroy windows, so PreviewKey,
 * SetFocus and PenEvent check a window again before sending it more.
 */
#include "platform/win/input.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/timer.h"
#include "platform/win/window_system.h"

namespace {

bool penIsDown = false;

// The last pen-down that may begin a double tap.
struct LastTap {
  Window* window = nullptr;
  // Tells the tapped window from a later one created at the same address.
  uint64_t serial = 0;
  uint64_t time = 0;
  int x = 0;
  int y = 0;
};
LastTap lastTap;

// True when a pen-down on w at the screen point, now, is the second tap of a
// double tap; remembers it as a first tap otherwise.
bool IsDoubleTap(Window* w, int x, int y) {
  const uint64_t now = GetTickCount64();
  // The limits are inclusive and the distance counts per axis: a second down 500 ms later and 6
  // pixels off in both x and y still pairs, one at 501 ms or 7 pixels does not.
  const bool second = lastTap.window == w && lastTap.serial == WindowSystem::SerialOf(w) &&
                      now - lastTap.time <= kDoubleTapMs && std::abs(x - lastTap.x) <= kDoubleTapDistance &&
                      std::abs(y - lastTap.y) <= kDoubleTapDistance;
  // A third tap starts the next pair.
  lastTap = second ? LastTap{} : LastTap{w, WindowSystem::SerialOf(w), now, x, y};
  return second;
}

struct Hit {
  Window* window = nullptr;
  bool onScrollBar = false;
};

Hit HitTest(int x, int y) {
  WindowSystem& ws = WindowSystem::Get();
  const POINT pt{x, y};
  Window* top = nullptr;
  for (Window* w : ws.TopLevel()) {
    if (!(w->Style() & WS_VISIBLE)) continue;
    RECT r = ws.ScreenWindowRect(w);
    if (PtInRect(&r, pt)) {
      top = w;
      break;
    }
  }
  // The search stopped at the first visible window under the point, so a disabled one blocks the
  // windows beneath it.
  if (!top || (top->Style() & WS_DISABLED)) return Hit{};
  Window* cur = top;
  for (;;) {
    RECT client = ws.ScreenClientRect(cur);
    // Children are tried only inside the client area; a point on the border or scroll bar belongs
    // to cur itself.
    if (!PtInRect(&client, pt)) break;
    Window* next = nullptr;
    for (Window* child : cur->Children()) {
      if (!(child->Style() & WS_VISIBLE)) continue;
      RECT r = ws.ScreenWindowRect(child);
      if (PtInRect(&r, pt)) {
        next = child;
        break;
      }
    }
    // The first visible child under the point decides. If it is disabled, cur gets the input and
    // siblings further down the list are not tried.
    if (!next || (next->Style() & WS_DISABLED)) break;
    cur = next;
  }
  Hit hit;
  hit.window = cur;
  RECT client = ws.ScreenClientRect(cur);
  if (!PtInRect(&client, pt) && ScrollBarShown(cur)) {
    RECT outer = ws.ScreenWindowRect(cur);
    const int border = (cur->Style() & WS_BORDER) ? kBorderWidth : 0;
    // The bar fills the strip from the client's right edge to the inside of the border. With
    // client.right 90, outer.right 100 and a border of 1, x from 90 to 98 hits it.
    hit.onScrollBar = x >= client.right && x < outer.right - border && y >= client.top &&
                      y < client.bottom;
  }
  return hit;
}

LPARAM ClientPoint(Window* w, int x, int y) {
  RECT c = WindowSystem::Get().ScreenClientRect(w);
  // Points left of or above the client area survive the packing: x 5 with c.left 20 gives -15,
  // stored as 0xFFF1 and read back as -15 by GET_X_LPARAM.
  return MAKELPARAM(x - c.left, y - c.top);
}

Window* KeyTarget() {
  WindowSystem& ws = WindowSystem::Get();
  if (ws.IsLive(ws.focus)) return ws.focus;
  for (Window* w : ws.TopLevel()) {
    if ((w->Style() & WS_VISIBLE) && !(w->Style() & WS_DISABLED)) return w;
  }
  return nullptr;
}

// The character a key produces, or 0.
char16_t KeyChar(uint32_t key) {
  const WindowSystem& ws = WindowSystem::Get();
  const bool ctrl = ws.keyDown[VK_CONTROL] != 0;
  const bool shift = ws.keyDown[VK_SHIFT] != 0;
  if (key >= 'A' && key <= 'Z') {
    // Ctrl and a letter give a control character: Ctrl+C is 'C' - 'A' + 1 = 3.
    if (ctrl) return static_cast<char16_t>(key - 'A' + 1);
    return static_cast<char16_t>(shift ? key : key - 'A' + 'a');
  }
  if (ctrl) return 0;
  if (key >= '0' && key <= '9') return static_cast<char16_t>(key);
  switch (key) {
    case VK_RETURN: return u'\r';
    case VK_BACK: return u'\b';
    case VK_TAB: return u'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return u' ';
    default: return 0;
  }
}

void PenEvent(const HostEvent& event) {
  WindowSystem& ws = WindowSystem::Get();
  if (ws.scrollTrack.window) {
    // The serial guards against a new window at the old address. When the tracked window is gone,
    // tracking ends and this event is delivered as ordinary input.
    if (!ws.IsLive(ws.scrollTrack.window, ws.scrollTrack.serial)) {
      ws.scrollTrack = {};
    } else {
      if (event.kind == HostEvent::kPenMove) ScrollBarPenMove(event.x, event.y);
      if (event.kind == HostEvent::kPenUp) ScrollBarPenUp(event.x, event.y);
      if (event.kind != HostEvent::kPenDown) return;
    }
  }
  UINT msg = WM_MOUSEMOVE;
  WPARAM flags = penIsDown ? MK_LBUTTON : 0;
  if (event.kind == HostEvent::kPenDown) {
    msg = WM_LBUTTONDOWN;
    flags = MK_LBUTTON;
    penIsDown = true;
  } else if (event.kind == HostEvent::kPenUp) {
    msg = WM_LBUTTONUP;
    flags = 0;
    penIsDown = false;
  }
  Window* target = ws.IsLive(ws.capture) ? ws.capture : nullptr;
  if (!target) {
    Hit hit = HitTest(event.x, event.y);
    if (!hit.window) return;
    if (hit.onScrollBar) {
      if (msg == WM_LBUTTONDOWN) {
        // A press on the scroll bar breaks a pair, so taps before and after it do not make a
        // double tap.
        lastTap = {};
        SendMessage(hit.window, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(event.x, event.y));
      }
      return;
    }
    target = hit.window;
  }
  // Only downs reach IsDoubleTap, so moves and ups leave the remembered tap alone. It and the
  // serial are read before the send, while target is known to be live.
  const bool doubleTap = msg == WM_LBUTTONDOWN && IsDoubleTap(target, event.x, event.y);
  const uint64_t serial = WindowSystem::SerialOf(target);
  SendMessage(target, msg, flags, ClientPoint(target, event.x, event.y));
  // The second down is a down like any other; a window that knows double
  // taps hears of it after.
  if (doubleTap && ws.IsLive(target, serial)) {
    SendMessage(target, WM_LBUTTONDBLCLK, flags, ClientPoint(target, event.x, event.y));
  }
}

}  // namespace

HWND SetFocus(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* old = ws.IsLive(ws.focus) ? ws.focus : nullptr;
  if (!hwnd) {
    ws.focus = nullptr;
    if (old) SendMessage(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = ws.Checked(hwnd);
  if (!w || (w->Style() & WS_DISABLED)) return nullptr;
  if (w == old) return old;
  // Stored before the messages go out, so the loser's WM_KILLFOCUS handler already sees the new
  // focus in GetFocus.
  ws.focus = w;
  if (old) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(static_cast<HWND>(w)), 0);
  // That handler may have moved the focus on or destroyed w; WM_SETFOCUS is then left out.
  if (ws.focus == w && ws.IsLive(w)) {
    SendMessage(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(static_cast<HWND>(old)), 0);
  }
  return old;
}

HWND GetFocus() {
  WindowSystem& ws = WindowSystem::Get();
  return ws.IsLive(ws.focus) ? ws.focus : nullptr;
}

HWND SetCapture(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  Window* old = ws.IsLive(ws.capture) ? ws.capture : nullptr;
  // An invalid window leaves the capture as it is; letting go is ReleaseCapture's work.
  if (!w) return old;
  ws.capture = w;
  if (old && old != w) {
    SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(static_cast<HWND>(w)));
  }
  return old;
}

bool ReleaseCapture() {
  WindowSystem& ws = WindowSystem::Get();
  Window* old = ws.IsLive(ws.capture) ? ws.capture : nullptr;
  ws.capture = nullptr;
  if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
  return true;
}

HWND GetCapture() {
  WindowSystem& ws = WindowSystem::Get();
  return ws.IsLive(ws.capture) ? ws.capture : nullptr;
}

int16_t GetKeyState(uint32_t key) {
  // 0x8000 - 0x10000 is -32768: just the high bit of the 16-bit result.
  return key < 256 && WindowSystem::Get().keyDown[key] ? static_cast<int16_t>(0x8000 - 0x10000)
                                                       : 0;
}

HWND WindowFromPoint(int x, int y) { return HitTest(x, y).window; }

bool PreviewKey(HWND hwnd, uint32_t key) {
  WindowSystem& ws = WindowSystem::Get();
  Window* target = ws.Checked(hwnd);
  if (!target) return false;
  const uint64_t serial = WindowSystem::SerialOf(target);
  for (Window* w = target->Parent(); w; w = w->Parent()) {
    // Taken before the send, since the handler may destroy w and the walk still needs its parent.
    const uint64_t own = WindowSystem::SerialOf(w);
    if (SendMessage(w, WM_PREVIEWKEY, key, 1) != 0) return true;
    // A handler that destroyed the chain ends the walk: the key is spent.
    if (!ws.IsLive(w, own) || !ws.IsLive(target, serial)) return true;
  }
  return false;
}

void DeliverHostEvent(const HostEvent& event) {
  WindowSystem& ws = WindowSystem::Get();
  switch (event.kind) {
    case HostEvent::kPenDown:
    case HostEvent::kPenMove:
    case HostEvent::kPenUp:
      PenEvent(event);
      return;
    case HostEvent::kKeyDown: {
      // Recorded first, so KeyChar and any handler calling GetKeyState see this key as down.
      if (event.key < 256) ws.keyDown[event.key] = 1;
      Window* target = KeyTarget();
      if (!target || PreviewKey(target, event.key)) return;
      // The character is queued before the key is handled, so it arrives
      // ahead of anything the key's handler posts.
      const char16_t ch = KeyChar(event.key);
      if (ch) PostMessage(target, WM_CHAR, ch, 1);
      SendMessage(target, WM_KEYDOWN, event.key, 1);
      return;
    }
    case HostEvent::kKeyUp: {
      if (event.key < 256) ws.keyDown[event.key] = 0;
      // Looked up afresh: if the press moved the focus, the release goes to the new focus window.
      Window* target = KeyTarget();
      if (target) SendMessage(target, WM_KEYUP, event.key, MAKELPARAM(1, 0xC000));
      return;
    }
    case HostEvent::kChar: {
      Window* target = KeyTarget();
      if (target) SendMessage(target, WM_CHAR, event.ch, 1);
      return;
    }
    case HostEvent::kQuit:
      PostQuitMessage(0);
      return;
    case HostEvent::kWheel: {
      // The wheel turns what lies under the pointer, whoever holds the pen.
      Window* target = HitTest(event.x, event.y).window;
      if (!target || event.delta == 0) return;
      // Without the clamp a large turn would change direction: 40000 cut to 16 bits is -25536,
      // while clamped it is 32767.
      const auto delta = static_cast<uint16_t>(static_cast<int16_t>(
          std::clamp(event.delta, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX))));
      SendMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(event.x, event.y));
      return;
    }
    case HostEvent::kTimeout:
      return;
  }
}
