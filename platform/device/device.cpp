/*
 * Makes, finds and destroys the navigation bar and the input panel, and works out which program
 * window is in front. The two handles are kept at file level and read through IsWindow, so a
 * window destroyed elsewhere counts as missing and the next InstallDeviceChrome makes it again.
 * GetForegroundWindow starts its walk from one of these windows, so it finds a program's window
 * only while the chrome is there.
 */
#include "platform/device/device.h"

#include "platform/controls/message_box.h"
#include "platform/device/command_bar.h"
#include "platform/device/input_panel.h"
#include "platform/device/navigation_bar.h"
#include "platform/device/popup_menu.h"
#include "platform/device/tool_tip.h"
#include "platform/gfx/surface.h"
#include "platform/win/paint.h"
#include "platform/win/window.h"

namespace {

HWND navigationBar = nullptr;
HWND inputPanel = nullptr;

bool IsChrome(HWND hwnd) {
  Window* w = AsWindow(hwnd);
  // A handle with no Window behind it counts as chrome, which makes GetForegroundWindow pass over
  // it.
  if (!w) return true;
  const std::u16string& name = w->ClassName();
  return name == kNavigationBarClass || name == kInputPanelClass || name == kMenuPopupClass ||
         name == kToolTipClass || name == kMessageBoxClass;
}

}  // namespace

bool RegisterDeviceClasses() {
  RegisterWindowClass(kNavigationBarClass, NavigationBarProc);
  RegisterWindowClass(kInputPanelClass, InputPanelProc);
  RegisterWindowClass(kMenuPopupClass, MenuPopupProc);
  RegisterWindowClass(kToolTipClass, ToolTipProc);
  RegisterWindowClass(kCommandBarClass, DefWindowProc);
  return true;
}

bool InstallDeviceChrome() {
  RegisterDeviceClasses();
  if (!IsWindow(navigationBar)) {
    navigationBar = CreateWindow(kNavigationBarClass, u"", WS_POPUP | WS_VISIBLE, 0, 0,
                                 kScreenWidth, kNavigationBarHeight, nullptr, 0);
  }
  if (!IsWindow(inputPanel)) {
    // Without WS_VISIBLE the panel starts lowered. Its top is 320 - 26 - 80 = 214, the same as
    // SipRect works out.
    inputPanel = CreateWindow(kInputPanelClass, u"", WS_POPUP, 0,
                              kScreenHeight - kCommandBarHeight - kInputPanelHeight, kScreenWidth,
                              kInputPanelHeight, nullptr, 0);
  }
  return navigationBar && inputPanel;
}

void RemoveDeviceChrome() {
  if (IsWindow(inputPanel)) DestroyWindow(inputPanel);
  if (IsWindow(navigationBar)) DestroyWindow(navigationBar);
  inputPanel = nullptr;
  navigationBar = nullptr;
}

HWND NavigationBarWindow() { return IsWindow(navigationBar) ? navigationBar : nullptr; }
HWND InputPanelWindow() { return IsWindow(inputPanel) ? inputPanel : nullptr; }

RECT WorkArea() { return RECT{0, kNavigationBarHeight, kScreenWidth, kScreenHeight}; }

HWND GetForegroundWindow() {
  // Either chrome window will do, as GW_HWNDFIRST goes to the top of its siblings whichever one it
  // starts from.
  HWND anchor = NavigationBarWindow() ? NavigationBarWindow() : InputPanelWindow();
  if (!anchor) return nullptr;
  for (HWND w = GetWindow(anchor, GW_HWNDFIRST); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (!IsChrome(w) && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

void RefreshNavigationBar() {
  if (HWND bar = NavigationBarWindow()) InvalidateRect(bar, nullptr, false);
}
