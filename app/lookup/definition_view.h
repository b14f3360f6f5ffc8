#pragma once
// The Lookup page's definition: the HTML control ("DISPLAYCLASS") itself,
// with the two commands that act on its selection. Copy puts the selection
// on the clipboard; Jump takes it back from the clipboard, trims it and
// looks it up, then either posts UM_SHOWENTRY to the parent (a headword
// equal to it) or makes the screen mode kList and sends UM_SYNCLOOKUP (1, 0) to every
// descendant of the main view (the list near where it would stand).
//
// A double tap selects the word under the pen, as in every text view; on a
// bold word of the body text (a cross-reference, "See also <b>...</b>") it
// selects the whole bold run and runs Jump on it at once.
//
// The view also keeps the HTML source it was sent since its last
// DTM_CLEAR, for the program's state report.

#include <string>
#include <string_view>

#include "platform/win/window.h"

class DocumentEngine;

// Characters Jump removes from the start, and from the end, of the text it
// took: the start keeps line breaks, the end keeps "." and "!".
inline constexpr char16_t kJumpLeadingTrim[] = u"/\\.:;><)(,][|}{=+_*!~ \t";
inline constexpr char16_t kJumpTrailingTrim[] = u"/\\:;><)(,][|}{=+_*~ \t\r\n";

// text without the leading and trailing characters Jump trims.
std::u16string TrimJumpText(std::u16string_view text);

struct PageContent;
// The bold run of body text (not a heading) around [start, end) of content,
// within one line: true and the run in *runStart, *runEnd when the
// character at start is such bold text.
bool BoldRunAt(const PageContent& content, uint32_t start, uint32_t* runStart, uint32_t* runEnd);

class DefinitionView : public Window {
 public:
  DefinitionView() = default;
  ~DefinitionView() override;

  // Creates the HTML control window with style, place, parent and id; the
  // document supplies the search and receives jumpText. False when the
  // window cannot be made ("DISPLAYCLASS" not registered).
  bool CreateView(uint32_t style, const RECT& rect, HWND parent, int id, DocumentEngine* document);

  // The UTF-8 HTML source received since the last DTM_CLEAR (UTF-16 pieces
  // are converted).
  const std::string& Source() const { return source_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  // Copies the selection: command 5022 to a child window, else WM_COPY.
  void CopySelection();
  void Jump();
  // After the control selected the word of a double tap.
  void OnDoubleTap();

  DocumentEngine* document_ = nullptr;
  // What the last Jump found; the exact one's UM_SHOWENTRY points here.
  int32_t jumpIndex_ = -1;
  std::string source_;
};
