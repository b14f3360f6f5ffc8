#pragma once
// The messages the HTML viewer control ("DISPLAYCLASS") takes. All are sent,
// and answered synchronously.

#include "platform/win/message.h"

inline constexpr char16_t kHtmlControlClass[] = u"DISPLAYCLASS";

constexpr UINT DTM_ADDTEXT = WM_USER + 101;          // lParam: NUL-terminated 8-bit HTML source
constexpr UINT DTM_ADDTEXTW = WM_USER + 102;         // lParam: zero-terminated UTF-16 source
constexpr UINT DTM_ENDOFSOURCE = WM_USER + 104;      // the source is complete: lay out, show
constexpr UINT DTM_SELECTALL = WM_USER + 111;        // select the whole page
constexpr UINT DTM_CLEAR = WM_USER + 113;            // discard the current page
constexpr UINT DTM_ENABLECLEARTYPE = WM_USER + 114;  // wParam 0: ClearType off
constexpr UINT DTM_ENABLESCRIPTING = WM_USER + 115;  // wParam 0: scripting off
constexpr UINT DTM_ZOOMLEVEL = WM_USER + 116;        // lParam: text zoom level
