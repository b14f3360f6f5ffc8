/*
 * Checks wrapping against a table of inputs with exact expected output, then the width against
 * values of COLUMNS, which the second test overwrites and finally removes from the process
 * environment.
 */
#include "platform/sys/help_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(HelpText, WrapsAtSpacesCountingCharactersNotBytes) {
  struct Case {
    const char* shows;
    std::string text;
    size_t width, indent, used;
    std::string wrapped;
  };
  const Case cases[] = {
      {"fits on one line", "a b c", 10, 0, 0, "a b c\n"},
      {"breaks before the word that would pass the width", "aaa bbb ccc", 7, 0, 0,
       "aaa bbb\nccc\n"},
      {"later lines are indented, the first starts after what is used", "aaa bbb ccc", 9, 2, 4,
       "aaa\n  bbb ccc\n"},
      {"a word longer than the line stands alone", "x abcdefghij y", 5, 0, 0,
       "x\nabcdefghij\ny\n"},
      {"runs of spaces are one", "a   b", 10, 0, 0, "a b\n"},
      {"a UTF-8 letter is one column", "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9", 5, 0, 0,
       "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width, c.indent, c.used), c.wrapped) << c.shows;
  }
  // At width 4 and indent 1, aa ends at column 3 and bb would end at 6, so it breaks; the empty
  // middle paragraph keeps its indent.
  EXPECT_EQ(WrapParagraphs("aa bb\n\ncc", 4, 1), " aa\n bb\n \n cc\n");
}

TEST(HelpText, WidthComesFromColumnsWhenItHoldsANumber) {
  setenv("COLUMNS", "100", 1);
  EXPECT_EQ(HelpWidth(), 100u);
  setenv("COLUMNS", "wide", 1);
  EXPECT_EQ(HelpWidth(), 80u);  // standard output is no terminal under the test runner
  // A well-formed number below the minimum of 20 is passed over just as a word is.
  setenv("COLUMNS", "5", 1);
  EXPECT_EQ(HelpWidth(), 80u);
  unsetenv("COLUMNS");
}

}  // namespace
