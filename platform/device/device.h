#pragma once
// The handheld's screen and its chrome.
//
// The 240 x 320 screen holds, from the top: the navigation bar
// (kNavigationBarHeight) with the foreground window's title and the time;
// the program's frame, whose last kCommandBarHeight pixels are its command
// bar; and, while it is up, the input panel (kInputPanelHeight), which lies
// on top of the frame just above the command bar.
//
// InstallDeviceChrome makes the navigation bar and the (lowered) input
// panel: top-level windows that programs never own. The frame of a program
// is placed on the work area (WorkArea), below the navigation bar.

#include "platform/gfx/geometry.h"
#include "platform/win/message.h"

constexpr int kNavigationBarHeight = 26;
constexpr int kCommandBarHeight = 26;
constexpr int kInputPanelHeight = 80;

// Class names of the chrome's windows.
inline constexpr char16_t kNavigationBarClass[] = u"NavigationBar";
inline constexpr char16_t kInputPanelClass[] = u"InputPanel";
inline constexpr char16_t kCommandBarClass[] = u"CommandBar";
inline constexpr char16_t kMenuPopupClass[] = u"MenuPopup";

// Registers the chrome's window classes (the command bar's among them); done
// by everything that makes a chrome window. Returns true.
bool RegisterDeviceClasses();
// Makes the navigation bar and the input panel (lowered) unless they exist.
// Returns false when a window could not be made.
bool InstallDeviceChrome();
// Destroys them (for tests); the panel is down afterwards.
void RemoveDeviceChrome();
HWND NavigationBarWindow();
HWND InputPanelWindow();

// The screen below the navigation bar: where a program's frame goes.
RECT WorkArea();
// The topmost visible top-level window that is no part of the chrome (menus
// and message boxes aside), or null: the window whose title the navigation
// bar shows and that hears of input panel changes.
HWND GetForegroundWindow();
// Paints the navigation bar again (after the foreground window's title or
// the clock changed).
void RefreshNavigationBar();
