#pragma once
// A drop-down menu: one popup of a menu, opened above a command bar's
// drop-down button.
//
// The popup is a top-level window that holds the pen capture while it is
// open. A pen lifted over an item chooses it (so a pen put down on the
// drop-down button and dragged onto an item chooses that item); a pen put
// down outside the popup closes it without a choice. Separators and greyed
// items cannot be chosen. When the popup closes, its owner receives
// kMenuClosedMessage with wParam = the command chosen (0 for none) and
// lParam = the screen point of the pen-down that closed it (x | y << 16),
// or -1 when no pen-down did. Only one popup is open at a time.
//
// While open the popup has the focus (it goes back where it was when the
// popup closes): Up and Down move the highlight over the items that can be
// chosen, RETURN chooses the highlighted one, ESCAPE closes without a
// choice.

#include "platform/device/menu_resource.h"
#include "platform/gfx/geometry.h"
#include "platform/win/window.h"

constexpr UINT kMenuClosedMessage = WM_USER + 0x700;

// Height of an item row and of a separator row.
constexpr int kMenuItemHeight = 20;
constexpr int kMenuSeparatorHeight = 7;

// Opens popup so that its bottom-left corner sits on anchor's top-left
// corner (screen coordinates), kept on the screen. Closes an open popup
// first. Null when the popup has no items or the window cannot be made.
HWND OpenPopupMenu(const PopupTemplate& popup, const RECT& anchor, HWND owner);
// Closes the open popup (its owner hears of it with no choice).
void ClosePopupMenu();
// The open popup, or null.
HWND OpenPopupMenuWindow();
// The screen rectangle of item i of the open popup; empty when there is none.
RECT PopupMenuItemRect(int item);

LRESULT MenuPopupProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
