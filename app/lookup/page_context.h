#pragma once
// What the pages need of the main view without knowing it: its window (the
// root of the pages' broadcasts) and the two text fonts it owns. The view
// sets them once at its initial update, before it makes the pages; they
// stay valid as long as the view.

#include <cstdint>

#include "platform/gfx/font.h"
#include "platform/win/message.h"

// What the Lookup page shows: 1 its headword list, 2 a definition. Kept by
// the page, also written by the tab strip and read by the main view.
inline int32_t lookupView = 1;

namespace page_context_detail {
inline HWND view = nullptr;
inline HFONT smallFont = nullptr;
inline HFONT largeFont = nullptr;
}  // namespace page_context_detail

// The main view's window, or null before the view has set it.
inline HWND MainViewWindow() { return page_context_detail::view; }

// The large font while textSize is 18, the small font otherwise.
inline HFONT TextFont(int textSize) {
  return textSize == 18 ? page_context_detail::largeFont : page_context_detail::smallFont;
}

// Called by the main view (null, null, null when it goes).
inline void SetPageContext(HWND view, HFONT smallFont, HFONT largeFont) {
  page_context_detail::view = view;
  page_context_detail::smallFont = smallFont;
  page_context_detail::largeFont = largeFont;
}
