#pragma once
// The HTML viewer control, window class "DISPLAYCLASS".
//
// The page is written into it as HTML source: DTM_CLEAR, any number of
// DTM_ADDTEXT (UTF-8) and DTM_ADDTEXTW (UTF-16) pieces, then
// DTM_ENDOFSOURCE. Only the concatenation of the pieces counts: a tag, a
// character reference or a character may be cut between two of them. At the
// end of the source (or at the next paint, if it never comes) the page is
// parsed, laid out at the control's width and shown from its top; a page
// taller than the control gets the window's vertical scroll bar (the control
// adds WS_VSCROLL to its style when it is created). Source beyond
// kMaxSourceBytes is dropped.
//
// Messages (html_messages.h): DTM_SELECTALL selects the whole page;
// DTM_ZOOMLEVEL takes a level 0 ... 4 in lParam (1 normal, 3 large; another
// value is ignored) and lays the page out again from its top;
// DTM_ENABLECLEARTYPE and DTM_ENABLESCRIPTING are accepted and change
// nothing (text is drawn with grey-scale smoothing, and pages run no
// scripts). WM_COPY, and WM_COMMAND ID_DISPLAY_COPY, put the selected text
// on the clipboard as Unicode text (line breaks as CR LF) and leave the
// clipboard alone when nothing is selected.
//
// The pen: a drag selects from where it went down to where it is (the page
// scrolls when the pen leaves the control above or below); a tap clears the
// selection; a second tap at the place of a tap selects the word there, as
// does WM_LBUTTONDBLCLK. The selection is drawn inverted. Up, Down, Page Up
// and Page Down scroll by a line or a page, Home and End to the ends.

#include <cstdint>

#include "platform/html/html_content.h"
#include "platform/html/html_layout.h"
#include "platform/html/html_messages.h"
#include "platform/win/window.h"

// The control's own copy command, sent as WM_COMMAND.
constexpr int ID_DISPLAY_COPY = 5022;
// A pen that moves less than this (in both directions) between down and up
// makes a tap. A double tap (the window layer's WM_LBUTTONDBLCLK, input.h)
// selects the word under the pen.
constexpr int kTapSlop = 3;

// The control's initialisation function: registers "DISPLAYCLASS". instance
// is the program's instance handle, which the control does not need. Returns
// true; calling it again changes nothing.
bool InitHtmlControl(void* instance);

// The class procedure behind "DISPLAYCLASS".
LRESULT HtmlControlProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);

// For tests and the screenshot program: the page of an HTML control as laid
// out now, its selection [start, end) and its scroll position (page y at the
// client's top). Null, false or 0 for a window that is no HTML control.
const PageContent* HtmlControlContent(HWND hwnd);
const PageLayout* HtmlControlLayout(HWND hwnd);
bool HtmlControlSelection(HWND hwnd, uint32_t* start, uint32_t* end);
// Makes [start, end) of the page's text the selection (cut to the text) and
// repaints what changed. False for a window that is no HTML control.
bool HtmlControlSelect(HWND hwnd, uint32_t start, uint32_t end);
int HtmlControlScroll(HWND hwnd);
