/*
 * Implements the text field, single-line and multi-line, as handlers picked from a message table.
 * The text lives in the window, while an EditState attached to it holds the selection, the scroll
 * position and a cached layout that must match the text. Typing, deleting and pasting go through
 * UserEdit, which applies the limit, replaces the selection, updates the layout and tells the
 * parent. Changes made by the program take other paths that send the parent nothing. Painting, hit
 * testing and caret scrolling read the cached layout and first check that it was made for the
 * field's present style.
 */
#include "platform/controls/edit.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/control_colors.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_layout.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/sys/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/scroll_bar.h"

namespace {

// Function key codes are consecutive, so F4 is three after F1.
constexpr uint32_t kVkF4 = VK_F1 + 3;
// Cell heights of text drawn beyond a single-line field's edges, for the
// glyphs that overhang their advance; the rest of a long text is not drawn.
constexpr int kOverhang = 2;

// Positions are indexes of UTF-16 units in the window's text. The anchor is where a selection
// began and the caret is its moving end, so either may be the larger; equal values mean nothing is
// selected.
struct EditState : ClassState {
  int anchor = 0;
  int caret = 0;
  // Binds what the user types or pastes; EM_REPLACESEL and WM_SETTEXT are not held to it.
  int limit = kDefaultTextLimit;
  int scrollX = 0;  // single-line: pixels of text left of the view
  int topLine = 0;  // multi-line: first line shown
  bool focused = false;
  // True while a pen drag that began in the field is selecting text.
  bool tracking = false;
  std::vector<EditLine> lines;  // multi-line layout; one line for a single-line field
  // Single-line: the x of every boundary of the text from its start (what
  // TextMeasurer::Positions gives for the whole text), kept up to date by
  // each edit so that a key measures only what it changed.
  std::vector<int> xs;
};

// Makes the state on first need, so a handler that runs before WM_CREATE still finds one. The
// window owns it, and the pointer returned is only borrowed.
EditState* State(Window* w) {
  auto* s = dynamic_cast<EditState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<EditState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

bool IsMultiLine(const Window* w) { return (w->Style() & ES_MULTILINE) != 0; }
bool IsReadOnly(const Window* w) { return (w->Style() & ES_READONLY) != 0; }
int Length(const Window* w) { return static_cast<int>(w->Text().size()); }
int SelStart(const EditState* s) { return std::min(s->anchor, s->caret); }
int SelEnd(const EditState* s) { return std::max(s->anchor, s->caret); }

HFONT FontOf(const Window* w) {
  return w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

RECT TextArea(Window* w) {
  RECT c;
  GetClientRect(w, &c);
  // The max calls keep a window smaller than its margins from giving a rectangle with right before
  // left; it becomes empty instead.
  return RECT{kEditMarginX, kEditMarginY, std::max(kEditMarginX, c.right - kEditMarginX),
              std::max(kEditMarginY, c.bottom - kEditMarginY)};
}

int VisibleLines(Window* w, const TextMeasurer& m) {
  RECT area = TextArea(w);
  // Counts whole lines only: 50 pixels with a cell of 13 give 3. The result is never below 1, so
  // paging always moves.
  return std::max(1, (area.bottom - area.top) / m.Cell());
}

void UpdateScrollBar(Window* w, EditState* s, const TextMeasurer& m) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  // nMax is inclusive, hence the count less one.
  info.nMax = static_cast<int>(s->lines.size()) - 1;
  info.nPage = static_cast<UINT>(VisibleLines(w, m));
  info.nPos = s->topLine;
  SetScrollInfo(w, SB_VERT, &info, true);
}

void ClampTop(Window* w, EditState* s, const TextMeasurer& m) {
  // With 10 lines and 3 visible the top line may be 0 to 7, so the view never runs past the last
  // line. When all lines fit, only 0 is left.
  const int most = std::max(0, static_cast<int>(s->lines.size()) - VisibleLines(w, m));
  s->topLine = std::clamp(s->topLine, 0, most);
}

// Lays the text out anew for the client area as it stands. A multi-line
// field's scroll bar may come or go, narrowing or widening the area; the
// layout is then made once more for the new width.
void Relayout(Window* w) {
  EditState* s = State(w);
  TextMeasurer m(FontOf(w));
  if (!IsMultiLine(w)) {
    // A single-line field has exactly one line even when its text is empty, which is why lines[0]
    // can be used without a check.
    s->lines = {EditLine{0, Length(w), Length(w)}};
    s->xs = m.Positions(w->Text(), 0, Length(w));
    return;
  }
  // An empty xs marks a multi-line layout. A single-line one has at least one position, so
  // KeepLayoutKind can tell the two apart.
  s->xs.clear();
  // The limit of two rounds matters: text that fits only without the bar could otherwise switch it
  // on and off forever.
  for (int round = 0; round < 2; ++round) {
    RECT area = TextArea(w);
    const bool barBefore = ScrollBarShown(w);
    s->lines = BreakLines(w->Text(), area.right - area.left, m);
    ClampTop(w, s, m);
    UpdateScrollBar(w, s, m);
    if (ScrollBarShown(w) == barBefore) break;
  }
}

int LineOf(const EditState* s, int index) { return LineIn(s->lines, index); }

// Lays the field out anew when its layout was made for the other kind of
// field (its ES_MULTILINE style changed since).
void KeepLayoutKind(Window* w) {
  const EditState* s = State(w);
  // One position for each boundary, both ends included: "abc" needs 4.
  const size_t positions = static_cast<size_t>(Length(w) + 1);
  if (IsMultiLine(w) ? !s->xs.empty() : s->xs.size() != positions) Relayout(w);
}

// Brings the layout up to date after units [start, start + removed) were
// replaced by `inserted` units, measuring about as much as changed
// (RemeasureLine, RebreakLines). A multi-line field whose scroll bar comes
// or goes is laid out anew for its new width.
void RelayoutAfterEdit(Window* w, int start, int removed, int inserted) {
  EditState* s = State(w);
  // The window already holds the new text, so the old length is worked back from it. With 7 units
  // now, 2 inserted and 1 removed, there were 6 units and so 7 positions.
  const size_t oldPositions = static_cast<size_t>(Length(w) - inserted + removed + 1);
  if (IsMultiLine(w) ? !s->xs.empty() : s->xs.size() != oldPositions) {
    Relayout(w);  // laid out for the other kind of field: its style changed
    return;
  }
  TextMeasurer m(FontOf(w));
  const std::u16string& t = w->Text();
  if (!IsMultiLine(w)) {
    s->lines = {EditLine{0, Length(w), Length(w)}};
    RemeasureLine(t, m, start, removed, inserted, &s->xs);
    return;
  }
  const RECT area = TextArea(w);
  // Read before UpdateScrollBar, which may show or hide the bar and so make the width used for
  // these lines wrong.
  const bool barBefore = ScrollBarShown(w);
  s->lines = RebreakLines(t, area.right - area.left, m, s->lines, start, removed, inserted);
  ClampTop(w, s, m);
  UpdateScrollBar(w, s, m);
  if (ScrollBarShown(w) != barBefore) Relayout(w);  // the width changed
}

// The boundary nearest to x (text coordinates) within the line.
int IndexAtX(Window* w, const TextMeasurer& m, const EditLine& line, int x) {
  // Positions count from the line's start, so an index is shifted by line.start to look one up.
  // Stepping by NextBoundary keeps the answer out of the middle of a character. The strict
  // comparison gives a tie to the earlier boundary: with boundaries at 0, 6 and 12, an x of 9
  // picks 6.
  std::vector<int> measured;
  const std::vector<int>* positions = &State(w)->xs;  // a single line: measured already
  if (IsMultiLine(w)) {
    measured = m.Positions(w->Text(), line.start, line.end);
    positions = &measured;
  }
  const std::vector<int>& pos = *positions;
  int best = line.start;
  int bestDistance = INT32_MAX;
  for (int i = line.start;;) {
    const int d = std::abs(pos[static_cast<size_t>(i - line.start)] - x);
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
    if (i >= line.end) break;
    i = std::min(NextBoundary(w->Text(), i), line.end);
  }
  return best;
}

int IndexAtPoint(Window* w, int x, int y) {
  KeepLayoutKind(w);
  EditState* s = State(w);
  TextMeasurer m(FontOf(w));
  RECT area = TextArea(w);
  // Adding scrollX turns the place in the view into a place in the text.
  if (!IsMultiLine(w)) return IndexAtX(w, m, s->lines[0], x - area.left + s->scrollX);
  int line = s->topLine + (y - area.top) / m.Cell();
  // Division truncates toward zero, so a point just above the area would otherwise count as the
  // first visible line. Choosing the line before it makes a drag above the field scroll up; a
  // point below already gives a later line and scrolls down.
  if (y < area.top) line = s->topLine - 1;
  line = std::clamp(line, 0, static_cast<int>(s->lines.size()) - 1);
  return IndexAtX(w, m, s->lines[static_cast<size_t>(line)], x - area.left);
}

// Scrolls so that the caret is in view.
void ShowCaret(Window* w) {
  KeepLayoutKind(w);
  EditState* s = State(w);
  TextMeasurer m(FontOf(w));
  RECT area = TextArea(w);
  if (IsMultiLine(w)) {
    const int line = LineOf(s, s->caret);
    const int visible = VisibleLines(w, m);
    if (line < s->topLine) s->topLine = line;
    if (line >= s->topLine + visible) s->topLine = line - visible + 1;
    ClampTop(w, s, m);
    UpdateScrollBar(w, s, m);
    return;
  }
  const std::vector<int>& pos = s->xs;
  const int width = std::max(1, static_cast<int>(area.right - area.left) - 1);  // room for the caret
  const int caretX = pos[static_cast<size_t>(s->caret)];
  // With a width of 100 and the caret at 130, the scroll becomes 30 and the caret stands at the
  // right edge.
  if (caretX - s->scrollX > width) s->scrollX = caretX - width;
  if (caretX < s->scrollX) s->scrollX = caretX;
  // After a deletion this pulls the text back to the right, so no more is scrolled off than the
  // text's width calls for.
  s->scrollX = std::clamp(s->scrollX, 0, std::max(0, pos.back() - width));
}

// Asks for no erasing, since painting fills the whole client area itself.
void Redraw(Window* w) { InvalidateRect(w, nullptr, false); }

void SetSelection(Window* w, int anchor, int caret) {
  EditState* s = State(w);
  // Both ends are snapped so that a selection cannot split a character, whatever indexes a caller
  // passes.
  s->anchor = SnapBoundary(w->Text(), anchor);
  s->caret = SnapBoundary(w->Text(), caret);
  ShowCaret(w);
  Redraw(w);
}

void Notify(Window* w, UINT code) {
  if (!w->Parent()) return;
  // The parent handles this before the call returns and may destroy the field, so callers must
  // check IsWindow before touching w again.
  SendMessage(w->Parent(), WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(w->Id()), code),
              reinterpret_cast<LPARAM>(static_cast<HWND>(w)));
}

// Replaces the selection by text, within the limit when limited. Returns
// whether the text changed; *cut tells whether part of text was refused.
bool ReplaceSelection(Window* w, std::u16string text, bool limited, bool* cut) {
  EditState* s = State(w);
  if (!IsMultiLine(w)) {
    // A single-line field takes text only up to the first line break. What is dropped here does
    // not count as refused by the limit.
    const size_t brk = text.find_first_of(u"\r\n");
    if (brk != std::u16string::npos) text.resize(brk);
  }
  const int start = SelStart(s);
  const int end = SelEnd(s);
  *cut = false;
  if (limited) {
    // The selection is about to go, so its length is free again: limit 10, 8 units and 3 selected
    // leave room for 5. Text set by the program may exceed the limit, and room is then held at 0.
    const int room = std::max(0, s->limit - (Length(w) - (end - start)));
    if (static_cast<int>(text.size()) > room) {
      text.resize(static_cast<size_t>(room));
      // The cut may fall within a surrogate pair, and a lone first half must not stay behind.
      if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
      *cut = true;
    }
  }
  // With nothing to insert or remove the layout is left alone. *cut may still be true, so a full
  // field reports EN_MAXTEXT without a change.
  if (text.empty() && start == end) return false;
  ReplaceWindowText(w, static_cast<size_t>(start), static_cast<size_t>(end - start), text);
  const int caret = start + static_cast<int>(text.size());
  // The selection must move before the layout and ShowCaret run, since the old caret could lie
  // past the end of a shortened text.
  s->anchor = caret;
  s->caret = caret;
  RelayoutAfterEdit(w, start, end - start, static_cast<int>(text.size()));
  ShowCaret(w);
  Redraw(w);
  return true;
}

// A change the user made: the parent hears of it.
void UserEdit(Window* w, std::u16string text) {
  bool cut = false;
  const bool changed = ReplaceSelection(w, std::move(text), true, &cut);
  // The refusal is reported first, then EN_UPDATE, then EN_CHANGE. Any of these may lead the
  // parent to destroy the field, hence the check before each later one.
  if (cut) Notify(w, EN_MAXTEXT);
  if (changed && IsWindow(w)) Notify(w, EN_UPDATE);
  if (changed && IsWindow(w)) Notify(w, EN_CHANGE);
}

bool CopySelection(Window* w) {
  EditState* s = State(w);
  // An empty selection returns before the clipboard is opened, so its contents survive. OnCut
  // relies on the result and deletes only after a true.
  if (SelStart(s) == SelEnd(s)) return false;
  if (!OpenClipboard(w)) return false;
  bool done = EmptyClipboard();
  if (done) {
    done = SetClipboardText(
        std::u16string_view(w->Text()).substr(static_cast<size_t>(SelStart(s)),
                                                static_cast<size_t>(SelEnd(s) - SelStart(s))));
  }
  CloseClipboard();
  return done;
}

void Paste(Window* w) {
  if (IsReadOnly(w)) return;
  if (!OpenClipboard(w)) return;
  std::optional<std::u16string> text = GetClipboardText();
  // Closed before the edit because UserEdit notifies the parent, which may want the clipboard
  // itself.
  CloseClipboard();
  if (text && !text->empty()) UserEdit(w, *text);
}

void ScrollLines(Window* w, int delta) {
  EditState* s = State(w);
  TextMeasurer m(FontOf(w));
  // Callers may pass any distance, as ClampTop brings the result back into range. The caret stays
  // where it is, even out of view.
  s->topLine += delta;
  ClampTop(w, s, m);
  UpdateScrollBar(w, s, m);
  Redraw(w);
}

LRESULT OnVScroll(Window* w, UINT, WPARAM wParam, LPARAM) {
  if (!IsMultiLine(w)) return 0;
  EditState* s = State(w);
  TextMeasurer m(FontOf(w));
  const int page = VisibleLines(w, m);
  switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollLines(w, -1); break;
    case SB_LINEDOWN: ScrollLines(w, 1); break;
    case SB_PAGEUP: ScrollLines(w, -page); break;
    case SB_PAGEDOWN: ScrollLines(w, page); break;
    case SB_TOP: ScrollLines(w, -s->topLine); break;
    // The full line count is always too far, and the clamp turns it into the last page.
    case SB_BOTTOM: ScrollLines(w, static_cast<int>(s->lines.size())); break;
    case SB_THUMBTRACK:
    // The thumb gives an absolute line, turned here into a distance from the present top.
    case SB_THUMBPOSITION: ScrollLines(w, static_cast<int>(HIWORD(wParam)) - s->topLine); break;
    default: break;
  }
  return 0;
}

