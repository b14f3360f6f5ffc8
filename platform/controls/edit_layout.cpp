/*
 * Measures text and cuts it into display lines, from scratch or by updating earlier results after
 * an edit. TextMeasurer keeps a screen context with the font selected, and the line functions
 * advance through the text with its Step, one character at a time. BreakLine makes one line from a
 * given start; BreakLines chains it over the text, while RebreakLines chains it only until old
 * lines can be reused. Both updating functions take the text after the change together with the
 * results from before it.
 */
#include "platform/controls/edit_layout.h"

#include <algorithm>

#include "platform/gfx/text.h"
#include "platform/win/paint.h"

namespace {

// Tab stops, in average character widths.
constexpr int kTabChars = 8;

}  // namespace

TextMeasurer::TextMeasurer(HFONT font) : dc_(GetDC(nullptr)) {
  // The font stays selected for this object's whole life, so it must not be deleted earlier.
  SelectObject(dc_, font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  cell_ = std::max(1, static_cast<int>(tm.tmHeight));
  // At least 1, because tab stops are found by dividing by it.
  tab_ = std::max(1, kTabChars * static_cast<int>(tm.tmAveCharWidth));
}

TextMeasurer::~TextMeasurer() { ReleaseDC(nullptr, dc_); }

std::vector<int> TextMeasurer::Positions(const std::u16string& text, int from, int to) const {
  std::vector<int> pos(static_cast<size_t>(to - from + 1), 0);
  int x = 0;
  int i = from;
  while (i < to) {
    if (text[static_cast<size_t>(i)] == u'\t') {
      // A tab already at a stop still advances: with stops every 40, x 39 goes to 40 and x 40 goes
      // to 80.
      x = (x / tab_ + 1) * tab_;
      ++i;
      pos[static_cast<size_t>(i - from)] = x;
      continue;
    }
    int j = i;
    while (j < to && text[static_cast<size_t>(j)] != u'\t') ++j;
    std::vector<int> dx(static_cast<size_t>(j - i), 0);
    SIZE size;
    GetTextExtentExPoint(dc_, text.data() + i, j - i, -1, nullptr, dx.data(), &size);
    // dx counts from the start of this run, so the x reached before the run is added.
    for (int k = 0; k < j - i; ++k) pos[static_cast<size_t>(i - from + k + 1)] = x + dx[k];
    x += size.cx;
    i = j;
  }
  return pos;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The boundary one character before / after i, never inside a pair.
int PrevBoundary(const std::u16string& t, int i) {
  if (i <= 0) return 0;
  --i;
  if (i > 0 && IsLowSurrogate(t[static_cast<size_t>(i)]) &&
      IsHighSurrogate(t[static_cast<size_t>(i - 1)])) {
    --i;
  }
  return i;
}

int NextBoundary(const std::u16string& t, int i) {
  const int n = static_cast<int>(t.size());
  if (i >= n) return n;
  ++i;
  if (i < n && IsLowSurrogate(t[static_cast<size_t>(i)]) &&
      IsHighSurrogate(t[static_cast<size_t>(i - 1)])) {
    ++i;
  }
  return i;
}

// Moves i off the middle of a pair.
int SnapBoundary(const std::u16string& t, int i) {
  i = std::clamp(i, 0, static_cast<int>(t.size()));
  if (i > 0 && i < static_cast<int>(t.size()) && IsLowSurrogate(t[static_cast<size_t>(i)]) &&
      IsHighSurrogate(t[static_cast<size_t>(i - 1)])) {
    --i;
  }
  return i;
}

int TextMeasurer::Step(const std::u16string& text, int i, int x, int* units) const {
  const int n = static_cast<int>(text.size());
  if (text[static_cast<size_t>(i)] == u'\t') {
    *units = 1;
    return (x / tab_ + 1) * tab_;
  }
  *units = i + 1 < n && IsHighSurrogate(text[static_cast<size_t>(i)]) &&
                   IsLowSurrogate(text[static_cast<size_t>(i + 1)])
               ? 2
               : 1;
  SIZE size;
  GetTextExtentPoint32(dc_, text.data() + i, *units, &size);
  return x + size.cx;
}

BrokenLine BreakLine(const std::u16string& t, int s, int width, const TextMeasurer& m) {
  const int n = static_cast<int>(t.size());
  // The units from s that fit, up to the paragraph's end.
  int i = s;
  int x = 0;
  while (i < n && t[static_cast<size_t>(i)] != u'\r' && t[static_cast<size_t>(i)] != u'\n') {
    int units = 1;
    const int next = m.Step(t, i, x, &units);
    // A character that ends exactly at width still fits.
    if (next > width) break;
    x = next;
    i += units;
  }
  if (i >= n || t[static_cast<size_t>(i)] == u'\r' || t[static_cast<size_t>(i)] == u'\n') {
    // The rest of the paragraph fits: the line ends at its break.
    int after = i;
    if (i < n) {
      after = i + 1;
      if (t[static_cast<size_t>(i)] == u'\r' && after < n &&
          t[static_cast<size_t>(after)] == u'\n') {
        ++after;
      }
    }
    // A break at the very end leaves i < n, so an empty line follows: "a" CR LF gives {0, 1, 3},
    // then {3, 3, 3} as the last.
    return {EditLine{s, i, after}, i >= n};
  }
  // The last space within the fitting part, or the one that does not fit:
  // the line ends after it.
  const int fit = i - s;
  int brk = -1;
  // The search begins at the unit that did not fit, so a space there may end the line past the
  // width. With room for four equally wide characters, "ab cd" has fit 4, finds the space at 2 and
  // breaks at 3.
  for (int j = s + fit; j > s; --j) {
    if (t[static_cast<size_t>(j)] == u' ') {
      brk = j + 1;
      break;
    }
  }
  if (brk < 0) brk = SnapBoundary(t, s + std::max(1, fit));
  // When nothing fits, s + 1 may lie inside a pair and snap back to s. Taking the whole pair makes
  // each line advance, without which BreakLines would not end.
  if (brk <= s) brk = NextBoundary(t, s);
  return {EditLine{s, brk, brk}, false};
}

std::vector<EditLine> BreakLines(const std::u16string& t, int width, const TextMeasurer& m) {
  std::vector<EditLine> lines;
  for (int s = 0;;) {
    const BrokenLine b = BreakLine(t, s, width, m);
    lines.push_back(b.line);
    if (b.last) break;
    s = b.line.next;
  }
  return lines;
}

int LineIn(const std::vector<EditLine>& lines, int index) {
  // Searching from the second line keeps the result at 0 or above.
  auto after = std::upper_bound(lines.begin() + 1, lines.end(), index,
                                [](int i, const EditLine& line) { return i < line.start; });
  return static_cast<int>(after - lines.begin()) - 1;
}

void RemeasureLine(const std::u16string& t, const TextMeasurer& m, int start, int removed,
                   int inserted, std::vector<int>* xs) {
  const int n = static_cast<int>(t.size());
  const int shift = inserted - removed;
  const int a = PrevBoundary(t, start);  // a boundary in the old text as well
  const int end = start + inserted;
  std::vector<int> measured;  // positions of boundaries a + 1 .. i
  int x = (*xs)[static_cast<size_t>(a)];
  int i = a;
  auto step = [&] {
    int units = 1;
    x = m.Step(t, i, x, &units);
    // Both units of a pair get the x after it, which keeps one entry per unit.
    for (int k = 0; k < units; ++k) measured.push_back(x);
    i += units;
  };
  while (i < end) step();
  if (i < n) step();
  if (std::find(t.begin() + i, t.end(), u'\t') != t.end()) {
    while (i < n) step();
  }
  // Inserting one unit at 1 in "abc" measures from a = 0 to i = 3, so io = 2: two old values go,
  // three come in, and the final one moves by delta.
  const int io = i - shift;  // the same boundary in the old text
  const int delta = x - (*xs)[static_cast<size_t>(io)];
  xs->erase(xs->begin() + a + 1, xs->begin() + io + 1);
  xs->insert(xs->begin() + a + 1, measured.begin(), measured.end());
  for (size_t k = static_cast<size_t>(i) + 1; k < xs->size(); ++k) (*xs)[k] += delta;
}

std::vector<EditLine> RebreakLines(const std::u16string& t, int width, const TextMeasurer& m,
                                   const std::vector<EditLine>& old, int start, int removed,
                                   int inserted) {
  const int shift = inserted - removed;
  const int from = std::max(0, LineIn(old, start) - 2);
  std::vector<EditLine> lines(old.begin(), old.begin() + from);
  for (int at = old[static_cast<size_t>(from)].start;;) {
    // Only past the change does at - shift name the same unit in the old text. With old starts 0,
    // 5, 10 and two units inserted at 6, a new line at 12 matches the old one at 10.
    if (at >= start + inserted) {
      auto same = std::lower_bound(old.begin(), old.end(), at - shift,
                                   [](const EditLine& line, int i) { return line.start < i; });
      if (same != old.end() && same->start == at - shift && same->start >= start + removed) {
        for (auto k = same; k != old.end(); ++k) {
          lines.push_back(EditLine{k->start + shift, k->end + shift, k->next + shift});
        }
        return lines;
      }
    }
    const BrokenLine b = BreakLine(t, at, width, m);
    lines.push_back(b.line);
    if (b.last) return lines;
    at = b.line.next;
  }
}
