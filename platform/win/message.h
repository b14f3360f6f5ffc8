#pragma once
// The message layer: the types every window procedure speaks, the message
// numbers and the synchronous send. It carries no drawing and no window
// management, so code that only talks to a window (the dictionary's page
// builder) can use it without a screen.

#include <cstdint>

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Anything that takes messages. Every window is one; a test may use a bare
// receiver that records what it is sent.
class MessageReceiver {
 public:
  virtual ~MessageReceiver() = default;
  virtual LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

using HWND = MessageReceiver*;

// Synchronous call of the receiver's procedure. A null receiver gives 0.
inline LRESULT SendMessage(HWND to, UINT msg, WPARAM wParam, LPARAM lParam) {
  return to ? to->ReceiveMessage(msg, wParam, lParam) : 0;
}

// Packing of two 16-bit halves into a parameter, and reading them back.
// LOWORD/HIWORD read unsigned halves; the signed readers are for pen
// coordinates, which may lie left of or above a window holding the capture.
constexpr uint16_t LOWORD(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
constexpr uintptr_t MAKELONG(uint32_t low, uint32_t high) {
  return (low & 0xFFFF) | ((high & 0xFFFF) << 16);
}
constexpr WPARAM MAKEWPARAM(uint32_t low, uint32_t high) { return MAKELONG(low, high); }
// The signed wheel turn of WM_MOUSEWHEEL's wParam.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<int16_t>(HIWORD(w)); }
// Lines a wheel notch scrolls.
constexpr int kWheelLines = 3;
constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(MAKELONG(static_cast<uint32_t>(low), static_cast<uint32_t>(high)));
}

// Window messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;            // lParam: CREATESTRUCT*; -1 refuses
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;              // lParam: client x | y << 16
constexpr UINT WM_SIZE = 0x0005;              // lParam: client width | height << 16
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;          // wParam: the window that lost it
constexpr UINT WM_KILLFOCUS = 0x0008;         // wParam: the window that gets it
constexpr UINT WM_ENABLE = 0x000A;            // wParam: 1 enabled, 0 disabled
constexpr UINT WM_SETTEXT = 0x000C;           // lParam: const char16_t*, NUL-terminated
constexpr UINT WM_GETTEXT = 0x000D;           // wParam: room in units; lParam: char16_t*
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;              // wParam: exit code
constexpr UINT WM_ERASEBKGND = 0x0014;        // wParam: HDC; nonzero result: erased
constexpr UINT WM_SHOWWINDOW = 0x0018;        // wParam: 1 shown, 0 hidden
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_WININICHANGE = WM_SETTINGCHANGE;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_DRAWITEM = 0x002B;          // wParam: control id; lParam: DRAWITEMSTRUCT*
constexpr UINT WM_MEASUREITEM = 0x002C;       // wParam: control id; lParam: MEASUREITEMSTRUCT*
constexpr UINT WM_SETFONT = 0x0030;           // wParam: HFONT; lParam: redraw
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;  // lParam: WINDOWPOS*
constexpr UINT WM_NOTIFY = 0x004E;            // wParam: control id; lParam: NMHDR*
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;     // wParam: hit code; lParam: screen point
constexpr UINT WM_KEYDOWN = 0x0100;           // wParam: key code; lParam: repeat | flags << 16
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;              // wParam: UTF-16 unit
constexpr UINT WM_COMMAND = 0x0111;           // wParam: id | code << 16; lParam: control
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;           // wParam: code | position << 16
constexpr UINT WM_CTLCOLORBTN = 0x0135;       // wParam: HDC; lParam: control; result: HBRUSH
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;         // lParam: client x | y << 16 (signed halves)
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_MOUSEWHEEL = 0x020A;        // wParam: keys | signed delta << 16; lParam: screen point
constexpr UINT WM_CAPTURECHANGED = 0x0215;    // lParam: the window gaining the capture
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_USER = 1024;

// Pen message wParam: the pen touches the screen.
constexpr WPARAM MK_LBUTTON = 0x0001;

// WM_COMMAND notification codes of buttons.
constexpr UINT BN_CLICKED = 0;

// Button messages.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;          // wParam: BST_ state
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;          // wParam: 1 pressed, 0 released
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
constexpr LRESULT BST_PUSHED = 4;
constexpr LRESULT BST_FOCUS = 8;

// Static control messages (SS_BITMAP pictures).
constexpr UINT STM_SETIMAGE = 0x0172;         // wParam: IMAGE_BITMAP; lParam: HBITMAP
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;

// Scroll request codes (low half of WM_VSCROLL's wParam).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

// Hit codes of WM_NCLBUTTONDOWN.
constexpr WPARAM HTCLIENT = 1;
constexpr WPARAM HTBORDER = 18;
constexpr WPARAM HTVSCROLL = 7;

// Dialog and message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// The header every WM_NOTIFY record starts with.
struct NMHDR {
  HWND hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  UINT code = 0;  // notification codes are negative numbers stored unsigned
};
