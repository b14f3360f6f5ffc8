#pragma once
// "STATIC": a text (SS_LEFT, SS_CENTER, SS_RIGHT, broken at word boundaries),
// a picture (SS_BITMAP, or SS_ICON for an icon, the image set with
// STM_SETIMAGE IMAGE_BITMAP and drawn at the top-left corner), or a plain child window that pages use as their container.
//
// A static that has never had a text and is no picture is a container: it
// paints nothing of its own, so what shows is what its handlers paint. Text
// and pictures are drawn on white (or on the brush the parent returns for
// WM_CTLCOLORSTATIC) in black (grey while disabled), in the window's font or
// the system's default GUI font. Statics receive pen input like any window;
// messages they do not know (the program's own WM_USER numbers, commands)
// are ignored.

#include "platform/controls/control_messages.h"
#include "platform/controls/controls.h"
#include "platform/win/window.h"

inline constexpr char16_t kStaticClass[] = u"STATIC";

constexpr uint32_t SS_NOPREFIX = 0x80;

LRESULT StaticProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
