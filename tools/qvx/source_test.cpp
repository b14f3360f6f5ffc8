/*
 * Feeds short texts to SourceReader::Read and checks the entries, options and error messages it
 * gathers. The reader keeps its state between calls, so a test uses one reader for several sources
 * where their interplay matters and a fresh reader for each case elsewhere. Error texts are
 * compared in full, so a change of wording, line number or byte offset shows up here.
 */
#include "tools/qvx/source.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

// Mixes CR LF and LF endings in one source; the expected values show that no CR is left in them.
TEST(SourceReader, ReadsHeaderAndEntries) {
  SourceReader r;
  r.Read("#id: 42\r\n#name: Finance\n#title: T\n#rights: &#169; R\n#about: A\n"
         "#string1: s1\n#string2: s2\n#string5: s5\n\n"
         "bond\tA loan.\r\n#1 rated\tfirst\tin class\n-ism\tsuffix\n",
         "a.tsv");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.options.id, 42);
  EXPECT_EQ(r.options.name, "Finance");
  EXPECT_EQ(r.options.title, "T");
  // Rights are markup, so the reference is kept as written.
  EXPECT_EQ(r.options.rights, "&#169; R");
  EXPECT_EQ(r.options.about, "A");
  EXPECT_EQ(r.options.string1, "s1");
  EXPECT_EQ(r.options.string2, "s2");
  EXPECT_EQ(r.options.string5, "s5");
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].headword, "bond");
  EXPECT_EQ(r.entries[0].definition, "A loan.");
  // Eight header lines and an empty one come before the entry: empty lines are skipped but still
  // counted.
  EXPECT_EQ(r.entries[0].origin, "a.tsv:10");
  EXPECT_EQ(r.entries[1].headword, "#1 rated");  // '#' without a known key is an entry
  // Only the first TAB separates; the second belongs to the definition.
  EXPECT_EQ(r.entries[1].definition, "first\tin class");
  EXPECT_EQ(r.entries[2].headword, "-ism");
}

// Reads two sources with one reader: line numbers start again with each source, while the header
// keys already given are remembered across them.
TEST(SourceReader, ReportsBadLinesWithTheirNumbers) {
  SourceReader r;
  r.Read("#id: 1\nbond\tx\nno tab here\n#colour: red\n", "a.tsv");
  r.Read("share\ty\n#id: 2\n#name: " + std::string(50, 'n') + "\n#id: zz\n", "b.tsv");
  // "#id: zz" is reported as a repeated key, not as a bad number, so the repeat is what counts for
  // a key already given. The name has 50 bytes, one over the limit.
  const std::vector<std::string> expected = {
      "a.tsv:3: no TAB between headword and definition",
      "a.tsv:4: unknown header line (no TAB for an entry)",
      "b.tsv:2: header key 'id' already given at a.tsv:1",
      "b.tsv:3: name is longer than 49 bytes",
      "b.tsv:4: header key 'id' already given at a.tsv:1",
  };
  EXPECT_EQ(r.errors, expected);
  // Bad lines do not stop the reading: the good entry of each source is kept.
  EXPECT_EQ(r.entries.size(), 2u);
  // The first value stays when a key is repeated.
  EXPECT_EQ(r.options.id, 1);
}

TEST(SourceReader, ParsesIds) {
  struct Case {
    const char* text;
    bool ok;
    int32_t id;
  };
  // Hexadecimal covers all 32 bits, so 0xFFFFFFFF gives -1, while decimal must fit a signed 32-bit
  // number: 2147483648 is one too many. Trailing letters and an empty value are errors.
  const std::vector<Case> cases = {{"0", true, 0},          {"-7", true, -7},
                                   {"0x10", true, 16},      {"0xFFFFFFFF", true, -1},
                                   {"2147483648", false, 0}, {"12a", false, 0},
                                   {"", false, 0}};
  for (const auto& c : cases) {
    SourceReader r;
    r.Read(std::string("#id: ") + c.text + "\n", "s.tsv");
    EXPECT_EQ(r.errors.empty(), c.ok) << c.text;
    // The id is checked only for accepted values; nothing is promised about it after an error.
    if (c.ok) {
      EXPECT_EQ(r.options.id, c.id) << c.text;
    }
  }
}

