#pragma once
// The navigation bar along the top of the screen: the foreground window's
// title at the left and the time (hours and minutes of the system clock, UTC)
// at the right, white on the system's dark blue. It takes no input. A timer
// wakes it as each minute turns, and it draws the time again; so does a
// change of the system clock (clock.h).

#include "platform/win/window.h"

// Colour of the bar's ground.
constexpr COLORREF kNavigationBarColor = RGB(8, 36, 107);

LRESULT NavigationBarProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
