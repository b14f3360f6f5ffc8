/*
 * Shows a long list of headwords by fetching from the dictionary just the rows being painted. The
 * index of the first row, top_, is shared by painting, scrolling, the pen and the keys, and a
 * row's index is top_ plus its band number. Code that moves top_ must then write the scroll bar
 * and invalidate the window, since SetTop does neither. CreateList has to run first: until it sets
 * dictionary_, painting, refitting and the pen do nothing. Opening a headword is left to the
 * parent, which gets a posted pointer to tappedEntry_.
 */
#include "app/lookup/headword_list.h"

#include <algorithm>

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

// OnSize and OnLButtonUp also pass their message on to Window::WindowProc, and OnKeyDown does so
// for keys it does not use. The other handlers end the message by returning 0.
const MessageEntry<HeadwordList> HeadwordList::kMessages[] = {
    {WM_PAINT, &HeadwordList::OnPaint},
    {WM_VSCROLL, &HeadwordList::OnVScroll},
    {WM_LBUTTONDOWN, &HeadwordList::OnLButtonDown},
    {WM_LBUTTONUP, &HeadwordList::OnLButtonUp},
    {WM_SIZE, &HeadwordList::OnSize},
    {UM_TEXTSIZE, &HeadwordList::OnTextSize},
    {WM_KEYDOWN, &HeadwordList::OnKeyDown},
};

