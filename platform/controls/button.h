#pragma once
// "BUTTON": push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON), check boxes
// (BS_CHECKBOX, BS_AUTOCHECKBOX) and owner-drawn buttons (BS_OWNERDRAW).
//
// A pen-down takes the focus (the loser gets WM_KILLFOCUS first) and the
// capture and shows the button pressed; lifting the pen inside it clicks:
// an automatic check box toggles, then the parent gets WM_COMMAND with
// (id | BN_CLICKED << 16, button). Lifting it outside clicks nothing.
//
// An owner-drawn button asks its parent for its size once (WM_MEASUREITEM
// after creation; the answer is not used: the button keeps its rectangle)
// and has every drawing done by the parent: WM_DRAWITEM with ODA_DRAWENTIRE
// when painted and ODA_SELECT when pressed or released, ODS_SELECTED while
// pressed, ODS_FOCUS with the focus, ODS_DISABLED while disabled, the item
// rectangle being the client rectangle from (0, 0).
//
// Push buttons draw a black frame (two pixels for the default button) on
// white and invert while pressed; text alignment follows BS_LEFT, BS_RIGHT,
// BS_CENTER, BS_TOP, BS_BOTTOM and BS_VCENTER (centred both ways when none
// is given). Check boxes draw a 13-pixel box left of their text.
//
// Messages: BM_GETCHECK, BM_SETCHECK (check boxes only), BM_GETSTATE,
// BM_SETSTATE, BM_CLICK, BM_SETSTYLE. The program's own WM_USER numbers and
// commands are ignored.

#include "platform/controls/controls.h"
#include "platform/win/window.h"

inline constexpr char16_t kButtonClass[] = u"BUTTON";

// Side of a check box's box.
constexpr int kCheckBoxSize = 13;

LRESULT ButtonProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
