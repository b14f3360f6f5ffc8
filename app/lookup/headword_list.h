#pragma once
// The Lookup page's list of every headword in dictionary order, one per
// row, as many whole rows as fit. It holds no selection: the page sets its
// top row, the scroll bar moves it, and a tap posts UM_SHOWENTRY with the
// tapped headword's index to the parent.
//
// Rows are striped by the parity of the headword's index (even light green,
// odd white), so a headword keeps its colour however the list scrolls.
// Decimal numeric character references ("&#233;") in a headword are painted
// as their characters; the pen-down highlight shows the text as stored.
//
// One row may be marked: the row the keys move through and Enter opens
// (kMarkColor frame round its band). A tap marks the tapped row; Up and Down
// move the mark a row, Page Up and Page Down a page, the list scrolling to
// keep it in view; with no row marked they start on the origin, the row the
// page's search text finds. RETURN posts UM_SHOWENTRY for the marked row as
// a tap does.
//
// The font is the main view's text font for the document's text size
// (TextFont, page_context.h); the row height is its character height plus
// its external leading, measured in one place (RowHeight) for painting,
// scrolling and the pen alike.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/win/window.h"

class Dictionary;
class DocumentEngine;

inline constexpr COLORREF kOddRowColor = RGB(255, 255, 255);
inline constexpr COLORREF kStripeXor = 0x640064;
inline constexpr COLORREF kEvenRowColor = kOddRowColor ^ kStripeXor;  // RGB(155, 255, 155)
inline constexpr COLORREF kPressedRowColor = RGB(0, 0, 127);
// The frame round the marked row's band.
inline constexpr COLORREF kMarkColor = RGB(0, 0, 127);
constexpr int kMarkFrameWidth = 2;
// Room for boundaries between plain pieces and references: the start and
// two per reference. A headword with more references than fit keeps the
// rest of its text as one plain piece.
constexpr int kReferenceBoundaries = 30;

// One piece of a headword as the list draws it.
struct HeadwordPiece {
  std::u16string text;  // a reference piece holds its one character
  bool reference = false;
};

// Cuts text at its numeric character references and decodes each. A text
// without references, or with a "&#" that no ";" closes, is one plain piece.
// A leading empty plain piece is dropped; at most kReferenceBoundaries / 2 - 1
// references are decoded, the rest stays in the last plain piece.
std::vector<HeadwordPiece> SplitHeadword(std::u16string_view text);

class HeadwordList : public Window {
 public:
  HeadwordList() = default;
  ~HeadwordList() override;

  // Creates the "STATIC" window with style, place, parent and id, showing
  // dictionary (not owned) with the font of document's textSize. Both must
  // outlive the window. Sets the scroll bar to the whole count, a page of
  // rows, position 0. False when the window cannot be made.
  bool CreateList(uint32_t style, const RECT& rect, HWND parent, int id, Dictionary* dictionary,
                  DocumentEngine* document);

  // Clamps i to 0 ... HighestTop() and makes it the top. Neither repaints nor
  // moves the scroll bar.
  void SetTop(int32_t i);
  int32_t Top() const { return top_; }
  int32_t Count() const { return count_; }
  // Whole rows that fit the client area with the current font.
  int Rows() const;
  // The current font's character height plus its external leading, at least 1.
  int RowHeight() const;
  // count - rows, not below 0.
  int32_t HighestTop() const;
  // Writes range 0 ... count - 1, a page of rows, position and track
  // position top.
  void UpdateScrollBar(bool redraw);

  // The marked row's entry, or -1 when none is marked.
  int32_t Marked() const { return marked_; }
  // Marks entry e (-1, or any index outside the list: none) and invalidates
  // the bands that change. Does not scroll.
  void SetMark(int32_t e);
  // The entry the mark starts on when a key moves it while none is marked.
  void SetOrigin(int32_t e) { origin_ = e; }
  // Moves the mark by delta entries (from the origin when none is marked:
  // onto the origin itself for a delta of one row), clamped to the list;
  // with page, the top moves by as much. Scrolls so that the mark shows,
  // sets the scroll bar and invalidates the list.
  void MoveMark(int32_t delta, bool page);

  // Paints every row into hdc, whose (0, 0) is the top-left of client.
  void PaintRows(HDC hdc, const RECT& client);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonUp(WPARAM wParam, LPARAM lParam);
  LRESULT OnSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnTextSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<HeadwordList> kMessages[];

  HFONT CurrentFont() const;
  // Whether the band of row r (of rows whole rows) shows its headword when
  // pressed or released.
  bool BandShowsText(int r, int rows) const;
  // Repaints the band the pen went down on through the window's context:
  // navy with white text while pressed, its stripe colour again after.
  // What it draws stays until the list is painted again.
  void RedrawPressedBand(bool pressed);
  // The band of the marked row in client coordinates; empty when it is not
  // among the rows shown.
  RECT MarkBand(const RECT& client, int rowHeight) const;
  void DrawMark(HDC hdc, const RECT& band) const;
  void DrawPieces(HDC hdc, std::u16string_view text, const RECT& client, const RECT& band);
  // Refreshes the bar and clamps top after a change of size or font.
  void Refit();

  Dictionary* dictionary_ = nullptr;
  DocumentEngine* document_ = nullptr;
  int32_t top_ = 0;
  int32_t count_ = 0;
  COLORREF pressedColor_ = kEvenRowColor;
  mutable HFONT rowHeightFont_ = nullptr;  // the font rowHeight_ was measured with
  mutable int rowHeight_ = 0;
  POINT penDown_{0, 0};
  // The index a tap posts: UM_SHOWENTRY points here.
  int32_t tappedEntry_ = 0;
  int32_t marked_ = -1;
  int32_t origin_ = 0;
};
