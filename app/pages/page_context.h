#pragma once
// What the pages reach outside themselves: the document (through the main
// frame's active document), the main view's window and the two text fonts
// it owns. The main view registers itself and its fonts at its initial
// update; tests register what they need in their place.

#include <cstdint>

#include "platform/gfx/font.h"
#include "platform/win/message.h"

class DocumentEngine;

// 1 while the Lookup page shows its headword list, 2 while it shows a
// definition. Written by the Lookup page and the tab strip, read by the main
// view.
extern int32_t lookupView;

// Registers the main view's window and its Tahoma fonts of height 14 and 18.
// The view keeps ownership of the fonts; it clears the context (all null)
// before it deletes them.
void SetPageContext(HWND view, HFONT smallFont, HFONT largeFont);

// The main view's window: the registered one, else the main frame's active
// view; null when there is neither.
HWND MainViewWindow();

// The font the text of size textSize is drawn in: the large font for 18,
// the small one otherwise. When the view has registered none, a Tahoma font
// of that height that this module keeps for the life of the process.
HFONT TextFont(int32_t textSize);

// The document: one set by SetPageDocument, else the main frame's active
// document when it is the program's; null when there is none.
DocumentEngine* PageDocument();
// Makes doc the document the pages use (null: the frame's again). For tests
// and programs without a frame.
void SetPageDocument(DocumentEngine* doc);