// A bare '&' is accepted in a headword but not in a definition, so only the third line is
// reported. Byte offsets count from 0 within the definition: 'R' is byte 0 and '&' byte 1.
TEST(SourceReader, ReportsMarkupWithItsLine) {
  SourceReader r;
  r.Read("ok\tfine\nR&D\tx\nlate\tR&D\n", "a.tsv");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0],
            "a.tsv:3: definition byte 1: '&' must begin a reference (\"&#123;\" or \"&name;\")");
  // The entry with the error is still added.
  EXPECT_EQ(r.entries.size(), 3u);
}

TEST(SourceReader, RefusesWhatTheReaderWouldMisread) {
  std::string manyBad;
  // Each line has one error, 25 in all, which is 5 over kMaxErrorsPerSource.
  for (int k = 0; k < 25; ++k) manyBad += "w" + std::to_string(k) + "\tR&D\n";
  std::vector<std::string> twentyShown;
  for (int k = 1; k <= 20; ++k) {
    twentyShown.push_back("s.tsv:" + std::to_string(k) +
                          ": definition byte 1: '&' must begin a reference (\"&#123;\" or \"&name;\")");
  }
  // The closing message counts the rest and names the source without a line.
  twentyShown.push_back("s.tsv: 5 more problems not shown");
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> errors;
  };
  // An empty error list means the text must be accepted. The headword limit applies to the plain
  // text: the marked-up headword is 224 bytes raw but only 191 without its tags, so it passes. A
  // lone CR does not end a line, so that case is one line and gives one error at the first CR.
  const std::vector<Case> cases = {
      {"byte-order mark before a header line", "\xEF\xBB\xBF#title: T\nbond\tx\n", {}},
      {"plain headword of 199 bytes", std::string(199, 'h') + "\tx\n", {}},
      {"plain headword of 200 bytes", std::string(200, 'h') + "\tx\n",
       {"s.tsv:1: headword's plain text is 200 bytes; the reader keeps 199"}},
      {"long raw headword, short plain text",
       "<font size=\"2\">" + std::string(190, 'h') + "</font><sup>2</sup>\tx\n", {}},
      {"lone CR line ends", "a\tx\rb\ty\r",
       {"s.tsv:1: byte 3: carriage return without a line feed; lines end with LF or CR LF"}},
      {"invalid UTF-8 in a headword", "caf\xE9\tx\n", {"s.tsv:1: headword byte 3: invalid UTF-8"}},
      {"overlong form in a definition", "a\tb\xC0\xAF\n",
       {"s.tsv:1: definition byte 1: invalid UTF-8"}},
      {"surrogate in a definition", "a\t\xED\xA0\x80\n", {"s.tsv:1: definition byte 0: invalid UTF-8"}},
      {"invalid UTF-8 in a header string", "#title: \xFF\n", {"s.tsv:1: title byte 0: invalid UTF-8"}},
      {"well-formed multi-byte text", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x88\tx\n", {}},
      {"only the first 20 problems of a source", manyBad, twentyShown},
  };
  for (const auto& c : cases) {
    SourceReader r;
    r.Read(c.text, "s.tsv");
    EXPECT_EQ(r.errors, c.errors) << c.what;
  }
  // An empty error list does not show that the mark was removed, as it could have ended up in the
  // headword; so the values are checked here.
  SourceReader marked;
  marked.Read("\xEF\xBB\xBF" "bond\tx\n", "s.tsv");
  ASSERT_EQ(marked.entries.size(), 1u);
  EXPECT_EQ(marked.entries[0].headword, "bond");
  SourceReader header;
  header.Read("\xEF\xBB\xBF#title: T\n", "s.tsv");
  EXPECT_EQ(header.options.title, "T");
}

}  // namespace
}  // namespace qvx
