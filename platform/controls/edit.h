#pragma once
// "EDIT": a field of text with a caret and a selection.
//
// Single-line (the default): one line, scrolled sideways so the caret stays
// in sight; line breaks in a text set from code draw as nothing.
// Multi-line (ES_MULTILINE): lines end at CR LF, CR or LF and wrap at the
// last space that fits (a word wider than the field breaks between
// characters); tabs stop every eight average character widths. The field
// scrolls vertically, with the window scroll bar showing whenever the lines
// do not fit (the control adds WS_VSCROLL itself).
//
// Input: a pen-down takes the focus and puts the caret at the point, a drag
// selects (shift with the pen or the keys extends the selection); LEFT,
// RIGHT, HOME, END move the caret (UP, DOWN, HOME, END scroll a read-only
// multi-line field); characters replace the selection; BACK and DELETE
// remove the selection or one character. A read-only field (ES_READONLY)
// takes no input that would change it; it still selects and copies.
//
// Clipboard: WM_COPY puts the selection on the clipboard as Unicode text,
// WM_CUT does that and then removes it, WM_PASTE replaces the selection by
// the clipboard's text (a single-line field takes it up to its first line
// break), WM_CLEAR removes the selection. When the clipboard cannot be
// opened or emptied nothing changes.
//
// Limit: the user can enter at most the text limit (EM_LIMITTEXT, default
// kDefaultTextLimit) units; what does not fit is refused and the parent gets
// EN_MAXTEXT. WM_SETTEXT is not limited.
//
// Notifications (WM_COMMAND to the parent, id | code << 16, lParam the
// field): EN_UPDATE and then EN_CHANGE after every change the user makes
// (typing, BACK, DELETE, WM_CUT, WM_PASTE, WM_CLEAR); WM_SETTEXT and
// EM_REPLACESEL change the text from code and raise neither. EN_SETFOCUS,
// EN_KILLFOCUS as the focus comes and goes.
//
// Selection messages: EM_GETSEL gives start | end << 16 (start <= end);
// EM_SETSEL (start, end) selects from start to end with the caret at end,
// end -1 meaning the end of the text, and start -1 removing the selection
// and leaving the caret where it is. WM_SETTEXT leaves the caret at 0.
// The selection shows (white on dark blue) while the field has the focus,
// or always with ES_NOHIDESEL; the caret shows in an editable field with
// the focus and nothing selected.

#include "platform/controls/control_messages.h"
#include "platform/controls/controls.h"
#include "platform/win/window.h"

inline constexpr char16_t kEditClass[] = u"EDIT";

// The most units the user can enter when no limit has been set.
constexpr int kDefaultTextLimit = 30000;
// Room between the client area's edges and the text.
constexpr int kEditMarginX = 2;
constexpr int kEditMarginY = 1;

LRESULT EditProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
