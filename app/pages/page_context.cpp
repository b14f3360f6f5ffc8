/*
 * Keeps the view, fonts and document the pages share as plain process-wide pointers. Lookups
 * prefer a registered value and otherwise ask the main frame or, for fonts, make their own.
 */
#include "app/pages/page_context.h"

#include "app/document/document.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/win_app.h"
#include "platform/win/input.h"
#include "platform/win/window.h"

namespace {

HWND view_ = nullptr;
HFONT small_ = nullptr;
HFONT large_ = nullptr;
DocumentEngine* document_ = nullptr;

}  // namespace

void SetPageContext(HWND view, HFONT smallFont, HFONT largeFont) {
  view_ = view;
  small_ = smallFont;
  large_ = largeFont;
}

HWND MainViewWindow() {
  if (view_) return view_;
  CFrameWnd* frame = GetMainFrame();
  return frame ? frame->GetActiveView() : nullptr;
}

HFONT TextFont(TextSize size) {
  const bool large = size == TextSize::kLarge;
  if (large && large_) return large_;
  // Each size falls back by itself, so registering one font does not require the other.
  if (!large && small_) return small_;
  // Without a view's fonts: made once, kept for the process.
  static HFONT ownSmall = CreateFont(u"Tahoma", 14);
  // Both fonts are made on the first call that gets here, whichever size it asks for.
  static HFONT ownLarge = CreateFont(u"Tahoma", 18);
  return large ? ownLarge : ownSmall;
}

DocumentEngine* PageDocument() {
  if (document_) return document_;
  CFrameWnd* frame = GetMainFrame();
  if (!frame) return nullptr;
  // The cast also gives null for an active document of another class.
  return dynamic_cast<DocumentEngine*>(frame->GetActiveDocument());
}

PageState* CurrentPageState() {
  DocumentEngine* doc = PageDocument();
  return doc ? &doc->pages : nullptr;
}

void SetPageDocument(DocumentEngine* doc) { document_ = doc; }

bool ProgramTakesInput(HWND w) {
  if (!w) return false;
  // A modal dialog disables the top-level window, not the page inside it, so the outermost parent
  // is the one to ask.
  HWND top = w;
  while (GetParent(top)) top = GetParent(top);
  return IsWindowEnabled(top);
}

void ReturnFocusToView(HWND page) {
  HWND view = MainViewWindow();
  HWND focus = GetFocus();
  if (!view || !focus || !IsChild(page, focus)) return;
  if (ProgramTakesInput(view)) SetFocus(view);
}
