#pragma once
// A tooltip: a small top-level box with one line of text, shown above a
// point while the pen rests on a tool button. It takes no input.

#include <string_view>

#include "platform/gfx/geometry.h"
#include "platform/win/window.h"

inline constexpr char16_t kToolTipClass[] = u"ToolTip";

// Shows text in a box whose bottom edge is just above anchor (screen
// coordinates), its left edge at anchor's left, kept on the screen. Replaces
// a tooltip already showing. Null for an empty text.
HWND ShowToolTip(std::u16string_view text, const RECT& anchor);
void HideToolTip();
// The tooltip showing, or null.
HWND ToolTipWindow();

LRESULT ToolTipProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
