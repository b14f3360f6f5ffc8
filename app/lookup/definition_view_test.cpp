#include "app/lookup/definition_view.h"

#include <gtest/gtest.h>

namespace {

TEST(TrimJumpText, TrimsEachEndByItsOwnSet) {
  struct Case {
    const char* name;
    std::u16string in;
    std::u16string out;
  };
  const std::vector<Case> cases = {
      {"parentheses and a comma go", u"(margin),", u"margin"},
      {"a final full stop stays", u"U.S.", u"U.S."},
      {"a final exclamation mark stays", u"Bingo!", u"Bingo!"},
      {"a leading full stop and exclamation mark go", u"!.com", u"com"},
      {"a leading line break stays", u"\r\nyield", u"\r\nyield"},
      {"trailing line breaks go", u"yield\r\n", u"yield"},
      {"inner characters stay", u" net (of) tax; ", u"net (of) tax"},
      {"only trimmed characters leave nothing", u"/\\:;<>()[]{}|=+_*~ \t", u""},
      {"every leading character", u"/\\.:;><)(,][|}{=+_*!~ \tx", u"x"},
      {"every trailing character", u"x/\\:;><)(,][|}{=+_*~ \t\r\n", u"x"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimJumpText(c.in), c.out) << c.name;
}

TEST(TrimJumpText, TheSetsHoldTwentyThreeCharactersEach) {
  EXPECT_EQ(std::u16string_view(kJumpLeadingTrim).size(), 23u);
  EXPECT_EQ(std::u16string_view(kJumpTrailingTrim).size(), 23u);
}

}  // namespace