LRESULT OnKeyDown(Window* w, UINT, WPARAM key, LPARAM) {
  EditState* s = State(w);
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const std::u16string& t = w->Text();
  const bool readOnlyLines = IsMultiLine(w) && IsReadOnly(w);
  // With SHIFT the anchor stays and the selection grows or shrinks; without it both ends move
  // together and nothing is selected.
  auto moveTo = [&](int caret) { SetSelection(w, shift ? s->anchor : caret, caret); };
  switch (key) {
    case VK_LEFT:
      // Without SHIFT, an arrow on a selection only collapses it to that side and does not step a
      // character further.
      if (!shift && SelStart(s) != SelEnd(s)) moveTo(SelStart(s));
      else moveTo(PrevBoundary(t, s->caret));
      return 0;
    case VK_RIGHT:
      if (!shift && SelStart(s) != SelEnd(s)) moveTo(SelEnd(s));
      else moveTo(NextBoundary(t, s->caret));
      return 0;
    case VK_HOME:
      // A read-only multi-line field shows no caret, so its movement keys scroll the view instead.
      if (readOnlyLines) {
        ScrollLines(w, -s->topLine);
      } else {
        moveTo(IsMultiLine(w) ? s->lines[static_cast<size_t>(LineOf(s, s->caret))].start : 0);
      }
      return 0;
    case VK_END:
      if (readOnlyLines) {
        ScrollLines(w, static_cast<int>(s->lines.size()));
      } else {
        moveTo(IsMultiLine(w) ? s->lines[static_cast<size_t>(LineOf(s, s->caret))].end : Length(w));
      }
      return 0;
    case VK_UP:
    case VK_DOWN:
      if (IsMultiLine(w)) {
        if (readOnlyLines) {
          ScrollLines(w, key == VK_UP ? -1 : 1);
          return 0;
        }
        const int line = LineOf(s, s->caret) + (key == VK_UP ? -1 : 1);
        if (line < 0 || line >= static_cast<int>(s->lines.size())) return 0;
        TextMeasurer m(FontOf(w));
        const EditLine& from = s->lines[static_cast<size_t>(LineOf(s, s->caret))];
        // The column is measured afresh from the caret at each press and not remembered, so
        // passing through a short line leaves the caret at that line's narrower place.
        const int x = m.Positions(t, from.start, s->caret).back();
        moveTo(IndexAtX(w, m, s->lines[static_cast<size_t>(line)], x));
        return 0;
      }
      // A single-line field has no other line to go to, so the key is offered to the parent as a
      // combo box.
      ComboBoxEditKey(w->Parent(), static_cast<uint32_t>(key));
      return 0;
    case VK_DELETE:
      if (IsReadOnly(w)) return 0;
      if (SelStart(s) == SelEnd(s)) {
        if (s->caret >= Length(w)) return 0;
        // Selects the next character so that the empty replacement below removes it. A surrogate
        // pair goes as a whole.
        s->anchor = NextBoundary(t, s->caret);
      }
      UserEdit(w, u"");
      return 0;
    case VK_RETURN:
    case VK_ESCAPE:
    case kVkF4:  // opens and closes a combo box's list
      if (!IsMultiLine(w)) ComboBoxEditKey(w->Parent(), static_cast<uint32_t>(key));
      return 0;
    default:
      return 0;
  }
  return 0;
}