namespace {

// DT_NOPREFIX keeps an "&" in a headword as a character; without it DrawText would swallow it and
// underline the next letter. Measuring and drawing share these flags so that the widths agree.
constexpr UINT kTextFormat = DT_SINGLELINE | DT_NOPREFIX;

// The test of the low bit also holds for index -1, which counts as odd; OnLButtonDown can ask for
// it when the pen is above the first row.
COLORREF NormalColor(int32_t index) { return (index & 1) ? kOddRowColor : kEvenRowColor; }

// The character a reference piece ("&#" digits ";") stands for: the number
// read as the C library reads a decimal integer (blanks, a sign, digits up
// to the first other character; none gives 0), cut to its low 16 bits.
char16_t DecodeReference(std::u16string_view piece) {
  // Drops the "&#" in front and the ";" behind: "&#233;" has 6 characters, so 3 are left, "233".
  // The shortest piece, "&#;", has length 3 and gives an empty body.
  std::u16string_view body = piece.substr(2, piece.size() - 3);
  size_t i = 0;
  while (i < body.size() && (body[i] == u' ' || (body[i] >= u'\t' && body[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < body.size() && (body[i] == u'+' || body[i] == u'-')) negative = body[i++] == u'-';
  uint32_t value = 0;  // wraps: only the low 16 bits count
  for (; i < body.size() && body[i] >= u'0' && body[i] <= u'9'; ++i) {
    value = value * 10u + static_cast<uint32_t>(body[i] - u'0');
  }
  // Unsigned negation wraps in a defined way, so "-1" ends as 0xFFFF after the cut.
  if (negative) value = 0u - value;
  return static_cast<char16_t>(value & 0xFFFF);
}

}  // namespace

// For "caf&#233;" the boundaries are 0, 3 and 9, which gives "caf", the decoded character and an
// empty plain piece at the end. The count n stays odd, so the last piece is plain, and an odd
// position k marks a reference.
std::vector<HeadwordPiece> SplitHeadword(std::u16string_view text) {
  // Boundaries alternate: start of a plain piece, start of a reference, ...
  int boundaries[kReferenceBoundaries];
  int n = 1;
  boundaries[0] = 0;
  size_t p = 0;
  // Each reference takes two places; one more found would not fit.
  while (n + 2 <= kReferenceBoundaries - 1) {
    const size_t amp = text.find(u"&#", p);
    if (amp == std::u16string_view::npos) break;
    const size_t semi = text.find(u';', amp + 2);
    if (semi == std::u16string_view::npos) {
      // References already found are given up as well: "a&#233;b&#66" comes back whole, with its
      // first reference undecoded.
      n = 1;  // an unclosed reference: the text as stored
      break;
    }
    boundaries[n++] = static_cast<int>(amp);
    boundaries[n++] = static_cast<int>(semi + 1);
    p = semi + 1;
  }
  std::vector<HeadwordPiece> pieces;
  if (n == 1) {
    pieces.push_back({std::u16string(text), false});
    return pieces;
  }
  for (int k = 0; k < n; ++k) {
    const size_t from = static_cast<size_t>(boundaries[k]);
    const size_t to = k + 1 < n ? static_cast<size_t>(boundaries[k + 1]) : text.size();
    const bool reference = (k & 1) != 0;
    if (k == 0 && from == to) continue;
    if (reference) {
      pieces.push_back({std::u16string(1, DecodeReference(text.substr(from, to - from))), true});
    } else {
      pieces.push_back({std::u16string(text.substr(from, to - from)), false});
    }
  }
  return pieces;
}

HeadwordList::~HeadwordList() { DestroyWindow(this); }

bool HeadwordList::CreateList(uint32_t style, const RECT& rect, HWND parent, int id,
                              Dictionary* dictionary, DocumentEngine* document) {
  // dictionary_ is still null while the window is being made, so a WM_SIZE that arrives during
  // creation ends early in Refit.
  if (!Create(u"STATIC", u"", style, rect, parent, id)) return false;
  dictionary_ = dictionary;
  document_ = document;
  top_ = 0;
  // The count is read once and kept; rows, scroll range and mark are all checked against this
  // copy. A null dictionary or a negative count makes an empty list.
  count_ = dictionary ? dictionary->GetCount() : 0;
  if (count_ < 0) count_ = 0;
  pressedColor_ = kEvenRowColor;
  penDown_ = POINT{0, 0};
  UpdateScrollBar(false);
  return true;
}

WINDOW_PROC_FROM_TABLE(HeadwordList, Window)

HFONT HeadwordList::CurrentFont() const {
  return TextFont(document_ ? document_->pages.textSize : TextSize::kSmall);
}

int HeadwordList::RowHeight() const {
  // Measured once a font: every key press asks several times.
  const HFONT font = CurrentFont();
  // The font handle is the key of the cache, so a change of text size that selects another font
  // leads to a new measurement without any explicit reset.
  if (font == rowHeightFont_ && rowHeight_ > 0) return rowHeight_;
  MemoryDC dc(nullptr);
  TEXTMETRIC tm{};
  if (dc) {
    SelectObject(dc, font);
    GetTextMetrics(dc, &tm);
  }
  const int h = tm.tmHeight + tm.tmExternalLeading;
  rowHeightFont_ = font;
  // At least 1, because Rows, PaintRows and the pen handlers divide by this height, even when no
  // device context could be had for measuring.
  rowHeight_ = h > 0 ? h : 1;
  return rowHeight_;
}

int HeadwordList::Rows() const {
  RECT c;
  if (!GetClientRect(const_cast<HeadwordList*>(this), &c)) return 0;
  const int rows = RectHeight(c) / RowHeight();
  return rows > 0 ? rows : 0;
}

// With 40 headwords and 6 whole rows the highest top is 34, which puts headword 39 in the last
// row. A list shorter than the window gives 0.
int32_t HeadwordList::HighestTop() const {
  const int32_t highest = count_ - Rows();
  return highest > 0 ? highest : 0;
}

void HeadwordList::SetTop(int32_t i) {
  const int32_t highest = HighestTop();
  top_ = i < 0 ? 0 : (i > highest ? highest : i);
}

void HeadwordList::UpdateScrollBar(bool redraw) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  // A scroll bar lets its position go up to nMax - nPage + 1. For 40 headwords and 6 rows that is
  // 39 - 6 + 1 = 34, the same limit as HighestTop.
  info.nMax = count_ - 1;
  info.nPage = static_cast<UINT>(Rows());
  info.nPos = top_;
  info.nTrackPos = top_;
  SetScrollInfo(this, SB_VERT, &info, redraw);
}

void HeadwordList::Refit() {
  if (!dictionary_) return;  // still being created
  // The top is clamped first, because UpdateScrollBar writes whatever top_ holds.
  SetTop(top_);
  UpdateScrollBar(true);
  InvalidateRect(this, nullptr, true);
}

LRESULT HeadwordList::OnSize(WPARAM wParam, LPARAM lParam) {
  Refit();
  return Window::WindowProc(WM_SIZE, wParam, lParam);
}

LRESULT HeadwordList::OnTextSize(WPARAM, LPARAM) {
  // The parameters are ignored: the size is read from the document through CurrentFont, so the
  // sender must change textSize before sending this message.
  Refit();
  return 0;
}

void HeadwordList::DrawPieces(HDC hdc, std::u16string_view text, const RECT& client,
                              const RECT& band) {
  const std::vector<HeadwordPiece> pieces = SplitHeadword(text);
  const int right = client.right - 1;
  if (pieces.size() == 1 && !pieces[0].reference) {
    DrawTextEllipsis(hdc, text, RECT{client.left + 1, band.top, right, band.bottom}, kTextFormat);
    return;
  }
  RECT cell{client.left + 1, band.top, right, band.bottom};
  for (const HeadwordPiece& piece : pieces) {
    if (cell.left >= right) break;  // nothing of it would show
    // DT_CALCRECT overwrites the rectangle it is given, so a copy is measured and only its width
    // is taken over.
    RECT measure = cell;
    DrawText(hdc, piece.text, &measure, kTextFormat | DT_CALCRECT);
    cell.right = cell.left + RectWidth(measure);
    if (cell.right > right) {
      // A piece that does not fit is cut at the right edge with an ellipsis. The next cell then
      // starts beyond that edge, and the check at the top of the loop ends the drawing.
      cell.right = right;
      DrawTextEllipsis(hdc, piece.text, cell, kTextFormat);
    } else {
      RECT at = cell;
      DrawText(hdc, piece.text, &at, kTextFormat);
    }
    cell.left = cell.right + 1;
  }
}

void HeadwordList::PaintRows(HDC hdc, const RECT& c) {
  DCSaver saver(hdc);
  SelectObject(hdc, CurrentFont());
  const int h = RowHeight();
  const int rows = RectHeight(c) / h;
  // Only the first colour depends on the index; the XOR in the loop then swaps the two stripes
  // (155 ^ 100 = 255 and back). After the last row color is already the next stripe, and the strip
  // below the rows is filled with it.
  COLORREF color = NormalColor(top_);
  for (int i = 0; i < rows; ++i) {
    const RECT band{c.left, c.top + i * h, c.right, c.top + (i + 1) * h};
    FillSolidRect(hdc, &band, color);
    SetBkColor(hdc, color);
    const int32_t index = top_ + i;
    if (index < count_) DrawPieces(hdc, dictionary_->GetHeadwordText(index), c, band);
    // Drawn after the text, so the frame lies on top of both fill and headword.
    if (index == marked_) DrawMark(hdc, band);
    color ^= kStripeXor;
  }
  const RECT rest{c.left, c.top + rows * h, c.right, c.bottom};
  if (rest.top < rest.bottom) FillSolidRect(hdc, &rest, color);
}

RECT HeadwordList::MarkBand(const RECT& c, int h) const {
  // This also covers the unmarked state, since -1 is below every valid top.
  if (marked_ < top_) return RECT{};
  const int64_t r = static_cast<int64_t>(marked_) - top_;
  if (r >= RectHeight(c) / h) return RECT{};
  const int y = c.top + static_cast<int>(r) * h;
  return RECT{c.left, y, c.right, y + h};
}

void HeadwordList::DrawMark(HDC hdc, const RECT& band) const {
  BrushHandle brush(CreateSolidBrush(kMarkColor));
  RECT ring = band;
  for (int i = 0; i < kMarkFrameWidth && ring.left < ring.right && ring.top < ring.bottom; ++i) {
    FrameRect(hdc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
}

void HeadwordList::SetMark(int32_t e) {
  if (e < 0 || e >= count_) e = -1;
  if (e == marked_) return;
  RECT c;
  GetClientRect(this, &c);
  const int h = RowHeight();
  // The old band has to be worked out before marked_ changes and the new one after it. Either may
  // be empty when its row is out of view.
  const RECT old = MarkBand(c, h);
  marked_ = e;
  const RECT now = MarkBand(c, h);
  if (!IsRectEmpty(&old)) InvalidateRect(this, &old, false);
  if (!IsRectEmpty(&now)) InvalidateRect(this, &now, false);
}

// Works in 64 bits so that adding delta cannot overflow before the clamping. With 6 rows, top 5
// and the mark on 10, Down gives target 11, which is past the last row shown, so top becomes 11 -
// 6 + 1 = 6.
void HeadwordList::MoveMark(int32_t delta, bool page) {
  if (count_ <= 0) return;
  const bool fresh = marked_ < 0;
  int64_t to = fresh ? origin_ : marked_;
  // With nothing marked, a step of one row stops on the origin itself, while a page step is added
  // to it: from origin 5 with 6 rows, Down marks 5 and Page Down marks 11.
  if (!fresh || page) to += delta;
  to = to < 0 ? 0 : (to >= count_ ? count_ - 1 : to);
  const auto target = static_cast<int32_t>(to);
  const int rows = Rows();
  int64_t top = top_;
  // Near the end this may overshoot: from top 34 of 40 with the mark on 37, the target is 39 and
  // top goes to 40, then back to 39, and SetTop clamps it to 34.
  if (page) top += delta;
  if (target < top) top = target;
  if (rows > 0 && target >= top + rows) top = target - rows + 1;
  marked_ = target;
  SetTop(static_cast<int32_t>(top < 0 ? 0 : (top > INT32_MAX ? INT32_MAX : top)));
  UpdateScrollBar(true);
  InvalidateRect(this, nullptr, true);
}

LRESULT HeadwordList::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  // At least 1, so that the page keys still move the mark when the window is lower than one row.
  const int rows = std::max(Rows(), 1);
  switch (wParam) {
    case VK_UP: MoveMark(-1, false); return 0;
    case VK_DOWN: MoveMark(1, false); return 0;
    case VK_PRIOR: MoveMark(-rows, true); return 0;
    case VK_NEXT: MoveMark(rows, true); return 0;
    case VK_RETURN:
      if (marked_ >= 0 && marked_ < count_) {
        // The posted message carries an address, so the index goes into a member that still exists
        // when the parent handles it.
        tappedEntry_ = marked_;
        PostMessage(Parent(), UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&tappedEntry_));
      }
      return 0;
    default:
      return Window::WindowProc(WM_KEYDOWN, wParam, lParam);
  }
}

LRESULT HeadwordList::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc || !dictionary_) return 0;
  RECT c;
  GetClientRect(this, &c);
  // Rows are drawn off screen and copied in one piece.
  MemoryDC memory(hdc);
  // Made from hdc and not from memory: a new memory context holds a monochrome bitmap, and one
  // compatible with it would lose the colours.
  BitmapHandle bitmap(CreateCompatibleBitmap(hdc, RectWidth(c), RectHeight(c)));
  if (memory && bitmap) {
    SelectObject(memory, bitmap);
    PaintRows(memory, c);
    BitBlt(hdc, 0, 0, RectWidth(c), RectHeight(c), memory, 0, 0, SRCCOPY);
  } else {
    PaintRows(hdc, c);
  }
  return 0;
}

