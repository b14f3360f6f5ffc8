/*
 * Checks the two pure helpers behind a jump: the trimming of the copied text and the search for a
 * bold run around an offset. Neither needs a window; the bold run cases build their page from HTML
 * with BuildPageContent, so offsets are looked up in the resulting text and not written as
 * numbers.
 */
#include "app/lookup/definition_view.h"

#include <gtest/gtest.h>

#include "platform/html/html_content.h"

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

// The sizes agree although the sets differ: the trailing set lacks "." and "!" but has the
// carriage return and the line feed instead. The view's length leaves out the terminating null.
TEST(TrimJumpText, TheSetsHoldTwentyThreeCharactersEach) {
  EXPECT_EQ(std::u16string_view(kJumpLeadingTrim).size(), 23u);
  EXPECT_EQ(std::u16string_view(kJumpTrailingTrim).size(), 23u);
}

TEST(BoldRunAt, TakesTheWholeBoldRunOfTheBodyTextOnItsLine) {
  PageContent page;
  BuildPageContent("<h3>bond ladder</h3>A ladder. See also <b>reinvestment risk</b>, "
                   "<b>maturity</b>.<br><b>next</b>",
                   &page);
  // Gives the first place where the word occurs, which is why the plain text case asks for
  // "ladder." with its full stop: without it the heading "bond ladder" would be found. A word
  // missing from the page becomes an offset past the text, which BoldRunAt answers with false.
  auto at = [&](std::u16string_view word) {
    return static_cast<uint32_t>(page.text.find(word));
  };
  struct Case {
    const char* name;
    uint32_t offset;
    std::u16string run;  // empty: no run
  };
  const std::vector<Case> cases = {
      {"the first word of a cross-reference", at(u"reinvestment"), u"reinvestment risk"},
      {"its last word", at(u"risk"), u"reinvestment risk"},
      {"a run of one word, ending at a comma", at(u"maturity"), u"maturity"},
      {"a run on the next line stays there", at(u"next"), u"next"},
      {"plain text", at(u"ladder."), u""},
      {"the bold heading is no cross-reference", at(u"bond"), u""},
      {"past the text", static_cast<uint32_t>(page.text.size()), u""},
  };
  for (const Case& c : cases) {
    uint32_t b = 0, e = 0;
    const bool found = BoldRunAt(page, c.offset, &b, &e);
    EXPECT_EQ(found, !c.run.empty()) << c.name;
    if (found) {
      EXPECT_EQ(page.text.substr(b, e - b), c.run) << c.name;
    }
  }
}

}  // namespace
