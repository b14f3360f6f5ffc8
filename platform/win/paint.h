#pragma once
// The paint cycle and device contexts of windows.
//
// Every window's update region collects what must be painted again. When
// the queue is empty the loop sends WM_PAINT to each visible window whose
// region is not empty. BeginPaint sends WM_ERASEBKGND first when an erase
// was asked for, hands out a context clipped to the window's visible part
// and the update region, and empties the region.
//
// A window's visible part is its client area cut to its ancestors' client
// areas, less its visible children and the visible siblings above it and
// above each ancestor: nothing a window draws lands on another window.
// Drawing through GetDC stays on the screen until that area is painted again.

#include "platform/gfx/dc.h"
#include "platform/gfx/surface.h"
#include "platform/win/window_defs.h"

// The screen surface (kScreenWidth x kScreenHeight unless changed).
Surface& ScreenSurface();
// Makes the screen width x height pixels; everything is painted again.
void SetScreenSize(int width, int height);

// Adds r (client coordinates; null: the whole client area) to the update
// region; erase asks for WM_ERASEBKGND before the next WM_PAINT. False for a
// dead window.
bool InvalidateRect(HWND hwnd, const RECT* r, bool erase);
// Removes r (null: everything) from the update region.
bool ValidateRect(HWND hwnd, const RECT* r);
// Bounds of the update region; false when it is empty.
bool GetUpdateRect(HWND hwnd, RECT* out);
// Paints the window now if it has anything to paint.
bool UpdateWindow(HWND hwnd);

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// A context for the client area / the whole window (border and scroll bar
// included), clipped to the window's visible part. Release with ReleaseDC.
// Null for a dead window.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
bool ReleaseDC(HWND hwnd, HDC hdc);

// The visible part of the client area / the whole window, screen
// coordinates. Empty for a hidden or dead window.
Region VisibleClientRegion(HWND hwnd);
Region VisibleWindowRegion(HWND hwnd);
