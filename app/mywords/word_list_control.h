#pragma once
// The MyWord page's list: one row per entry of the document's MyWord list
// in three columns (check box, headword, goal bar) below a header row that
// names the columns and shows the sort order with two small triangles.
//
// A tap on a column header sorts, a tap on a check box toggles the entry's
// mark (repainting only that box), a tap on a word asks every descendant of
// the main view to show the entry (UM_NAVIGATE, lParam 1). The control is a
// "STATIC" window with a vertical scroll bar and paints everything itself,
// off screen, in the window's font (the system font when none is set).
//
// Rows are kRowPitch pixels apart below the header: row k's top is header
// bottom + 1 + 16k, its bottom header bottom + 16 + 16k.

#include <cstdint>

#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/color.h"
#include "platform/win/window.h"

class Dictionary;
class WordList;

inline constexpr int kRowPitch = 16;
inline constexpr int kMarkBoxSize = 14;
inline constexpr int kCheckColumnWidth = 20;
inline constexpr int kMarkedBitmapId = 140;
inline constexpr int kUnmarkedBitmapId = 139;
inline constexpr COLORREF kHeaderFill = RGB(160, 192, 144);
inline constexpr COLORREF kHeaderLine = RGB(96, 144, 80);
inline constexpr COLORREF kTriangleOn = RGB(96, 144, 80);
inline constexpr COLORREF kTriangleOff = RGB(176, 208, 192);

// The order a tap on a header column gives after the stored one; the stored
// one again for an order the table does not know. goalColumn: the tap lies
// right of x2.
int32_t NextSortOrder(int32_t stored, bool goalColumn);

class WordListControl : public Window {
 public:
  WordListControl() = default;
  ~WordListControl() override;

  // Creates the window and sets the header, columns, rows per page (from
  // the height of rect), the scroll bar and the two bitmaps. False when the
  // window cannot be made; nothing else is set up then.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  int32_t FirstRow() const { return firstRow_; }
  int RowsPerPage() const { return rowsPerPage_; }
  const RECT& HeaderRect() const { return header_; }
  int X1() const { return x1_; }
  int X2() const { return x2_; }
  // The check box a partial repaint draws (client coordinates).
  RECT MarkerRect() const;

  // Draws the whole control into hdc, whose (0, 0) is the client's top-left.
  // Moves the first row back when the list has shrunk below it.
  void PaintList(HDC hdc, const RECT& client);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<WordListControl> kMessages[];

  WordList* List() const;
  Dictionary* Dict() const;
  int32_t Count() const;
  // count - rows per page when the list holds more than a page, else 0.
  int32_t LastFirstRow() const;
  void SetScrollBar();
  void MeasureFont(int* height, int* leading);
  void DrawHeader(HDC hdc, int32_t order);

  RECT header_{0, 0, 0, 0};
  int x0_ = 0, x1_ = 0, x2_ = 0;
  POINT marker_{0, 0};
  int32_t tappedRow_ = 0;
  int32_t firstRow_ = 0;
  int rowsPerPage_ = 0;
  bool partialRepaint_ = false;
  BitmapHandle marked_;
  BitmapHandle unmarked_;
};
