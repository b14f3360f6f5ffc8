#pragma once
// Focus, pen capture and the delivery of input.
//
// Pen input goes to the window holding the capture, else to the topmost
// visible, enabled window under the point (a disabled child passes it to its
// parent; a disabled top-level window swallows it). A point on a window's
// scroll bar drives the scroll bar. Key and character input goes to the
// focus window, else to the topmost top-level window. Before a key press
// reaches the focus window its ancestors may take it (WM_PREVIEWKEY), so a
// page or a dialog can act on keys typed into one of its controls.

#include "platform/win/host.h"
#include "platform/win/message.h"

// Virtual key codes. Letters and digits are their upper-case ASCII codes.
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;  // Page Up
constexpr uint32_t VK_NEXT = 0x22;   // Page Down
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_F1 = 0x70;
constexpr uint32_t VK_F12 = 0x7B;

// Two pen-downs on one window within this time and distance are a double
// tap: the second down is followed by WM_LBUTTONDBLCLK at the same point.
constexpr uint64_t kDoubleTapMs = 500;
constexpr int kDoubleTapDistance = 6;

// wParam: the key code; lParam: as WM_KEYDOWN's; result: nonzero when the
// window has acted on the key. Sent to each ancestor of the focus window,
// nearest first, before the key press goes to the focus window; the first
// that takes the key ends the walk, and the focus window then gets neither
// the WM_KEYDOWN nor its character.
constexpr UINT WM_PREVIEWKEY = 0x0380;

// Offers a key press meant for target to target's ancestors (WM_PREVIEWKEY).
// True when one of them took it. The input panel's keys go this way too.
bool PreviewKey(HWND target, uint32_t key);

// Moves the focus: WM_KILLFOCUS to the loser, then WM_SETFOCUS to the
// window. Null clears it. Returns the previous focus window; null (and no
// change) for a dead, hidden or disabled window.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Sends every pen message to hwnd (client coordinates, which may be
// negative) until released. Returns the previous holder.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Negative (high bit set) while the key is down.
int16_t GetKeyState(uint32_t key);

// The window that pen input at the screen point would reach (the capture
// aside), or null.
HWND WindowFromPoint(int x, int y);

// Delivers one host event as window messages: pen messages, WM_KEYDOWN
// followed by the WM_CHAR the key produces, WM_KEYUP, WM_CHAR, or WM_QUIT for
// a quit event.
void DeliverHostEvent(const HostEvent& event);
