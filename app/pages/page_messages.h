#pragma once
// The messages by which the pages, the main view and the frame ask one
// another to act, and the command numbers the pages take. Entry indexes that
// travel by address point at an integer member of the sender, one per sender;
// the receiver is the sender's parent, which owns it, so that a posted
// message still finds it.

#include "platform/win/message.h"

// wParam 0; lParam: const int32_t* entry. Show the entry's definition on the
// Lookup page and record it in the history.
constexpr UINT UM_SHOWENTRY = WM_USER + 1;
// wParam 0, or 1 after a Jump without an exact match; lParam 0. The Lookup
// page shows its list or its definition, as the screen mode says.
constexpr UINT UM_SYNCLOOKUP = WM_USER + 2;
// wParam: entry index, or 0; lParam: 0 Back, 1 show the entry in wParam.
// Always sent to every descendant of the main view.
constexpr UINT UM_NAVIGATE = WM_USER + 3;
// wParam 0; lParam: the new text size, 14 or 18 (TextSize).
constexpr UINT UM_TEXTSIZE = WM_USER + 4;
// wParam 0, lParam 0: the MyWord list changed; to the view's direct children.
constexpr UINT UM_WORDLISTCHANGED = WM_USER + 5;
// wParam: the command the study card handled; lParam: its definitionHidden.
constexpr UINT UM_CARDCOMMAND = WM_USER + 6;
// Sent by nobody; the Lookup page accepts and ignores it.
constexpr UINT UM_RESERVED7 = WM_USER + 7;
// wParam 0, lParam 0: the Lookup page re-checks its My Word box.
constexpr UINT UM_SYNCMYWORD = WM_USER + 8;
// wParam 0 (any other value: ignored); lParam: width | height << 16.
constexpr UINT UM_LAYOUT = WM_USER + 9;

// Commands the view forwards to the pages (WM_COMMAND, code 0, lParam 0).
constexpr UINT ID_PRONUNCIATION_KEY = 32775;
constexpr UINT ID_ABBREVIATIONS = 32776;
constexpr UINT ID_TIPS = 32777;
constexpr UINT ID_JUMP = 32778;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_APP_ABOUT = 57664;

// Control ids of the main view's children.
constexpr int kTabStripId = 4097;
constexpr int kLookupPageId = 4098;
constexpr int kStudyPageId = 4099;
constexpr int kMyWordPageId = 4100;
