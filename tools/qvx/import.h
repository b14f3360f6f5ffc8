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

// The most bytes of markup one imported definition may have: the reader's
// page shows at most 1 MiB of source, so a longer one could never be read
// whole. Longer ones are skipped and counted, and their data is not read.
constexpr uint64_t kMaxDefinitionBytes = 1 << 20;
// The most bytes of entry text (headwords and distinct definitions) an
// import holds: as much as a dictionary file can address. An import that
// would hold more is refused.
constexpr int64_t kMaxImportBytes = INT32_MAX;

struct ImportStats {
  int64_t read = 0;              // entries in the source
  int64_t skippedLong = 0;       // headword over the reader's limit
  int64_t skippedEmpty = 0;      // no headword
  int64_t skippedNul = 0;        // a NUL byte in the headword or the definition
  int64_t skippedHuge = 0;       // definition over kMaxDefinitionBytes
  int64_t merged = 0;            // same headword and text as an earlier entry
  int64_t homographs = 0;        // entries numbered under a shared headword
  int64_t repaired = 0;          // entries whose bytes were not UTF-8
  int64_t reduced = 0;           // entries whose markup was reduced to text
  int64_t skippedFields = 0;     // data the reader cannot show (pictures, sounds)
  int64_t trailingBytes = 0;     // bytes after a gzip file's last member, ignored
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

// What an importer gathers: entries whose definitions are shared by every
// entry that points at the same data (one copy however many point at it).
struct ImportEntry {
  std::string headword;    // reader markup
  int32_t definition = -1;  // into ImportSet::definitions
  int64_t line = 0;         // where in the source: origin + line names it
};
struct ImportSet {
  std::string origin;       // "words.index:" or "words.idx: entry "
  std::vector<ImportEntry> entries;
  std::vector<std::string> definitions;
  int64_t heldBytes = 0;    // headwords and definitions held, against kMaxImportBytes
};

// True when the reader keeps a headword of this markup whole: its block
// holds it, and its plain text is at most 199 bytes.
bool HeadwordFits(const std::string& raw);

// Numbers homographs, skips what the reader cannot hold (both counted in
// stats), encodes and replaces out, writing it as it is encoded, then
// prints the summary to stderr. Returns the exit code.
[[nodiscard]] int FinishImport(ImportSet set, BuildOptions options, const std::string& out,
                               ImportStats stats);

// Numbers entries whose headwords are equal ("bank<sup>1</sup>",
// "bank<sup>2</sup>", in the order given) and merges an entry equal to an
// earlier one in both headword and definition. Counts both in stats. Time
// and memory grow linearly with the entries.
void NumberHomographs(std::vector<DictionaryEntry>* entries, ImportStats* stats);

}  // namespace qvx