LRESULT OnChar(Window* w, UINT, WPARAM wParam, LPARAM) {
  const auto ch = static_cast<char16_t>(wParam);
  if (IsReadOnly(w)) return 0;
  EditState* s = State(w);
  if (ch == u'\b') {
    if (SelStart(s) == SelEnd(s)) {
      if (s->caret == 0) return 0;
      // Backspace works like VK_DELETE, but reaches back from the caret.
      s->anchor = PrevBoundary(w->Text(), s->caret);
    }
    UserEdit(w, u"");
    return 0;
  }
  if (IsMultiLine(w) && ch == u'\r') {
    // Line breaks are stored as a pair, whatever single unit the key sends.
    UserEdit(w, u"\r\n");
    return 0;
  }
  if (IsMultiLine(w) && ch == u'\t') {
    UserEdit(w, u"\t");
    return 0;
  }
  // Drops the remaining control characters, among them RETURN and TAB in a single-line field.
  if (ch < 0x20 || ch == 0x7F) return 0;
  UserEdit(w, std::u16string(1, ch));
  return 0;
}

// Draws text[from, to) of a line whose first unit is drawn at x0.
void DrawRun(HDC dc, const std::u16string& t, const EditLine& line, const std::vector<int>& pos,
             int from, int to, int x0, int y) {
  // Tabs are not drawn. The text between them goes out in pieces, each at its measured position,
  // so the column after a tab matches the layout.
  int i = from;
  while (i < to) {
    if (t[static_cast<size_t>(i)] == u'\t') {
      ++i;
      continue;
    }
    int j = i;
    while (j < to && t[static_cast<size_t>(j)] != u'\t') ++j;
    TextOut(dc, x0 + pos[static_cast<size_t>(i - line.start)], y, t.data() + i, j - i);
    i = j;
  }
}

