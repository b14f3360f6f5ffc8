/*
 * Runs CheckMarkup over literal texts and checks both of its results, the returned verdict and the
 * messages it appends. A table of accepted and rejected texts covers the verdict for headwords and
 * definitions. A second test pins the exact wording and byte offsets, including NUL bytes, which
 * the table cannot hold.
 */
#include "tools/qvx/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvx {
namespace {

struct Case {
  // A C string ends at its first NUL, so a text containing one cannot be a row here.
  const char* text;
  EntryPart part;
  bool ok;
};

constexpr EntryPart kH = EntryPart::kHeadword;
constexpr EntryPart kD = EntryPart::kDefinition;

TEST(CheckMarkup, AcceptsExactlyTheReadersConstructs) {
  const std::vector<Case> cases = {
      {"plain words", kH, true},
      {"bond<sup>2</sup>", kH, true},
      {"<font size=\"2\">x</font>", kH, true},
      {"<font size=\"22\">x</font>", kH, false},   // 16-byte font tag
      {"x</fo>", kH, false},                        // 6-byte closing font tag
      {"M&#38;A", kH, true},
      {"S&P 500", kH, true},                        // a lone '&' is a character here
      {"AT&#38T", kH, false},                       // "&#" without its ';'
      {"&#x26;", kH, false},
      {"<b>x</b>", kH, false},                      // bold is not a headword construct
      {"a<sup>1</sup><sub>2</sub>", kH, true},
      {"<sup>x", kH, false},                        // not closed
      {"x</sup>", kH, false},                       // closed before opened
      {"<sup><sub>x</sub></sup>", kH, false},       // nested
      {"<sup>x</sub>", kH, false},                  // another name closes
      {"<supx>", kH, false},                        // four letters
      {"one<br>two", kD, true},
      {"one<br/>two", kD, false},
      {"<b>x</b> <i>y</i> <u>z</u>", kD, true},
      {"<bold>x", kD, false},
      {"<b >x</b>", kD, false},
      {"x<sup>2</sup>", kD, true},
      {"&#123; and &amp; and &nbsp;", kD, true},
      {"R&D", kD, false},
      {"&#;", kD, false},
      {"&#12", kD, false},                          // no ';'
      {"a < b", kD, false},
      {"a > b", kD, true},
      {"", kD, true},
  };
  for (const auto& c : cases) {
    // Fresh for each row, because CheckMarkup appends and never clears.
    std::vector<std::string> problems;
    EXPECT_EQ(CheckMarkup(c.text, c.part, &problems), c.ok) << c.text;
    EXPECT_EQ(problems.empty(), c.ok) << c.text;
  }
}

TEST(CheckMarkup, NamesThePartAndOffset) {
  std::vector<std::string> problems;
  CheckMarkup("ab<font>", kD, &problems);
  // ASSERT stops the test here, so problems[0] is not read from an empty vector.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "definition byte 2: font tag must be exactly 15 bytes");
  problems.clear();
  // The explicit length 3 keeps the bytes after the NUL.
  CheckMarkup(std::string("a\0b", 3), kH, &problems);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0], "headword byte 1: NUL byte");
  // Nor inside a font tag, whose bytes are otherwise skipped unread.
  for (EntryPart part : {kH, kD}) {
    problems.clear();
    // The tag has its full 15 bytes, so only the NUL at byte 4 is reported, once.
    CheckMarkup(std::string("<fAA\0AAAAAAAAA>x</fabc>", 23), part, &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], std::string(part == kH ? "headword" : "definition") + " byte 4: NUL byte");
    problems.clear();
    // Opening tag 15 bytes, x 1, then "</f" 3: the NUL stands at byte 19.
    CheckMarkup(std::string("<fAAAAAAAAAAAA>x</f\0bc>", 23), part, &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], std::string(part == kH ? "headword" : "definition") + " byte 19: NUL byte");
  }
}

}  // namespace
}  // namespace qvx
