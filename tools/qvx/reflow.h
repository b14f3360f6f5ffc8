#pragma once
// Plain-text entries as flowing reader markup. dictd databases and the
// plain-text fields of StarDict dictionaries are wrapped by hand at some
// width; on the reader's narrow page those hard breaks make short, ragged
// lines. Reflow joins the lines back into the paragraphs the text means:
//
// - a blank line ends a paragraph;
// - a line that begins with a sense number or a list mark ("1.", "2:",
//   "n 1:", "(a)", "- ", "* ") begins one;
// - a line indented deeper than the paragraph's own lines begins one, and
//   so does one that steps back out of it;
// - a line that stops well short of the text's width was ended on purpose,
//   so the next one begins a paragraph (lists of short lines stay lines);
// - a block of columns or rules (a table) keeps its lines as they are.
//
// Paragraphs are separated by one "<br>". Words in braces ("{domestic
// dog}", dictd's cross-references) become bold, the braces dropped, so
// that the reader's Jump follows them; a first line that only repeats the
// headword is dropped, since the page heads the entry with it already.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct ReflowOptions {
  // The width the source was wrapped at, in characters (FillWidth below);
  // 0 keeps every line break that is not plainly a wrap.
  int fillWidth = 0;
  bool braceReferences = true;  // "{word}" is a cross-reference
};

// The width that most of a source's wrapped lines reach: from a sample of
// its entries' texts, the 95th percentile of the lengths of lines that are
// followed by another line of the same block. 0 when the sample shows no
// wrapping: too few such lines, or fewer than half of them ending within 15
// columns of that width (lines broken by hand, as in word lists).
int FillWidth(const std::vector<std::string>& sample);

// One entry's text as markup; headword is the entry's own (as the source
// gives it), to drop a first line that only repeats it.
std::string Reflow(std::string_view text, std::string_view headword, const ReflowOptions& options);

// Text with "{word}" references as markup: escaped, each reference in bold.
// Line breaks are not touched (the caller has joined them).
std::string ReferencesToMarkup(std::string_view text, bool braceReferences);

// True when line only repeats headword: equal ignoring ASCII case, spaces
// and a trailing colon.
bool RepeatsHeadword(std::string_view line, std::string_view headword);

// Texts reflowed as they stream in, in any order: the first kFillSample
// are held until their width is known (FillWidth), the rest go straight
// through. Each text comes with the number its caller knows it by.
constexpr size_t kFillSample = 4000;
class ReflowQueue {
 public:
  // emit(number, markup) takes each result; false from it stops the queue
  // (Add and Finish return false from then on).
  using Emit = std::function<bool(int32_t, std::string)>;
  ReflowQueue(bool braceReferences, Emit emit);

  // The text of number k, under headword (to drop a first line that only
  // repeats it).
  [[nodiscard]] bool Add(int32_t k, std::string text, std::string headword);
  // Reflows what is still held.
  [[nodiscard]] bool Finish();

 private:
  [[nodiscard]] bool Flush();
  struct Held {
    int32_t k;
    std::string text, headword;
  };
  std::vector<Held> held_;
  ReflowOptions options_;
  bool widthKnown_ = false;
  bool ok_ = true;
  Emit emit_;
};

// StarDict's link markup as bold, before the HTML is reduced: an anchor to
// "bword://" (HTML fields) and <kref> (XDXF fields). Other anchors stay.
std::string LinksToBold(std::string_view html);

}  // namespace qvx
