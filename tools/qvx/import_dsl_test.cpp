// DSL source dictionaries: the committed sample (UTF-16 with its byte order
// mark) read whole, and the tags one by one.

#include "tools/qvx/import_dsl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/qvx/markup.h"

namespace {

// The stream is opened in binary because newline translation on some platforms would corrupt
// UTF-16 bytes. A sample that cannot be opened gives an empty string, so it shows up as failed
// expectations in the test.
std::string ReadSample() {
  std::ifstream in(std::string(QVX_TESTDATA) + "/sample.dsl", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A macro, so that it joins neighbouring literals. Each literal ends its own hex escape, so the
// "1" of "1. Farbe" is not read as part of \xA0.
#define NBSP "\xC2\xA0"

TEST(Dsl, ReadsTheSampleCardsWithTheirHeader) {
  const std::string text = qvx::DslToUtf8(ReadSample());
  qvx::DslSource src = qvx::ParseDsl(text, "sample.dsl");
  EXPECT_EQ(src.name, "Sample English-German");
  EXPECT_EQ(src.indexLanguage, "English");
  EXPECT_EQ(src.contentsLanguage, "German");
  EXPECT_EQ(src.cards, 2);
  EXPECT_EQ(src.media, 1);
  // Two cards give four entries because an entry is made for each form a headword is found by.
  // This is an ASSERT since the indexing below needs all four.
  ASSERT_EQ(src.entries.size(), 4u);
  EXPECT_EQ(src.entries[0].headword, "colour");
  EXPECT_EQ(src.entries[1].headword, "color");
  EXPECT_EQ(src.entries[1].definition, src.entries[0].definition);
  // The literal is split after \xA4 because the "f" that follows is itself a hex digit and would
  // extend the escape.
  EXPECT_EQ(src.entries[0].definition,
            "<b>colour</b> \xCB\x88k\xCA\x8Cl\xC9\x99 <i>n</i><br>"
            NBSP NBSP "1. Farbe f<br>"
            NBSP NBSP NBSP NBSP "<font size=\"2\">a bright colour \xE2\x80\x94 eine kr\xC3\xA4""ftige Farbe</font><br>"
            NBSP NBSP "2. <i>(of a flag)</i> <i>Fahne</i>, see <b>flag</b> and <b>banner</b><br>"
            NBSP NBSP "x<sup>2</sup> [sic] a ~ b &amp; &lt;c&gt;");
  EXPECT_EQ(src.entries[2].headword, "flag");
  EXPECT_EQ(src.entries[3].headword, "wave");
  EXPECT_EQ(src.entries[3].definition, "winken<u>!!</u>");
  EXPECT_EQ(src.entries[0].origin, "sample.dsl:5");
  for (const auto& e : src.entries) {
    std::vector<std::string> problems;
    EXPECT_TRUE(qvx::CheckMarkup(e.definition, qvx::EntryPart::kDefinition, &problems))
        << e.definition << (problems.empty() ? "" : problems[0]);
    EXPECT_TRUE(qvx::CheckMarkup(e.headword, qvx::EntryPart::kHeadword, &problems)) << e.headword;
  }
}

TEST(Dsl, ReadsEachEncoding) {
  const std::string utf8 = "#NAME \"N\"\n\nw\n\t[trn]\xC3\xA9t\xC3\xA9[/trn]\n";
  // The same lines as UTF-16, either byte order.
  auto utf16 = [](const std::u16string& s, bool big) {
    std::string out;
    for (char16_t c : s) {
      // U+00E9 splits into 00 and E9, written E9 00 in little-endian order and 00 E9 in
      // big-endian.
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += big ? hi : lo;
      out += big ? lo : hi;
    }
    return out;
  };
  const std::u16string u = u"#NAME \"N\"\n\nw\n\t[trn]\u00e9t\u00e9[/trn]\n";
  const std::string expected = "\xC3\xA9t\xC3\xA9";
  // The last input has no byte order mark, so only its NUL bytes tell it from UTF-8.
  for (const std::string& bytes :
       {utf8, "\xEF\xBB\xBF" + utf8, "\xFF\xFE" + utf16(u, false), "\xFE\xFF" + utf16(u, true),
        utf16(u, false)}) {
    qvx::DslSource src = qvx::ParseDsl(qvx::DslToUtf8(bytes), "x");
    ASSERT_EQ(src.entries.size(), 1u);
    EXPECT_EQ(src.entries[0].definition, expected);
    EXPECT_EQ(src.name, "N");
  }
  // Bytes that are not UTF-8 are read as Windows-1252.
  qvx::DslSource latin = qvx::ParseDsl(qvx::DslToUtf8("w\n\tcaf\xE9\n"), "x");
  ASSERT_EQ(latin.entries.size(), 1u);
  // E9 opens a three-byte sequence in UTF-8, but a newline follows it here, so it is taken as
  // U+00E9, which is C3 A9.
  EXPECT_EQ(latin.entries[0].definition, "caf\xC3\xA9");
}

// An inner [/ex] ends only the inner [ex], so "three" stays in the small font. An unclosed [s]
// drops the text up to the end of the body.
TEST(Dsl, ClosesWhatTheSourceLeavesOpenAndSurvivesBrokenTags) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"[b]bold [i]both", "<b>bold <i>both</i></b>"},
      {"[/b]stray [/ex]closers", "stray closers"},
      {"[ex]one [ex]two[/ex] three", "<font size=\"2\">one two three</font>"},
      {"[sup]a[sub]b[/sub][/sup]", "<sup>ab</sup>"},
      {"open [bracket with no end", "open [bracket with no end"},
      {"[s]cut off", ""},
      {"<<lone", "<b>lone</b>"},
      {"a >> b", "a &gt;&gt; b"},
  };
  for (const Case& c : cases) {
    // The call needs somewhere to count media, but the count is not checked here.
    int64_t media = 0;
    const std::string got = qvx::DslBodyToMarkup(c.in, "w", &media);
    EXPECT_EQ(got, c.out) << c.in;
    std::vector<std::string> problems;
    // Matching the table is not enough: the expected text must itself be markup that CheckMarkup
    // accepts.
    EXPECT_TRUE(qvx::CheckMarkup(got, qvx::EntryPart::kDefinition, &problems)) << c.in;
  }
}

}  // namespace
