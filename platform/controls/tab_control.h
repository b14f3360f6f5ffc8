#pragma once
// "SysTabControl32": a row of tabs along the top edge of the control above
// its display area, one of them selected.
//
// Each tab is as wide as its text in the control's font (the default GUI
// font when none is set) plus kTabPadding on either side, or with
// TCS_FIXEDWIDTH as wide as the widest; all are kTabHeight high. The first
// tab begins kFirstTabLeft pixels from the left edge and the others follow
// without gaps. TCM_ADJUSTRECT with wParam 0 turns a window rectangle into
// the display area below the row (kTabRowHeight less at the top, the same
// on the other three sides); with wParam 1 the other way round.
//
// A pen-down on a tab other than the selected one selects it and then tells
// the parent through the send-notify operation: WM_NOTIFY with the control's
// id and an NMHDR holding the control, the id and TCN_SELCHANGE (-551). The
// tab control never takes the focus. Selecting from code (TCM_SETCURSEL)
// tells nobody.
//
// Painting is plain: white ground, the tabs framed in black, the selected
// one white and open toward the display area, the others grey.
// TCS_OWNERDRAWFIXED is accepted and draws the same way (a window that wants
// its own look paints the whole control itself).
//
// Messages: TCM_INSERTITEM (TCIF_TEXT, TCIF_PARAM; result the index or -1;
// the first tab inserted becomes the selection), TCM_GETITEM,
// TCM_DELETEALLITEMS, TCM_GETITEMCOUNT, TCM_GETCURSEL, TCM_SETCURSEL
// (result the old selection; -1 selects none; a bad index changes nothing
// and gives -1), TCM_GETITEMRECT (client coordinates), TCM_HITTEST,
// TCM_ADJUSTRECT.

#include "platform/controls/control_messages.h"
#include "platform/controls/controls.h"
#include "platform/win/window.h"

inline constexpr char16_t kTabControlClass[] = u"SysTabControl32";

constexpr int kTabHeight = 20;
constexpr int kTabPadding = 7;
constexpr int kFirstTabLeft = 3;
// From the control's top to its display area: the row and a 2-pixel band.
constexpr int kTabRowHeight = kTabHeight + 2;

LRESULT TabControlProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