// Requests that cannot move the list return early and touch neither bar nor window. Codes without
// a case of their own leave top_ alone but still rewrite the bar and repaint.
LRESULT HeadwordList::OnVScroll(WPARAM wParam, LPARAM) {
  const int32_t max = HighestTop();
  const int rows = Rows();
  switch (LOWORD(wParam)) {
    case SB_LINEUP:
      if (top_ <= 0) return 0;
      --top_;
      break;
    case SB_LINEDOWN:
      if (top_ >= max) return 0;
      ++top_;
      break;
    case SB_PAGEUP:
      if (top_ == 0) return 0;
      top_ = top_ > rows ? top_ - rows : 0;
      break;
    case SB_PAGEDOWN:
      if (top_ >= max) return 0;
      top_ = top_ + rows < max ? top_ + rows : max;
      break;
    case SB_THUMBTRACK: {
      SCROLLINFO info;
      info.fMask = SIF_ALL;
      if (!GetScrollInfo(this, SB_VERT, &info)) return 0;
      // The position comes from the scroll bar's own record, because the message has only 16 bits
      // for it, too few for a long list.
      SetTop(info.nTrackPos);
      break;
    }
    case SB_TOP:
      top_ = 0;
      break;
    case SB_BOTTOM:
      top_ = max;
      break;
    default:
      break;
  }
  UpdateScrollBar(true);
  InvalidateRect(this, nullptr, true);
  return 0;
}

