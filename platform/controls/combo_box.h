#pragma once
// "COMBOBOX": an editable drop-down box. An edit part (an "EDIT" child,
// kComboEditId) holds the text; a button at the right opens a list of
// strings below the box (above it when the screen has no room below).
//
// Geometry: the height given at creation (or to a later move) is the height
// with the list down; the box itself keeps the height of one line of its
// font plus its frame (ComboBoxHeight). The list shows as many items as
// that dropped height leaves room for, but at least kMinListRows of them (or
// all, when it holds fewer), with a scroll bar when they do not all fit.
//
// Input: a pen-down on the button opens or closes the list; while it is
// open it holds the pen: tapping an item picks it, a drag shows the item
// under the pen, and a tap anywhere else closes the list and does nothing
// more. With the focus in the edit part, F4 opens or closes the list, UP
// and DOWN move through an open list and RETURN picks, ESCAPE closes.
// The list never takes the focus.
//
// Notifications (WM_COMMAND to the parent, id | code << 16, lParam the box):
//  - CBN_EDITUPDATE (6), then CBN_EDITCHANGE (5): the user changed the edit
//    text (each character typed, BACK, DELETE, cut, paste). Text set from
//    code (WM_SETTEXT, CB_SETCURSEL, CB_RESETCONTENT) raises neither.
//  - CBN_SELCHANGE (1): the user picked an item. By then the list is closed,
//    CB_GETCURSEL gives the item and the edit part holds its text.
//  - CBN_SETFOCUS (3) / CBN_KILLFOCUS (4): the focus came into the box / went
//    to a window outside it.
//  - CBN_DROPDOWN (7) before the list opens, CBN_CLOSEUP (8) after it closes.
//
// Messages: CB_ADDSTRING (sorted with CBS_SORT, else appended),
// CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT (the edit text stays),
// CB_GETCOUNT, CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_SETCURSEL (the edit part
// shows the item, wholly selected; -1 or a bad index clears both),
// CB_GETCURSEL, CB_GETEDITSEL, CB_SETEDITSEL (lParam start | end << 16 as
// EM_SETSEL: 0, -1 selects all, start -1 removes the selection), CB_LIMITTEXT,
// CB_SHOWDROPDOWN, CB_GETDROPPEDSTATE; WM_SETTEXT (the whole text selected
// afterwards, as when an item is picked), WM_GETTEXT, WM_GETTEXTLENGTH;
// WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR act on the edit part. WS_VSCROLL and
// CBS_AUTOHSCROLL are the box's normal behaviour; other style bits
// (CBS_UNUSED_0008 among them) are kept and have no effect.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/control_messages.h"
#include "platform/controls/controls.h"
#include "platform/win/window.h"

inline constexpr char16_t kComboBoxClass[] = u"COMBOBOX";

// Id of the edit part, a child of the box.
constexpr int kComboEditId = 1001;
// Width of the drop-down button.
constexpr int kComboButtonWidth = 13;
// Rows an open list shows at least (when it holds that many), however small
// the dropped height: a list of one row beside a scroll bar cannot be used.
constexpr int kMinListRows = 4;

// The box's height for a font (null: the default GUI font).
int ComboBoxHeight(HFONT font);

LRESULT ComboBoxProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);

// For the edit part: a key its box acts on (F4, UP, DOWN, RETURN, ESCAPE).
// True when combo is a combo box and used the key.
bool ComboBoxEditKey(HWND combo, uint32_t key);

// What the drop-down list (combo_list.h) reads of its box and tells it.
// REQUIRES: combo is a combo box.
const std::vector<std::u16string>& ComboBoxItems(Window* combo);
// The font the box and its list draw with, and the height of a list row.
HFONT ComboBoxFont(Window* combo);
int ComboBoxItemHeight(Window* combo);
// The box's open list, or null.
Window* ComboBoxList(Window* combo);
// Closes the open list, if any (CBN_CLOSEUP follows).
void ComboBoxCloseList(Window* combo);
// Closes the list and selects row as the user's pick (CBN_SELCHANGE).
void ComboBoxPick(Window* combo, int row);
