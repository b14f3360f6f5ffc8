/*
 * Runs tables of inputs and expected results through SplitCommand and Soundex, with no library,
 * session or socket behind them.
 */
#include "tools/qvx/dict_protocol.h"

#include <gtest/gtest.h>

namespace {

TEST(DictProtocolTest, CommandWords) {
  struct Case {
    const char* line;
    bool ok;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"DEFINE wn dog", true, {"DEFINE", "wn", "dog"}},
      {"  MATCH  *\t. \"hot dog\"  ", true, {"MATCH", "*", ".", "hot dog"}},
      {"DEFINE wn 'it''s'", true, {"DEFINE", "wn", "it", "s"}},
      {"DEFINE wn \"say \\\"hi\\\"\"", true, {"DEFINE", "wn", "say \"hi\""}},
      {"DEFINE wn a\\ b", true, {"DEFINE", "wn", "a b"}},
      {"DEFINE wn \"open", false, {}},
      {"", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    EXPECT_EQ(qvx::SplitCommand(c.line, &words), c.ok) << c.line;
    // The words of a failed split are not compared, so what it leaves in them is free.
    if (c.ok) {
      EXPECT_EQ(words, c.words) << c.line;
    }
  }
}

TEST(DictProtocolTest, SoundexCodes) {
  // Unpacks the code from its top byte down, so R163 is held as 'R' << 24 | '1' << 16 | '6' << 8 |
  // '3'; 0 becomes "".
  auto code = [](const char* text) {
    const uint32_t c = qvx::Soundex(text);
    return c == 0 ? std::string() : std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
  };
  EXPECT_EQ(code("Robert"), "R163");
  EXPECT_EQ(code("Rupert"), "R163");
  EXPECT_EQ(code("Ashcraft"), "A261");  // h does not part the s and the c
  // c and z share a 2; k is 2 again after the vowel.
  EXPECT_EQ(code("Tymczak"), "T522");
  EXPECT_EQ(code("Pfister"), "P236");   // the first letter's code is not repeated
  EXPECT_EQ(code("Lee"), "L000");
  EXPECT_EQ(code("123"), "");
}

}  // namespace
