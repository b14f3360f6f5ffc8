/*
 * Checks headword lookup from the bottom up: how single UTF-16 units fold to letters, how a text
 * becomes a search key, how two headwords compare, and how an attached dictionary is searched.
 * Much of it runs over rows of input and expected result, with a label that a failure prints.
 * Comparisons are judged by sign alone. The lookup part shares kWords, whose positions serve as
 * the expected indices, so the order of that list is itself checked. Lookups attach a dictionary
 * first and then call Find.
 */
#include "app/engine/headword_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/engine/dictionary.h"
#include "app/engine/testing/fake_dictionary.h"

namespace {


// Collapses a comparison result to -1, 0 or 1, so -37 gives 0 - 1 = -1. With the magnitude gone, a
// reversed comparison can be checked as a plain negation.
int Sign(int r) { return (r > 0) - (r < 0); }

// Both ends belong to the range; a single unit is written with first equal to last.
struct UnitRange {
  char16_t first;
  char16_t last;
};
// A unit in no row is expected to fold to 0 unless it is ASCII. Were a unit listed in two rows,
// the later row would silently win when the expectations are filled in.
struct FoldRow {
  char16_t letter;
  std::vector<UnitRange> units;
};

// The fold table written out letter by letter.
const std::vector<FoldRow> kFoldRows = {
    {u'A', {{0x00C0, 0x00C6}, {0x0100, 0x0105}, {0x01FA, 0x01FA}, {0x01FC, 0x01FC}, {0x0386, 0x0386}, {0x0391, 0x0391}}},
    {u'B', {{0x0392, 0x0392}}},
    {u'C', {{0x00C7, 0x00C7}, {0x0106, 0x0106}, {0x0108, 0x0108}, {0x010A, 0x010A}, {0x010C, 0x010C}, {0x03A7, 0x03A7}}},
    {u'D', {{0x0394, 0x0394}}},
    {u'E', {{0x00C8, 0x00CB}, {0x0112, 0x0112}, {0x0114, 0x0114}, {0x0116, 0x0116}, {0x0118, 0x0118}, {0x011A, 0x011A}, {0x0395, 0x0395}}},
    {u'G', {{0x011C, 0x011C}, {0x011E, 0x011E}, {0x0120, 0x0120}, {0x0122, 0x0122}, {0x0393, 0x0393}}},
    {u'I', {{0x0128, 0x0128}, {0x012A, 0x012A}, {0x012C, 0x012C}, {0x012E, 0x012E}, {0x0130, 0x0130}, {0x038A, 0x038A}, {0x03AA, 0x03AA}}},
    {u'K', {{0x039A, 0x039A}}},
    {u'L', {{0x039B, 0x039B}}},
    {u'O', {{0x00D2, 0x00D6}, {0x00D8, 0x00D8}, {0x014C, 0x014C}, {0x014E, 0x014E}, {0x0150, 0x0150}, {0x0152, 0x0152}, {0x01A0, 0x01A0}, {0x01FE, 0x01FE}, {0x038C, 0x038C}, {0x038F, 0x038F}, {0x039F, 0x039F}, {0x03A9, 0x03A9}}},
    {u'P', {{0x03A0, 0x03A0}, {0x03A6, 0x03A6}, {0x03A8, 0x03A8}}},
    {u'T', {{0x0398, 0x0398}, {0x03A4, 0x03A4}}},
    {u'U', {{0x00D9, 0x00DC}, {0x0168, 0x0168}, {0x016A, 0x016A}, {0x016C, 0x016C}, {0x016E, 0x016E}, {0x0170, 0x0170}, {0x0172, 0x0172}, {0x01AF, 0x01AF}}},
    {u'Z', {{0x0396, 0x0396}}},
    {u'a', {{0x00E0, 0x00E6}, {0x01FB, 0x01FB}, {0x01FD, 0x01FD}, {0x03AC, 0x03AC}, {0x03B1, 0x03B1}}},
    {u'b', {{0x03B2, 0x03B2}}},
    {u'c', {{0x0107, 0x0107}, {0x0109, 0x0109}, {0x010B, 0x010B}, {0x010D, 0x010D}, {0x03C7, 0x03C7}}},
    {u'd', {{0x03B4, 0x03B4}}},
    {u'e', {{0x00E8, 0x00EB}, {0x0113, 0x0113}, {0x0115, 0x0115}, {0x0117, 0x0117}, {0x0119, 0x0119}, {0x011B, 0x011B}, {0x0259, 0x0259}, {0x03AD, 0x03AD}, {0x03B5, 0x03B5}, {0x03B7, 0x03B7}}},
    {u'g', {{0x011D, 0x011D}, {0x011F, 0x011F}, {0x0121, 0x0121}, {0x0123, 0x0123}, {0x03B3, 0x03B3}}},
    {u'i', {{0x0129, 0x0129}, {0x012B, 0x012B}, {0x012D, 0x012D}, {0x012F, 0x012F}, {0x0131, 0x0131}, {0x0390, 0x0390}, {0x03AF, 0x03AF}, {0x03B9, 0x03B9}, {0x03CA, 0x03CA}}},
    {u'k', {{0x03BA, 0x03BA}}},
    {u'l', {{0x03BB, 0x03BB}}},
    {u'm', {{0x03BC, 0x03BC}}},
    {u'n', {{0x00F1, 0x00F1}, {0x0144, 0x0144}, {0x03BD, 0x03BD}}},
    {u'o', {{0x00F2, 0x00F6}, {0x00F8, 0x00F8}, {0x014D, 0x014D}, {0x014F, 0x014F}, {0x0151, 0x0151}, {0x0153, 0x0153}, {0x01A1, 0x01A1}, {0x03BF, 0x03BF}, {0x03C9, 0x03C9}, {0x03CC, 0x03CC}, {0x03CE, 0x03CE}}},
    {u'p', {{0x03C0, 0x03C0}, {0x03C6, 0x03C6}, {0x03C8, 0x03C8}}},
    {u't', {{0x03B8, 0x03B8}, {0x03C4, 0x03C4}}},
    {u'u', {{0x0169, 0x0169}, {0x016B, 0x016B}, {0x016D, 0x016D}, {0x016F, 0x016F}, {0x0171, 0x0171}, {0x0173, 0x0173}, {0x01B0, 0x01B0}, {0x03C5, 0x03C5}}},
    {u'x', {{0x03BE, 0x03BE}}},
    {u'z', {{0x03B6, 0x03B6}}},
};

TEST(FoldLetter, EveryUnitFoldsAsTheTableSays) {
  // Starting from zeros makes the unlisted units part of the check: they must fold to 0, not
  // merely be left out.
  std::vector<char16_t> expected(0x10000, 0);
  // ASCII folds to itself, case, digits and punctuation included.
  for (int u = 0; u < 0x80; ++u) expected[u] = static_cast<char16_t>(u);
  for (const FoldRow& row : kFoldRows) {
    for (UnitRange r : row.units) {
      // The end is inclusive, so 0x00C0 to 0x00C6 marks seven units. An int counter can step past
      // the last unit even if that were 0xFFFF, where a char16_t would wrap to 0 and loop forever.
      for (int u = r.first; u <= r.last; ++u) expected[u] = row.letter;
    }
  }
  int wrong = 0;
  for (int u = 0; u < 0x10000; ++u) {
    char16_t got = FoldLetter(static_cast<char16_t>(u));
    // The count goes up only on a mismatch, because && skips the increment otherwise. It keeps
    // counting after ten, while the printed failures stop there.
    if (got != expected[u] && ++wrong <= 10) {
      ADD_FAILURE() << std::hex << "U+" << u << " folds to " << int(got) << ", expected "
                    << int(expected[u]);
    }
  }
  // Gives the full number of mismatches, which the capped messages above may not show.
  EXPECT_EQ(wrong, 0);
}

// These expectations are written out by hand and do not pass through kFoldRows. 0x7F is the last
// unit that folds to itself, and 0xFFFF is the last unit there is.
TEST(FoldLetter, NamedUnitsOfTheTable) {
  // Rows that are easy to get wrong: capital 'A' from small-letter units,
  // gaps inside the Latin-1 block, schwa, final sigma's neighbours.
  const std::pair<char16_t, char16_t> cases[] = {
      {0x0101, u'A'}, {0x0103, u'A'}, {0x0105, u'A'}, {0x00CC, 0},    {0x00CF, 0},
      {0x00D1, 0},    {0x00DD, 0},    {0x00E7, 0},    {0x00EC, 0},    {0x00EF, 0},
      {0x00F9, 0},    {0x00FD, 0},    {0x0259, u'e'}, {0x03B7, u'e'}, {0x03C2, 0},
      {0x03C9, u'o'}, {0x00D7, 0},    {0x00F7, 0},    {0xFFFF, 0},    {0x7F, 0x7F},
  };
  for (auto [unit, letter] : cases) {
    EXPECT_EQ(FoldLetter(unit), letter) << std::hex << "U+" << int(unit);
  }
}

// The scan collects separators in ascending code order, so the expected string must list them that
// way, from the space (0x20) to '/' (0x2F). '&' is absent because keys spell it out instead of
// dropping it.
TEST(IsKeySeparator, ExactlySevenUnits) {
  std::u16string found;
  for (int u = 0; u < 0x10000; ++u) {
    if (IsKeySeparator(static_cast<char16_t>(u))) found += static_cast<char16_t>(u);
  }
  EXPECT_EQ(found, u" '()-./");
}

TEST(MakeSearchKey, BuildsKeysAndChangedFlag) {
  struct Case {
    const char* shows;
    std::u16string text;
    // Holds no terminator but may hold a zero inside. The row with U+00E7 expects a, b, 0, d, so
    // its length of 4 is given explicitly; a plain literal would be cut at the inner zero.
    std::u16string key;
    // True when a unit was folded to something else or to 0. Dropped separators and an expanded
    // '&' leave it false.
    bool changed;
  };
  const Case cases[] = {
      {"plain text is kept, case too", u"Bond", u"Bond", false},
      {"separators vanish", u"a b-c.d'e/f(g)", u"abcdefg", false},
      {"ampersand reads as and, unflagged", u"R&D", u"RandD", false},
      {"accents fold and flag", u"Café", u"Cafe", true},
      {"Greek folds", u"Δαβ", u"Dab", true},
      {"unknown units become 0 but later units are kept",
       std::u16string(u"ab\u00E7d"), std::u16string(u"ab\0d", 4), true},
      {"only separators", u" - ", u"", false},
      {"empty", u"", u"", false},
  };
  for (const Case& c : cases) {
    // Left uninitialised, so the terminator compared below has to come from MakeSearchKey.
    char16_t key[kSearchKeyUnits];
    bool changed = MakeSearchKey(c.text.c_str(), key);
    // Compares by length, one unit beyond the key, so an inner zero does not end the check and the
    // terminator is covered. For "R&D" that is six units: R, a, n, d, D, 0.
    EXPECT_EQ(std::u16string(key, c.key.size() + 1), c.key + u'\0') << c.shows;
    EXPECT_EQ(changed, c.changed) << c.shows;
  }
}

TEST(MakeSearchKey, StopsAtTwoHundredInputUnitsOrKeyUnits) {
  char16_t key[kSearchKeyUnits];
  // 250 letters: the first 200 make the key.
  MakeSearchKey(std::u16string(250, u'x').c_str(), key);
  // Building the string from the pointer stops at the first zero, so this checks the length and
  // the terminator together.
  EXPECT_EQ(std::u16string(key), std::u16string(200, u'x'));
  // 150 separators then letters: reading stops at input unit 200.
  MakeSearchKey((std::u16string(150, u' ') + std::u16string(100, u'y')).c_str(), key);
  EXPECT_EQ(std::u16string(key), std::u16string(50, u'y'));
  // An '&' read with 199 units in the key overshoots to 202.
  MakeSearchKey((std::u16string(199, u'z') + u"&&").c_str(), key);
  // The second '&' is input unit 201 and adds nothing. The key is 199 + 3 = 202 units long, so
  // kSearchKeyUnits must leave room for at least 203 with the terminator.
  EXPECT_EQ(std::u16string(key), std::u16string(199, u'z') + u"and");
}

TEST(CompareHeadwords, CollationRules) {
  struct Case {
    // The leading number names the rule expected to decide the row.
    const char* shows;
    std::u16string a;
    std::u16string b;
    // Negative means a sorts before b. Zero does not mean the texts are identical: two differently
    // accented words can tie.
    int sign;
  };
  // In the abçz row the key is a, b, 0, z, so it compares as "ab" and sorts before "abd". In the
  // last row '&' is met with 198 units in the key and takes it to 201, which leaves the y out,
  // while "an" takes the other key to exactly 200.
  const Case cases[] = {
      {"1: keys decide", u"apple", u"banana", -1},
      {"1: key case is ignored", u"Apple", u"apricot", -1},
      {"1: '&' equals \"and\", so length decides", u"R&D", u"R and D", -1},
      {"1: separators only sort before letters", u" ", u"a", -1},
      {"1: an unfoldable unit ends the key", u"abçz", u"abd", -1},
      {"2: identical", u"bond", u"bond", 0},
      {"3: shorter first", u"bondholder", u"bond-holder", -1},
      {"3: a trailing ')' group does not count", u"ab(c)", u"abc", -1},
      {"4: accented after plain", u"café", u"cafe", 1},
      {"4: accented after plain, reversed", u"cafe", u"café", -1},
      {"5: lower case first", u"apple", u"Apple", -1},
      {"5: lower case first, inside", u"iPod", u"IPod", -1},
      {"6: full length when the group made them equal", u"xy())", u"xy", 1},
      {"7.1: plain first", u"a b", u"a-b", -1},
      {"7.2: ending in '.' first", u"ab.", u"a-b", -1},
      {"7.3: a slash first", u"a/b", u"a-b", -1},
      {"7.3: a backslash first", u"a\\b", u"a.b", -1},
      {"7.4: leading '-' first", u"-ab", u"a-b", -1},
      {"7.5: trailing '-' last", u"ab-", u"a.b", 1},
      {"both accented: no tie-break decides", u"résumé", u"rèsumè", 0},
      {"tied everywhere: equal", u"a.-b", u"a-.b", 0},
      {"only the first 200 units count", std::u16string(200, u'a') + u"c",
       std::u16string(200, u'a') + u"b", 0},
      // Keys of 201 and 200 units, equal over the first 200: the exact
      // comparison ends at the shorter key's zero and decides nothing.
      {"5: ends at the first zero in either key", std::u16string(198, u'x') + u"&y",
       std::u16string(198, u'x') + u"an", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(HeadwordSearch::CompareHeadwords(c.a.c_str(), c.b.c_str())), c.sign) << c.shows;
    // Swapping the arguments must flip the sign, and a tie must stay a tie. A rule that looks at
    // only one side would pass the first check and fail here.
    EXPECT_EQ(Sign(HeadwordSearch::CompareHeadwords(c.b.c_str(), c.a.c_str())), -c.sign)
        << c.shows << " (reversed)";
  }
}

// Runs through all 27 * 27 * 27 = 19,683 triples. A search that halves a sorted list relies on
// this consistency: one contradictory triple could send it to the wrong half.
TEST(CompareHeadwords, IsAConsistentOrderOverMixedTexts) {
  // The texts differ in separators, accents, case and bracket groups, many with equal keys, so
  // that the tie-break rules meet each other in one order.
  const std::u16string texts[] = {
      u"",     u" ",     u"a",     u"A",     u"á",     u"à",    u"a.",   u"a-",   u"-a",
      u"a/",   u"a b",   u"a'b",   u"a-b",   u"a.b",   u"ab",   u"Ab",   u"ab(1)", u"ab (1)",
      u"a&b",  u"aandb", u"a and b", u"çx",  u"çy",    u"x(y)", u"xy",   u"résumé", u"rèsumè",
  };
  for (const auto& a : texts) {
    for (const auto& b : texts) {
      int ab = Sign(HeadwordSearch::CompareHeadwords(a.c_str(), b.c_str()));
      int ba = Sign(HeadwordSearch::CompareHeadwords(b.c_str(), a.c_str()));
      EXPECT_EQ(ab, -ba);
      if (a == b) {
        EXPECT_EQ(ab, 0);
      }
      for (const auto& c : texts) {
        int bc = Sign(HeadwordSearch::CompareHeadwords(b.c_str(), c.c_str()));
        int ac = Sign(HeadwordSearch::CompareHeadwords(a.c_str(), c.c_str()));
        // Checking <= 0 is enough for strict cases too. If a sorted before b, b not after c, and
        // yet a tied with c, the triple (b, c, a) would demand that b not sort after a, and fail.
        if (ab <= 0 && bc <= 0) {
          EXPECT_LE(ac, 0) << "transitive";
        }
        if (ab == 0 && bc == 0) {
          EXPECT_EQ(ac, 0) << "equal is transitive";
        }
      }
    }
  }
}

// A limit of 10 is longer than the texts, so those calls must end at the terminator. With a limit
// of 2, "abc" and "abd" are equal because they differ only in the third unit. Read as signed,
// 0xFFFF would be -1 and sort before 'a'.
TEST(CompareNoCase, MapsOnlyAsciiLettersAndStopsAtN) {
  EXPECT_EQ(CompareNoCase(u"ABC", u"abc", 10), 0);
  EXPECT_LT(CompareNoCase(u"abc", u"abd", 10), 0);
  EXPECT_EQ(CompareNoCase(u"abc", u"abd", 2), 0);
  EXPECT_LT(CompareNoCase(u"ab", u"abc", 10), 0);
  // Non-ASCII is compared as it stands: 'É' (0xC9) is not 'é' (0xE9).
  EXPECT_LT(CompareNoCase(u"É", u"é", 10), 0);
  // '[' (0x5B) stands after 'Z' (0x5A) but before 'z': letters are lowered first.
  EXPECT_LT(CompareNoCase(u"[", u"Z", 10), 0);
  // Units are unsigned.
  EXPECT_GT(CompareNoCase(u"\xFFFF", u"a", 10), 0);
}

// In collation order.
const std::vector<std::u16string> kWords = {
    u"apple", u"Apple", u"apple pie", u"bond", u"bondholder", u"bond-holder",
    u"cafe",  u"café",  u"R&D",       u"zebra",
};

// Asks for strictly ascending neighbours, so no two words tie. Add a word at its place in the
// order and adjust the literal indices in the lookups below.
TEST(HeadwordSearchFind, FixtureIsInCollationOrder) {
  for (size_t i = 1; i < kWords.size(); ++i) {
    EXPECT_LT(HeadwordSearch::CompareHeadwords(kWords[i - 1].c_str(), kWords[i].c_str()), 0)
        << i;
  }
}

TEST(HeadwordSearchFind, FindsEveryHeadwordExactly) {
  FakeDictionary dict(kWords);
  // Declared after dict and so destroyed before it, which keeps the pointer passed to Attach valid
  // for as long as search exists.
  HeadwordSearch search;
  ASSERT_EQ(search.Attach(&dict), 0);
  for (size_t i = 0; i < kWords.size(); ++i) {
    bool exact = false;
    // "apple" and "Apple" must give 0 and 1: an exact spelling wins over a variant that differs in
    // case.
    EXPECT_EQ(search.Find(kWords[i].c_str(), &exact), static_cast<int32_t>(i));
    EXPECT_TRUE(exact) << i;
  }
}

TEST(HeadwordSearchFind, NearMatches) {
  struct Case {
    const char* shows;
    std::u16string text;
    // Except for "APPLE", this is the number of headwords that sort before the text. "bonds"
    // follows "bondholder" and "bond-holder" since 's' comes after 'h', which gives 6.
    int32_t index;
  };
  const Case cases[] = {
      {"empty text goes first", u"", 0},
      {"a prefix stands before its word", u"bo", 3},
      {"differs in case only from two headwords: the first, not exact", u"APPLE", 0},
      {"between words", u"bonds", 6},
      {"'and' spelled out finds the '&' form's neighbourhood", u"RandD", 9},
      {"after every headword: one past the last", u"zz", 10},
  };
  FakeDictionary dict(kWords);
  HeadwordSearch search;
  search.Attach(&dict);
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a Find that left it unset would fail.
    bool exact = true;
    EXPECT_EQ(search.Find(c.text.c_str(), &exact), c.index) << c.shows;
    EXPECT_FALSE(exact) << c.shows;
  }
  // The flag is optional; null is accepted.
  EXPECT_EQ(search.Find(u"zz", nullptr), 10);
}

