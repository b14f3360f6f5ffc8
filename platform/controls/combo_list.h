#pragma once
// "ComboLBox": the drop-down list of a combo box (combo_box.h). A popup
// window below the box (above it when the screen has no room below) that
// shows the box's items, one row each, with a scroll bar when they do not
// all fit. While open it holds the pen: tapping a row picks it, a drag
// shows the row under the pen (the hot row), a tap anywhere else closes the
// list. It never takes the focus; the box's edit part sends it its keys.
//
// The list keeps only its view (top row, hot row, tracking); the items and
// the selection are the box's, read through combo_box.h.

#include <cstdint>

#include "platform/win/window.h"

inline constexpr char16_t kComboListClass[] = u"ComboLBox";

// Makes a hidden list for combo at rect (screen coordinates) with row hot
// (-1: none) hot. Null when the window cannot be made.
Window* CreateComboList(Window* combo, const RECT& rect, int hot);
// Shows a list made by CreateComboList, its hot row in view, and gives it
// the pen. The box records the list first: showing it may close it again.
void ShowComboList(Window* list);

// The box's items changed: the scroll bar follows and the rows are drawn
// again; with cleared, the hot row goes and the list shows its first row.
void ComboListItemsChanged(Window* list, bool cleared);

// A key from the box's edit part: UP and DOWN move the hot row, RETURN
// picks it (or closes the list when none is hot), ESCAPE closes. True when
// the key was used.
bool ComboListKey(Window* list, uint32_t key);

LRESULT ComboListProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
