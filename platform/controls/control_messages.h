#pragma once
// Message numbers, notification codes and style bits of the edit control,
// the combo box, the tab control and dialogs. Notifications travel in
// WM_COMMAND's high 16 bits (edit, combo box) or in a WM_NOTIFY record's
// code (tab control).

#include <cstdint>

#include "platform/win/message.h"

// Edit styles.
constexpr uint32_t ES_LEFT = 0x0000;
constexpr uint32_t ES_CENTER = 0x0001;
constexpr uint32_t ES_RIGHT = 0x0002;
constexpr uint32_t ES_MULTILINE = 0x0004;
constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
constexpr uint32_t ES_NOHIDESEL = 0x0100;
constexpr uint32_t ES_READONLY = 0x0800;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;      // *wParam, *lParam (DWORD*, optional): start, end;
                                        // result: start | end << 16
constexpr UINT EM_SETSEL = 0x00B1;      // wParam start, lParam end (see edit.h)
constexpr UINT EM_LINESCROLL = 0x00B6;  // lParam: lines to scroll down (multi-line)
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;  // lParam: const char16_t*, NUL-terminated
constexpr UINT EM_LIMITTEXT = 0x00C5;   // wParam: most units the user may enter; 0 = default
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;  // wParam: 1 read-only, 0 editable
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Edit notifications (WM_COMMAND high word).
constexpr UINT EN_SETFOCUS = 0x0100;
constexpr UINT EN_KILLFOCUS = 0x0200;
constexpr UINT EN_CHANGE = 0x0300;
constexpr UINT EN_UPDATE = 0x0400;
constexpr UINT EN_MAXTEXT = 0x0501;

// Combo box styles.
constexpr uint32_t CBS_SIMPLE = 0x0001;
constexpr uint32_t CBS_DROPDOWN = 0x0002;
constexpr uint32_t CBS_DROPDOWNLIST = 0x0003;
constexpr uint32_t CBS_TYPEMASK = 0x0003;
constexpr uint32_t CBS_OWNERDRAWFIXED = 0x0010;
constexpr uint32_t CBS_AUTOHSCROLL = 0x0040;
constexpr uint32_t CBS_SORT = 0x0100;
// A bit the search box carries; the box keeps it and gives it no effect.
constexpr uint32_t CBS_UNUSED_0008 = 0x0008;

// Combo box messages.
constexpr UINT CB_GETEDITSEL = 0x0140;   // as EM_GETSEL, for the edit part
constexpr UINT CB_LIMITTEXT = 0x0141;    // wParam: as EM_LIMITTEXT
constexpr UINT CB_SETEDITSEL = 0x0142;   // lParam: start | end << 16 (signed halves)
constexpr UINT CB_ADDSTRING = 0x0143;    // lParam: const char16_t*; result: index or CB_ERR
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;    // wParam: index; lParam: char16_t* with room
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;  // wParam: index (-1: at the end)
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;    // wParam: index, or -1 for none
constexpr UINT CB_SHOWDROPDOWN = 0x014F;  // wParam: 1 open, 0 close
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr LRESULT CB_ERR = -1;

// Combo box notifications (WM_COMMAND high word).
constexpr UINT CBN_SELCHANGE = 1;   // the user picked an item from the list
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;   // the edit part lost the focus to a window outside
constexpr UINT CBN_EDITCHANGE = 5;  // after CBN_EDITUPDATE, once the new text shows
constexpr UINT CBN_EDITUPDATE = 6;  // the user changed the edit text
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;

// Tab control styles.
constexpr uint32_t TCS_FIXEDWIDTH = 0x0400;
constexpr uint32_t TCS_OWNERDRAWFIXED = 0x2000;

// Tab control messages.
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;   // wParam: index; lParam: RECT*
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;     // 0x130B
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;     // wParam: index (-1: none); result: old
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;       // lParam: TCHITTESTINFO*; result: index
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;    // 0x1328; wParam 0: window -> display
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 62;    // wParam: index; lParam: TCITEM*
constexpr UINT TCM_GETITEM = TCM_FIRST + 60;       // wParam: index; lParam: TCITEM*

// Tab control notifications (WM_NOTIFY code).
constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;      // -551
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;    // -552

// TCITEM.mask bits.
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM {
  UINT mask = 0;
  UINT dwState = 0;
  UINT dwStateMask = 0;
  char16_t* pszText = nullptr;  // TCIF_TEXT: NUL-terminated in, filled on TCM_GETITEM
  int cchTextMax = 0;           // TCM_GETITEM: room at pszText in units
  int iImage = -1;
  LPARAM lParam = 0;            // TCIF_PARAM
};

// TCHITTESTINFO.flags results.
constexpr UINT TCHT_NOWHERE = 0x0001;
constexpr UINT TCHT_ONITEM = 0x0006;

struct TCHITTESTINFO {
  int x = 0;  // client coordinates of the tab control
  int y = 0;
  UINT flags = 0;
};

// Window styles dialogs use beyond the window layer's own.
constexpr uint32_t WS_DLGFRAME = 0x00400000;
constexpr uint32_t WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr uint32_t WS_SYSMENU = 0x00080000;

// Dialog template styles.
constexpr uint32_t DS_SETFONT = 0x0040;
constexpr uint32_t DS_MODALFRAME = 0x0080;
constexpr uint32_t DS_CENTER = 0x0800;

// Static styles of dialog items beyond static_control.h's.
constexpr uint32_t SS_ICON = 0x0003;

// Dialog messages.
constexpr UINT WM_INITDIALOG = 0x0110;  // nonzero result: the first control takes the focus