bool HeadwordList::BandShowsText(int r, int rows) const {
  // The rule as first stated, r < top + rows, set a row number against an
  // entry index; for the bands a tap reaches (0 ... rows, the last one the
  // part band under the last whole row) it means exactly this: every whole
  // row, and the part band once the list is scrolled.
  return r < rows || top_ > 0;
}

void HeadwordList::RedrawPressedBand(bool pressed) {
  WindowDC window(this);
  HDC hdc = window.Dc();
  if (!hdc) return;
  RECT c;
  GetClientRect(this, &c);
  SelectObject(hdc, CurrentFont());
  const int h = RowHeight();
  const int rows = RectHeight(c) / h;
  // The row comes from where the pen went down, so a pen lifted elsewhere still restores the band
  // that was highlighted.
  const int r = penDown_.y >= 0 ? penDown_.y / h : -1;
  const int32_t index = top_ + r;
  const COLORREF fill = pressed ? kPressedRowColor : pressedColor_;
  const RECT band{c.left, c.top + r * h, c.right, c.top + (r + 1) * h};
  FillSolidRect(hdc, &band, fill);
  if (pressed) SetTextColor(hdc, RGB(255, 255, 255));
  SetBkColor(hdc, fill);
  if (BandShowsText(r, rows) && index >= 0 && index < count_) {
    DrawTextEllipsis(hdc, dictionary_->GetHeadwordText(index),
                     RECT{c.left + 1, band.top, c.right - 1, band.bottom}, kTextFormat);
  }
  // The mark, now on this band, comes with the next paint.
  if (!pressed && index == marked_ && r < rows) InvalidateRect(this, &band, false);
}

