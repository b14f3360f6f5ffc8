/*
 * Checks headword patterns at two levels. The first two tests give the matcher, the wildcard test
 * and the unescaping plain text directly, with no folding, so their patterns and keys are already
 * in lower case. The last goes through a small set of headword keys, where the pattern is folded
 * and its literal start narrows the records before each is matched.
 */
#include "tools/qvx/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sys/file_system.h"
#include "tools/qvx/headword_keys.h"

namespace {

TEST(PatternTest, MatchesAsAShellDoes) {
  struct Case {
    const char* pattern;
    const char* key;
    bool match;
  };
  // "*a*b*" fails on "xbxa" because its a can match only the last letter, which leaves b nothing
  // to match. "[x" has no closing ']' and so matches itself, and in "[]]" the first ']' is a
  // member of the set.
  const Case cases[] = {
      {"dog*", "dog", true},       {"dog*", "dogma", true},       {"dog*", "adog", false},
      {"d?g", "dig", true},        {"d?g", "dg", false},          {"*ing", "sing", true},
      {"*a*b*", "xaxxbx", true},   {"*a*b*", "xbxa", false},      {"[bc]at", "cat", true},
      {"[!bc]at", "cat", false},   {"[a-c]at", "bat", true},      {"[^a-c]at", "rat", true},
      {"a\\*b", "a*b", true},      {"a\\*b", "axb", false},       {"[x", "[x", true},
      {"***", "", true},           {"?", "", false},              {"[]]", "]", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvx::MatchPattern(FromUtf8(c.pattern), FromUtf8(c.key)), c.match)
        << c.pattern << " on " << c.key;
  }
}

TEST(PatternTest, WildcardsAndEscapes) {
  EXPECT_TRUE(qvx::HasWildcards(u"dog*"));
  EXPECT_TRUE(qvx::HasWildcards(u"d?g"));
  EXPECT_TRUE(qvx::HasWildcards(u"[ab]c"));
  EXPECT_FALSE(qvx::HasWildcards(u"[ab"));       // a '[' never closed is a letter
  EXPECT_FALSE(qvx::HasWildcards(u"a\\*b"));     // escaped
  EXPECT_EQ(qvx::Unescape(u"a\\*b\\\\"), u"a*b\\");
}

TEST(PatternTest, RecordsIgnoreCaseAndFolding) {
  auto keys = qvx::HeadwordKeys::FromHeadwords(
      {{u"Dog", 0}, {u"dogma", 1}, {u"caf\u00E9", 2}, {u"cafe", 3}, {u"hotdog", 4}, {u"bank(1)", 5},
       {u"bank(2)", 6}});
  // MatchRecords returns positions in key order; Entry turns each back into the number given
  // beside its headword above, which is what the lists below hold.
  auto entries = [&](const char16_t* pattern) {
    std::vector<int32_t> out;
    for (int32_t k : qvx::MatchRecords(*keys, pattern)) out.push_back(keys->Entry(k));
    return out;
  };
  EXPECT_EQ(entries(u"DOG*"), (std::vector<int32_t>{0, 1}));
  // With no literal text before the star the prefix is empty, so the range is not narrowed and
  // every key is tried. "DOG*" above looks only at the keys that begin with "dog".
  EXPECT_EQ(entries(u"*dog"), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(entries(u"CAF\u00C9"), (std::vector<int32_t>{2, 3}));  // both fold to "cafe"
  EXPECT_EQ(entries(u"ban?"), (std::vector<int32_t>{5}));          // homographs once
  EXPECT_EQ(entries(u"z*"), (std::vector<int32_t>{}));
}

}  // namespace
