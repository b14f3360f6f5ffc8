#pragma once
// The text layout of an edit field: measuring with tab stops, character
// boundaries that never split a surrogate pair, and breaking a text into
// lines for a width.

#include <string>
#include <vector>

#include "platform/gfx/dc.h"

// One displayed line: the units [start, end) show, and the next line
// begins at next (past the line break, if any).
struct EditLine {
  int start = 0;
  int end = 0;
  int next = 0;
  bool operator==(const EditLine&) const = default;
};

// A screen context with a font (null: the default GUI font), for measuring.
class TextMeasurer {
 public:
  explicit TextMeasurer(HFONT font);
  ~TextMeasurer();
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  // The font's cell height.
  int Cell() const { return cell_; }
  // The x offset of every boundary of text[from, to) from the boundary at
  // from, which lies at a tab origin: to - from + 1 values. Tabs advance to
  // the next multiple of eight average character widths.
  std::vector<int> Positions(const std::u16string& text, int from, int to) const;
  // One character at text[i] drawn at x (from the line's tab origin): the x
  // after it, and in *units the units it takes (2 for a surrogate pair).
  // Summing steps gives exactly what Positions gives. REQUIRES: i < size.
  int Step(const std::u16string& text, int i, int x, int* units) const;

 private:
  HDC dc_;
  int cell_ = 1;
  int tab_ = 1;
};

bool IsHighSurrogate(char16_t c);
bool IsLowSurrogate(char16_t c);
// The boundary one character before / after i, never inside a pair.
int PrevBoundary(const std::u16string& t, int i);
int NextBoundary(const std::u16string& t, int i);
// i cut to the text and moved off the middle of a pair.
int SnapBoundary(const std::u16string& t, int i);

// Breaks t into lines no wider than width: at CR LF, CR and LF, and after
// the last space that lets a line fit (a word wider than width on its own
// breaks between characters). At least one line, and every unit of t in
// exactly one line. Measures each unit once or twice, whatever the length of
// the paragraphs.
std::vector<EditLine> BreakLines(const std::u16string& t, int width, const TextMeasurer& m);

// The line of lines (as BreakLines makes them) that holds unit index: the
// last one starting at or before it. REQUIRES: lines not empty.
int LineIn(const std::vector<EditLine>& lines, int index);

// The one line of BreakLines that starts at s, a line start; last is true
// for the text's last line. It depends on t[s..] alone, and on no more of it
// than the line and the unit after what fits.
struct BrokenLine {
  EditLine line;
  bool last = false;
};
BrokenLine BreakLine(const std::u16string& t, int s, int width, const TextMeasurer& m);

// The positions of a single line (what m.Positions(t, 0, size) gives) after
// units [start, start + removed) of the text were replaced by `inserted`
// units; *xs holds the old text's positions and is brought up to date. What
// stands before the change keeps its positions; one character before it and
// one after it are measured again with the change (a surrogate pair may form
// or break there); the rest moves by the change's width, unless a tab
// follows, whose stop may move by less: then the rest is measured.
void RemeasureLine(const std::u16string& t, const TextMeasurer& m, int start, int removed,
                   int inserted, std::vector<int>* xs);

// BreakLines(t, width, m) for a text whose units [start, start + removed)
// were replaced by `inserted` units, given old, the lines of the text before
// the change for the same width. A line depends on the text from its start
// to the unit after what fits, which lies at most at the start of the line
// two below it: so the lines from two above the changed one are broken
// again, until one starts past the change where an old line started; from
// there the old lines stand, moved by the change.
std::vector<EditLine> RebreakLines(const std::u16string& t, int width, const TextMeasurer& m,
                                   const std::vector<EditLine>& old, int start, int removed,
                                   int inserted);
