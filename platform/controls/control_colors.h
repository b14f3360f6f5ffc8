#pragma once
// The colours every built-in control draws with.

#include "platform/gfx/color.h"

constexpr COLORREF kControlGround = RGB(255, 255, 255);     // fields, lists, faces, dialogs
constexpr COLORREF kControlInk = RGB(0, 0, 0);              // text, frames
constexpr COLORREF kControlGreyInk = RGB(128, 128, 128);    // the text of a disabled control
constexpr COLORREF kControlHighlight = RGB(8, 36, 107);     // a selection, a caption bar
constexpr COLORREF kControlHighlightInk = RGB(255, 255, 255);
constexpr COLORREF kControlButtonFace = RGB(192, 192, 192); // drop-down buttons, tabs, pressed boxes
