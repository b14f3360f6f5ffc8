/*
 * Checks the code page conversions and the settable clock at their edges: undefined bytes,
 * characters without a narrow form, buffers too small for the text, lone surrogates and a clock
 * pushed past its largest value.
 */
#include "platform/sys/code_page.h"

#include <gtest/gtest.h>

#include "platform/sys/clock.h"

namespace {

TEST(CodePage, WidensAndNarrowsWindows1252) {
  EXPECT_EQ(WidenCodePage("A\x80\x85\x9F\xA9\xE9\xFF"), u"A\u20AC\u2026\u0178\u00A9\u00E9\u00FF");
  EXPECT_EQ(WidenCodePage(std::string_view("ab\0cd", 5)), u"ab");
  // Starts at 1 because a zero unit ends the text and would narrow to nothing.
  for (int b = 1; b < 256; ++b) {  // every byte survives a round trip
    char16_t wide = WidenCodePageByte(static_cast<unsigned char>(b));
    char out[2];
    ASSERT_EQ(NarrowCodePage(std::u16string(1, wide), out, sizeof out), 1u) << b;
    EXPECT_EQ(static_cast<unsigned char>(out[0]), b);
  }
  char out[8];
  // The euro sign has a byte, the Chinese character and the surrogate pair give one '?' each, and
  // x follows: 4 bytes.
  EXPECT_EQ(NarrowCodePage(u"\u20AC\u4E2D\U0001F600x", out, sizeof out), 4u);
  EXPECT_STREQ(out, "\x80??x");
  EXPECT_EQ(NarrowCodePage(u"abcdefghij", out, sizeof out), 7u);  // cut, still terminated
  EXPECT_STREQ(out, "abcdefg");
}

TEST(CodePage, BoundedUtf8NeverSplitsACharacter) {
  char out[6];
  bool complete = true;
  // "ab" and the two-byte letter use 4 bytes; the euro sign needs 3 more and the NUL 1, which
  // makes 8 against a capacity of 6.
  EXPECT_EQ(Utf16ToUtf8Bounded(u"ab\u00E9\u20AC", out, sizeof out, &complete), 4u);
  EXPECT_STREQ(out, "ab\xC3\xA9");
  EXPECT_FALSE(complete);
  EXPECT_EQ(Utf16ToUtf8Bounded(u"\U0001F600", out, sizeof out, &complete), 4u);
  EXPECT_STREQ(out, "\xF0\x9F\x98\x80");
  EXPECT_TRUE(complete);
  EXPECT_EQ(Utf16ToUtf8Bounded(std::u16string(1, char16_t(0xD800)), out, sizeof out), 3u);
  EXPECT_STREQ(out, "\xEF\xBF\xBD");
}

TEST(Clock, ASetClockIsReadExactly) {
  SetClock(1000000000);
  EXPECT_TRUE(ClockIsSet());
  EXPECT_EQ(CurrentTime(), 1000000000);
  AdvanceClock(86400);
  EXPECT_EQ(CurrentTime(), 1000086400);
  SetClock(2147483000);
  AdvanceClock(10000);  // saturates rather than wrapping to 1901
  EXPECT_EQ(CurrentTime(), 2147483647);
  ClearClock();
  EXPECT_FALSE(ClockIsSet());
}

}  // namespace
