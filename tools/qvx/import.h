#pragma once
// What the importers share: turning foreign entry text into the reader's
// markup, numbering homographs, skipping what the reader cannot hold, and
// writing the file with a progress line and a summary.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace qvx {

// Plain text as reader markup: '&', '<' and '>' escaped, each line break
// (LF, CR LF or, with literalBreaks, the two characters "\n") a "<br>".
// Spaces at the start and end of a line are dropped and runs of spaces and
// TABs become one space: the page collapses them the same way.
std::string PlainToMarkup(std::string_view text, bool literalBreaks = false);

// HTML (or markup in its manner) reduced to what the reader renders: <b>,
// <i>, <u> (from b/strong, i/em/cite/var, u/ins), <br> (from br and the ends
// of paragraphs, list items, rows, divisions and headings), <sup> and <sub>
// (not nested); character references become the characters, save &amp;,
// &lt; and &gt;; everything else is dropped, its text kept. With
// breakOnNewline a line feed in the text is a line break (markup whose
// newlines are significant); otherwise it is a space.
// xdxf: keys (<k>) in bold, examples (<ex>) in italics.
std::string HtmlToMarkup(std::string_view html, bool breakOnNewline, bool xdxf = false);

// A headword as reader markup: '<' and '>' as numeric references, spaces
// collapsed, nothing else touched.
std::string HeadwordToMarkup(std::string_view text);

// Text in UTF-8: a byte that starts no well-formed sequence is taken as
// Windows-1252 (Latin-1 for its holes). True when something was repaired.
bool RepairUtf8(std::string* text);

// The code of the character reference at text[at] (an '&': "&#N;", "&#xH;"
// or one of HTML's common names) and its length in bytes; 0 when none
// stands there.
size_t ParseReference(std::string_view text, size_t at, uint32_t* code);

struct ImportStats {
  int64_t read = 0;              // entries in the source
  int64_t skippedLong = 0;       // headword over the reader's limit
  int64_t skippedEmpty = 0;      // no headword
  int64_t merged = 0;            // same headword and text as an earlier entry
  int64_t homographs = 0;        // entries numbered under a shared headword
  int64_t repaired = 0;          // entries whose bytes were not UTF-8
  int64_t reduced = 0;           // entries whose markup was reduced to text
  int64_t skippedFields = 0;     // data the reader cannot show (pictures, sounds)
  std::string notes;             // further lines for the summary
};

// Shows "LABEL: N of M" on stderr when it is a terminal, at most ~100 times.
class Progress {
 public:
  Progress(const char* label, int64_t total);
  void Update(int64_t done);
  void Done();

 private:
  const char* label_;
  int64_t total_;
  int64_t step_;
  int64_t next_ = 0;
  bool terminal_;
  bool shown_ = false;
};

// Numbers homographs, skips what the reader cannot hold (both counted in
// stats), encodes and replaces out, then prints the summary to stderr.
// Returns the exit code.
[[nodiscard]] int FinishImport(std::vector<DictionaryEntry> entries, BuildOptions options,
                               const std::string& out, ImportStats stats);

// Numbers entries whose headwords are equal ("bank<sup>1</sup>",
// "bank<sup>2</sup>", in the order given) and merges an entry equal to an
// earlier one in both headword and definition. Counts both in stats.
void NumberHomographs(std::vector<DictionaryEntry>* entries, ImportStats* stats);

}  // namespace qvx