// A text that differs only in ASCII case from a single headword counts as exact. "APPLE" above
// does not, because it has two such headwords.
TEST(HeadwordSearchFind, CaseVariantOfOneHeadwordIsExact) {
  struct Case {
    const char* shows;
    std::u16string text;
    int32_t index;
  };
  const Case cases[] = {
      {"capitals of a lower-case headword", u"BOND", 3},
      {"a capital first letter, as a sentence starts", u"Bondholder", 4},
      {"a phrase", u"Apple Pie", 2},
      {"the plain spelling of a plain headword", u"CAFE", 6},
      {"the last headword", u"ZEBRA", 9},
  };
  FakeDictionary dict(kWords);
  HeadwordSearch search;
  search.Attach(&dict);
  for (const Case& c : cases) {
    bool exact = false;
    EXPECT_EQ(search.Find(c.text.c_str(), &exact), c.index) << c.shows;
    EXPECT_TRUE(exact) << c.shows;
  }
  // Only A-Z change case: 'É' is not 'é', so "CAFÉ" is not café's variant.
  bool exact = true;
  // Index 8 is the place just after café, which stands at 7.
  EXPECT_EQ(search.Find(u"CAFÉ", &exact), 8);
  EXPECT_FALSE(exact);
}

TEST(HeadwordSearchFind, ProbesAboutLogCount) {
  std::vector<std::u16string> words;
  for (int i = 0; i < 1000; ++i) {
    // Turns the three decimal digits of i into letters a to j: 567 becomes "fgh". Digit order is
    // letter order, so the list comes out sorted, and a word's number is its index.
    char16_t w[4] = {static_cast<char16_t>(u'a' + i / 100), static_cast<char16_t>(u'a' + i / 10 % 10),
                     static_cast<char16_t>(u'a' + i % 10), 0};
    words.push_back(w);
  }
  FakeDictionary dict(words);
  HeadwordSearch search;
  search.Attach(&dict);
  bool exact = false;
  EXPECT_EQ(search.Find(u"fgh", &exact), 567);
  EXPECT_TRUE(exact);
  // "fgha" falls between "fgh" (567) and "fgi" (568).
  EXPECT_EQ(search.Find(u"fgha", &exact), 568);
  EXPECT_FALSE(exact);
  // The read counter is not reset between the two lookups, so 23 bounds both together. Halving
  // 1000 entries takes about 10 steps, since 2^10 = 1024; a scan would need hundreds of reads.
  EXPECT_LE(dict.reads, 2 * 11 + 1);
}

TEST(HeadwordSearch, AttachDetachAndEmptyDictionary) {
  FakeDictionary empty({});
  FakeDictionary other(kWords);
  HeadwordSearch search;
  EXPECT_EQ(search.EntryCount(), 0);
  EXPECT_EQ(search.Attach(&empty), 0);
  EXPECT_EQ(search.Attach(&other), -1);  // changes nothing
  // Still 0 and not 10, so the refused Attach left the first dictionary in place.
  EXPECT_EQ(search.EntryCount(), 0);
  bool exact = true;
  // With no entries, 0 is also one past the last, the same answer as for a text after every
  // headword.
  EXPECT_EQ(search.Find(u"apple", &exact), 0);
  EXPECT_FALSE(exact);
  // Detach has to come first: the Attach refused above succeeds once the old dictionary is gone.
  EXPECT_EQ(search.Detach(), 0);
  EXPECT_EQ(search.EntryCount(), 0);
  EXPECT_EQ(search.Attach(&other), 0);
  EXPECT_EQ(search.EntryCount(), 10);
}

}  // namespace
