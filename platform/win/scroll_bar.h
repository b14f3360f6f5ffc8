#pragma once
// The window scroll bar of a WS_VSCROLL window: a strip kScrollBarWidth
// pixels wide right of the client area with an arrow at each end and a thumb
// between them. The bar shows while the range holds more than a page; with
// SIF_DISABLENOSCROLL it stays, greyed and without a thumb, when it does not.
//
// A tap on an arrow sends WM_VSCROLL SB_LINEUP / SB_LINEDOWN, on the track
// SB_PAGEUP / SB_PAGEDOWN, each followed by SB_ENDSCROLL when the pen lifts;
// dragging the thumb sends SB_THUMBTRACK with every move, then
// SB_THUMBPOSITION and SB_ENDSCROLL. HOME and END keys sent to the window
// give SB_TOP and SB_BOTTOM. The bar never moves its position itself: the
// window sets it.

#include "platform/win/window_defs.h"

// Writes the parts of the scroll information that info->fMask names. The
// page is cut to the range's size and the position to min ... max - page + 1
// (min ... max with no page); an empty range (max < min) is allowed and
// leaves nothing to scroll. Returns the new position; 0 for a window without
// WS_VSCROLL, another bar than SB_VERT or a record of the wrong size.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, bool redraw);
// Reads the parts info->fMask names. False for a window without WS_VSCROLL,
// another bar than SB_VERT, a null record or one of the wrong size.
bool GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
int SetScrollPos(HWND hwnd, int bar, int pos, bool redraw);
int GetScrollPos(HWND hwnd, int bar);
bool SetScrollRange(HWND hwnd, int bar, int min, int max, bool redraw);

// Whether the bar of a WS_VSCROLL window takes room (shown, possibly greyed)
// and whether it is greyed.
bool ScrollBarShown(HWND hwnd);
bool ScrollBarDisabled(HWND hwnd);