LRESULT HeadwordList::OnLButtonDown(WPARAM, LPARAM lParam) {
  penDown_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (!dictionary_) return 0;
  // Integer division rounds towards zero, so a small negative y would count as row 0; the test
  // keeps it apart as -1. With rows of 16 pixels, y = 24 is row 1, and with top_ at 1 that is
  // headword 2.
  const int r = penDown_.y >= 0 ? penDown_.y / RowHeight() : -1;
  const int32_t index = top_ + r;
  // Stored before the highlight is drawn, since RedrawPressedBand needs this colour to restore the
  // band when the pen lifts.
  pressedColor_ = NormalColor(index);
  RedrawPressedBand(true);
  if (index >= 0 && index < count_) {
    // The tapped row is marked; the old mark's band is painted again, the
    // pressed band only when the pen lifts.
    if (marked_ != index) {
      RECT c;
      GetClientRect(this, &c);
      const RECT old = MarkBand(c, RowHeight());
      if (!IsRectEmpty(&old)) InvalidateRect(this, &old, false);
      marked_ = index;
    }
    tappedEntry_ = index;
    PostMessage(Parent(), UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&tappedEntry_));
  }
  return 0;
}

LRESULT HeadwordList::OnLButtonUp(WPARAM wParam, LPARAM lParam) {
  if (dictionary_) RedrawPressedBand(false);
  return Window::WindowProc(WM_LBUTTONUP, wParam, lParam);
}
