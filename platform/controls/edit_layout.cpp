#include "platform/controls/edit_layout.h"

#include <algorithm>

#include "platform/gfx/text.h"
#include "platform/win/paint.h"

namespace {

// Tab stops, in average character widths.
constexpr int kTabChars = 8;

}  // namespace

TextMeasurer::TextMeasurer(HFONT font) : dc_(GetDC(nullptr)) {
  SelectObject(dc_, font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  GetTextMetrics(dc_, &tm);
  cell_ = std::max(1, static_cast<int>(tm.tmHeight));
  tab_ = std::max(1, kTabChars * static_cast<int>(tm.tmAveCharWidth));
}

TextMeasurer::~TextMeasurer() { ReleaseDC(nullptr, dc_); }

std::vector<int> TextMeasurer::Positions(const std::u16string& text, int from, int to) const {
  std::vector<int> pos(static_cast<size_t>(to - from + 1), 0);
  int x = 0;
  int i = from;
  while (i < to) {
    if (text[static_cast<size_t>(i)] == u'\t') {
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

// Breaks the text into lines for the given width.
std::vector<EditLine> BreakLines(const std::u16string& t, int width, const TextMeasurer& m) {
  std::vector<EditLine> lines;
  const int n = static_cast<int>(t.size());
  int p = 0;
  for (;;) {
    int q = p;
    while (q < n && t[static_cast<size_t>(q)] != u'\r' && t[static_cast<size_t>(q)] != u'\n') ++q;
    int after = q;
    if (q < n) {
      after = q + 1;
      if (t[static_cast<size_t>(q)] == u'\r' && after < n && t[static_cast<size_t>(after)] == u'\n') {
        ++after;
      }
    }
    // Wrap the paragraph [p, q).
    int s = p;
    for (;;) {
      std::vector<int> pos = m.Positions(t, s, q);
      int fit = 0;
      while (fit < q - s && pos[static_cast<size_t>(fit + 1)] <= width) ++fit;
      if (fit == q - s) {
        lines.push_back(EditLine{s, q, after});
        break;
      }
      // The last space within the fitting part, or the one that does not
      // fit: the line ends after it.
      int brk = -1;
      for (int j = s + fit; j > s; --j) {
        if (t[static_cast<size_t>(j)] == u' ') {
          brk = j + 1;
          break;
        }
      }
      if (brk < 0) brk = SnapBoundary(t, s + std::max(1, fit));
      if (brk <= s) brk = NextBoundary(t, s);
      lines.push_back(EditLine{s, brk, brk});
      s = brk;
    }
    if (q >= n) break;
    p = after;
  }
  return lines;
}
