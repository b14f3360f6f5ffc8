#pragma once
// What the pages reach outside themselves: the document (through the main
// frame's active document), the main view's window and the two text fonts
// it owns. The main view registers itself and its fonts at its initial
// update; tests register what they need in their place.

#include <cstdint>

#include "app/document/page_state.h"
#include "platform/gfx/font.h"
#include "platform/win/message.h"

class DocumentEngine;

// Registers the main view's window and its Tahoma fonts of height 14 and 18.
// The view keeps ownership of the fonts; it clears the context (all null)
// before it deletes them.
void SetPageContext(HWND view, HFONT smallFont, HFONT largeFont);

// The main view's window: the registered one, else the main frame's active
// view; null when there is neither.
HWND MainViewWindow();

// The font text of the given size is drawn in: the view's large or small
// font. When the view has registered none, a Tahoma font of that height that
// this module keeps for the life of the process.
HFONT TextFont(TextSize size);
// The HTML control's zoom level (DTM_ZOOMLEVEL) that shows a definition at
// the text size.
constexpr int DefinitionZoom(TextSize size) { return size == TextSize::kLarge ? 3 : 1; }

// The document: one set by SetPageDocument, else the main frame's active
// document when it is the program's; null when there is none.
DocumentEngine* PageDocument();
// The page state of PageDocument(); null when there is no document.
PageState* CurrentPageState();
// Makes doc the document the pages use (null: the frame's again). For tests
// and programs without a frame.
void SetPageDocument(DocumentEngine* doc);

// True when no dialog or message box holds the program (the top-level
// window that holds w is enabled): only then may a page or the view move
// the focus. False for null.
bool ProgramTakesInput(HWND w);

// After a tap on one of page's buttons, which took the focus: gives it to
// the main view, which forwards the keys to the page that shows. Only while
// the focus is inside page and no dialog holds the program.
void ReturnFocusToView(HWND page);
