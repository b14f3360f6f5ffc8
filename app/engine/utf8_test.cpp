/*
 * Checks the decoder and the cut-point helper on byte strings that are whole, malformed or cut
 * short. Tables drive most of the cases: a row gives the bytes and the expected result, and its
 * what text is printed when it fails. A separate test decodes an array that has no terminator, so
 * there the limit alone has to stop the reading.
 */
#include "app/engine/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  int limit;
  std::u16string expected;
};

TEST(Utf8ToWide, DecodesAndReplacesMalformedBytes) {
  // Literals are split after a hex escape where the next character is itself a hex digit, as in
  // "\x80" "b", because the escape would swallow it. Rows with an inner NUL pass a length, since
  // the plain constructor would stop there.
  const std::vector<DecodeCase> cases = {
      {"ascii", "bond", 200, u"bond"},
      {"two-byte sequence", "caf\xC3\xA9", 200, u"caf\u00E9"},
      {"three-byte sequence", "\xE2\x82\xAC" "5", 200, u"\u20AC5"},
      {"stops at the NUL", std::string("ab\0cd", 5), 200, u"ab"},
      {"stops at the limit", "abcdef", 3, u"abc"},
      {"limit zero", "abc", 0, u""},
      {"lone continuation byte", "a\x80" "b", 200, u"a\uFFFDb"},
      {"sequence cut by the limit", "a\xC3\xA9", 2, u"a\uFFFD"},
      {"three-byte sequence cut by the limit", "\xE2\x82\xAC", 2, u"\uFFFD"},
      {"NUL inside a sequence ends it", std::string("\xC3\0\xA9", 3), 200, u"\uFFFD"},
      {"lead followed by ASCII", "\xC3" "A", 200, u"\uFFFDA"},
      {"overlong form", "\xC0\xBC", 200, u"\uFFFD"},
      {"surrogate", "\xED\xA0\x80", 200, u"\uFFFD"},
      {"four-byte sequence is one unit", "\xF0\x9F\x98\x80" "x", 200, u"\uFFFDx"},
      {"byte that never starts a sequence", "\xFF" "x", 200, u"\uFFFDx"},
  };
  for (const auto& c : cases) {
    // Exactly the room the decoder requires; limit 0 still needs one unit for the terminator. The
    // # fill keeps a forgotten terminator from passing as a leftover zero.
    std::vector<char16_t> out(c.limit + 1, u'#');
    // The buffer holds limit + 1 units; the text beyond the limit stays unread.
    std::string text = c.bytes;
    int n = Utf8ToWide(out.data(), text.c_str(), c.limit);
    EXPECT_EQ(std::u16string(out.data()), c.expected) << c.what;
    EXPECT_EQ(n, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST(Utf8ToWide, NeverReadsAtOrPastTheLimit) {
  // A lead byte as the last byte before the limit: the byte past it is poison.
  const char text[] = {'a', '\xE2', '\x82', '\xAC'};
  char16_t out[3];
  // E2 asks for two more bytes, but the limit falls right after it, so it becomes one replacement
  // unit: two units, then the zero.
  EXPECT_EQ(Utf8ToWide(out, text, 2), 2);
  EXPECT_EQ(out[0], u'a');
  EXPECT_EQ(out[1], kReplacementUnit);
  EXPECT_EQ(out[2], 0);
}

TEST(Utf8CutPoint, BacksOffOnlyAnUnfinishedSequence) {
  struct Case {
    const char* what;
    std::string bytes;
    int expected;
  };
  const std::vector<Case> cases = {
      {"ascii", "abc", 3},
      {"complete two-byte", "a\xC3\xA9", 3},
      {"lead at the end", "a\xC3", 1},
      {"two of three bytes", "a\xE2\x82", 1},
      {"complete three-byte", "a\xE2\x82\xAC", 4},
      {"empty", "", 0},
      {"stray continuation", "a\x80", 2},
  };
  for (const auto& c : cases) {
    // For "a\xE2\x82" the search steps back from 82 to the lead at 1; 1 + 3 is past 3, so the cut
    // is 1. The stray 80 leads back to "a", a complete one-byte sequence, so nothing is cut.
    EXPECT_EQ(Utf8CutPoint(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected) << c.what;
  }
}

}  // namespace