// The boundaries [*from, *to) of a single line whose glyphs may show between
// x = left and x = right (text coordinates): a character is drawn when its
// start lies inside, so the margins given must cover the widest overhang.
void VisibleRange(const std::u16string& t, const std::vector<int>& xs, int left, int right,
                  int* from, int* to) {
  // Takes the last boundary at or before left and one past the first at or beyond right. With
  // boundaries 0, 6, 12, 18 and 24, left 7 and right 15 give the range 1 to 4.
  const int n = static_cast<int>(t.size());
  const auto begin = std::upper_bound(xs.begin(), xs.end(), left);
  *from = SnapBoundary(t, std::max(0, static_cast<int>(begin - xs.begin()) - 1));
  const auto end = std::lower_bound(xs.begin(), xs.end(), right);
  *to = std::min(n, static_cast<int>(end - xs.begin()) + 1);
  if (*to < n && SnapBoundary(t, *to) != *to) ++*to;  // never half a pair
}

void Paint(Window* w, HDC dc) {
  KeepLayoutKind(w);
  EditState* s = State(w);
  // Puts the font, colours and clip area back when painting ends.
  DCSaver saver(dc);
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kControlGround);
  TextMeasurer m(FontOf(w));
  SelectObject(dc, FontOf(w));
  SetBkMode(dc, TRANSPARENT);
  RECT area = TextArea(w);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  const bool disabled = (w->Style() & WS_DISABLED) != 0;
  // An unfocused field hides its selection unless ES_NOHIDESEL is set; the selection itself is
  // kept.
  const bool showSelection = s->focused || (w->Style() & ES_NOHIDESEL);
  const int selStart = SelStart(s);
  const int selEnd = SelEnd(s);
  const std::u16string& t = w->Text();

  int first = 0;
  int last = 0;
  int y = area.top;
  int x0 = area.left;
  if (IsMultiLine(w)) {
    first = s->topLine;
    // One line more than fits whole, so that a partly visible last line is painted too; the clip
    // area trims it.
    last = std::min(static_cast<int>(s->lines.size()), first + VisibleLines(w, m) + 1);
  } else {
    last = 1;
    // Centres the line in the client height: a height of 30 and a cell of 14 put it at 8. A field
    // lower than its text starts at 0.
    y = std::max(0, (static_cast<int>(client.bottom) - m.Cell()) / 2);
    x0 = area.left - s->scrollX;
  }
  for (int li = first; li < last; ++li, y += m.Cell()) {
    const EditLine& line = s->lines[static_cast<size_t>(li)];
    std::vector<int> measured;
    const std::vector<int>* positions = &s->xs;
    int drawFrom = line.start;
    int drawTo = line.end;
    if (IsMultiLine(w)) {
      measured = m.Positions(t, line.start, line.end);
      positions = &measured;
    } else {
      VisibleRange(t, s->xs, s->scrollX - kOverhang * m.Cell(),
                   s->scrollX + (area.right - area.left) + kOverhang * m.Cell(), &drawFrom,
                   &drawTo);
    }
    const std::vector<int>& pos = *positions;
    SetTextColor(dc, disabled ? kControlGreyInk : kControlInk);
    DrawRun(dc, t, line, pos, drawFrom, drawTo, x0, y);
    const int a = std::max(selStart, line.start);
    const int b = std::min(selEnd, line.end);
    if (showSelection && a < b) {
      RECT band{x0 + pos[static_cast<size_t>(a - line.start)], y,
                x0 + pos[static_cast<size_t>(b - line.start)], y + m.Cell()};
      // The line has already been drawn in plain ink; the band covers the selected part, which is
      // drawn again in highlight ink at the same positions, so letters do not shift when selected.
      FillSolidRect(dc, &band, kControlHighlight);
      SetTextColor(dc, kControlHighlightInk);
      DrawRun(dc, t, line, pos, std::max(a, drawFrom), std::min(b, drawTo), x0, y);
    }
    const bool caretHere = s->caret >= line.start && s->caret <= line.end &&
                           (li + 1 == static_cast<int>(s->lines.size()) ||
                            s->caret < s->lines[static_cast<size_t>(li + 1)].start);
    if (s->focused && !IsReadOnly(w) && selStart == selEnd && caretHere) {
      const int cx = x0 + pos[static_cast<size_t>(s->caret - line.start)];
      RECT bar{cx, y, cx + 1, y + m.Cell()};
      FillSolidRect(dc, &bar, kControlInk);
    }
  }
}

LRESULT OnPenDown(Window* w, UINT, WPARAM, LPARAM lParam) {
  SetFocus(w);
  // Taking the focus notifies the parent, which may have destroyed the field.
  if (!IsWindow(w)) return 0;
  EditState* s = State(w);
  // Capture keeps the moves and the release coming here when the pen leaves the field.
  SetCapture(w);
  s->tracking = true;
  const int index = IndexAtPoint(w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  SetSelection(w, GetKeyState(VK_SHIFT) < 0 ? s->anchor : index, index);
  return 0;
}

LRESULT OnGetSel(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  EditState* s = State(w);
  const auto start = static_cast<uint32_t>(SelStart(s));
  const auto end = static_cast<uint32_t>(SelEnd(s));
  // Either pointer may be null. They receive the full positions, while the packed return value
  // holds 16 bits for each and stops at 65535.
  if (auto* p = reinterpret_cast<uint32_t*>(wParam)) *p = start;
  if (auto* p = reinterpret_cast<uint32_t*>(lParam)) *p = end;
  return static_cast<LRESULT>(MAKELONG(std::min<uint32_t>(start, 0xFFFF),
                                       std::min<uint32_t>(end, 0xFFFF)));
}

LRESULT OnSetSel(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  const int start = static_cast<int>(static_cast<intptr_t>(wParam));
  int end = static_cast<int>(lParam);
  EditState* s = State(w);
  // A negative start drops the selection at the caret, while a negative end stands for the end of
  // the text, so 0 and -1 select everything. Start becomes the anchor and end the caret, even when
  // start is larger.
  if (start < 0) {
    SetSelection(w, s->caret, s->caret);
    return 0;
  }
  const int n = Length(w);
  if (end < 0) end = n;
  SetSelection(w, std::min(start, n), std::min(end, n));
  return 0;
}

LRESULT OnCreate(Window* w, UINT, WPARAM, LPARAM) {
  State(w);
  if (IsMultiLine(w)) {
    SetWindowStyle(w, w->Style() | WS_VSCROLL);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // An empty range, as for zero lines; the layout below sets the real one.
    info.nMax = -1;
    SetScrollInfo(w, SB_VERT, &info, false);
  }
  Relayout(w);
  return 0;
}

// WM_SIZE and WM_SETFONT: the layout is made anew.
LRESULT OnResize(Window* w, UINT msg, WPARAM wParam, LPARAM) {
  // The default handling has to store the font first, because the layout measures with the
  // window's font.
  if (msg == WM_SETFONT) DefWindowProc(w, msg, wParam, 0);
  Relayout(w);
  ShowCaret(w);
  Redraw(w);
  return 0;
}

LRESULT OnSetText(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT r = DefWindowProc(w, msg, wParam, lParam);
  EditState* s = State(w);
  // The old positions may lie beyond the new text, so they are reset before anything uses them
  // with the new layout.
  s->anchor = s->caret = 0;
  s->scrollX = 0;
  s->topLine = 0;
  Relayout(w);
  Redraw(w);
  return r;
}

LRESULT OnEraseBackground(Window*, UINT, WPARAM, LPARAM) {
  return 1;  // painting fills the field
}

LRESULT OnPaint(Window* w, UINT, WPARAM, LPARAM) {
  PaintScope paint(w);
  if (paint.Dc()) Paint(w, paint.Dc());
  return 0;
}

LRESULT OnEnable(Window* w, UINT, WPARAM, LPARAM) {
  Redraw(w);
  return 0;
}

LRESULT OnFocus(Window* w, UINT msg, WPARAM, LPARAM) {
  State(w)->focused = msg == WM_SETFOCUS;
  Redraw(w);
  // Comes last because the parent may destroy the field while handling it.
  Notify(w, msg == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
  return 0;
}

LRESULT OnPenMove(Window* w, UINT, WPARAM, LPARAM lParam) {
  EditState* s = State(w);
  if (!s->tracking) return 0;
  // The anchor stays where the pen went down and the caret follows it. A caret out of view is
  // scrolled to, so dragging past an edge scrolls.
  SetSelection(w, s->anchor, IndexAtPoint(w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  return 0;
}

LRESULT OnPenUp(Window* w, UINT, WPARAM, LPARAM) {
  if (State(w)->tracking) {
    // Cleared before the release, so the drag is already over when the change of capture is
    // reported.
    State(w)->tracking = false;
    ReleaseCapture();
  }
  return 0;
}

LRESULT OnCaptureChanged(Window* w, UINT, WPARAM, LPARAM) {
  // Another window has taken the capture, so the drag ends without a release; the selection made
  // so far stays.
  State(w)->tracking = false;
  return 0;
}

LRESULT OnCopy(Window* w, UINT, WPARAM, LPARAM) {
  CopySelection(w);
  return 0;
}

LRESULT OnCut(Window* w, UINT, WPARAM, LPARAM) {
  // Deletes only what has reached the clipboard, so a failed copy loses no text.
  if (!IsReadOnly(w) && CopySelection(w)) UserEdit(w, u"");
  return 0;
}

LRESULT OnPaste(Window* w, UINT, WPARAM, LPARAM) {
  Paste(w);
  return 0;
}

LRESULT OnClear(Window* w, UINT, WPARAM, LPARAM) {
  if (!IsReadOnly(w)) UserEdit(w, u"");
  return 0;
}

LRESULT OnReplaceSel(Window* w, UINT, WPARAM, LPARAM lParam) {
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  bool cut = false;
  // Passes limited as false and does not go through UserEdit, so the text limit is not applied and
  // the parent gets no message. A null text deletes the selection.
  ReplaceSelection(w, text ? std::u16string(text) : std::u16string(), false, &cut);
  return 0;
}

LRESULT OnLimitText(Window* w, UINT, WPARAM wParam, LPARAM) {
  // Zero and values too large for the int field give the default. Text already longer than a new
  // limit is not cut; there is merely no room to add more.
  State(w)->limit =
      wParam == 0 || wParam > 0x7FFFFFFE ? kDefaultTextLimit : static_cast<int>(wParam);
  return 0;
}

LRESULT OnGetLimitText(Window* w, UINT, WPARAM, LPARAM) { return State(w)->limit; }

LRESULT OnGetLineCount(Window* w, UINT, WPARAM, LPARAM) {
  return static_cast<LRESULT>(State(w)->lines.size());
}

LRESULT OnGetFirstVisibleLine(Window* w, UINT, WPARAM, LPARAM) {
  return IsMultiLine(w) ? State(w)->topLine : 0;
}

LRESULT OnLineScroll(Window* w, UINT, WPARAM, LPARAM lParam) {
  // Only the vertical distance is used, and a single-line field ignores that as well.
  if (IsMultiLine(w)) ScrollLines(w, static_cast<int>(lParam));
  return 1;
}

LRESULT OnScrollCaret(Window* w, UINT, WPARAM, LPARAM) {
  ShowCaret(w);
  Redraw(w);
  return 1;
}

LRESULT OnSetReadOnly(Window* w, UINT, WPARAM wParam, LPARAM) {
  // Line breaks do not depend on this style, so the field needs only a redraw to show or hide its
  // caret.
  SetWindowStyle(w, wParam ? (w->Style() | ES_READONLY) : (w->Style() & ~ES_READONLY));
  Redraw(w);
  return 1;
}

// OnResize and OnFocus each stand here under two messages and tell them apart by msg, so they must
// keep looking at it.
const ClassMessageEntry kEditMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_SIZE, OnResize},
    {WM_SETFONT, OnResize},
    {WM_SETTEXT, OnSetText},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
    {WM_ENABLE, OnEnable},
    {WM_SETFOCUS, OnFocus},
    {WM_KILLFOCUS, OnFocus},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_MOUSEMOVE, OnPenMove},
    {WM_LBUTTONUP, OnPenUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnChar},
    {WM_VSCROLL, OnVScroll},
    {WM_COPY, OnCopy},
    {WM_CUT, OnCut},
    {WM_PASTE, OnPaste},
    {WM_CLEAR, OnClear},
    {EM_GETSEL, OnGetSel},
    {EM_SETSEL, OnSetSel},
    {EM_REPLACESEL, OnReplaceSel},
    {EM_LIMITTEXT, OnLimitText},
    {EM_GETLIMITTEXT, OnGetLimitText},
    {EM_GETLINECOUNT, OnGetLineCount},
    {EM_GETFIRSTVISIBLELINE, OnGetFirstVisibleLine},
    {EM_LINESCROLL, OnLineScroll},
    {EM_SCROLLCARET, OnScrollCaret},
    {EM_SETREADONLY, OnSetReadOnly},
};

}  // namespace

LRESULT EditProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchClassMessage(kEditMessages, w, msg, wParam, lParam);
}
