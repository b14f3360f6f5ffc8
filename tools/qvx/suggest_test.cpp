/*
 * Checks Suggest against fixed expectations and against EditDistance, the plain full-table
 * calculation. Keys builds the sorted HeadwordKeys from a list, and Suggested turns a result into
 * one string, so that a single comparison covers the words, their order and their distances.
 * EditDistance has its own test, since the comparison is worth only as much as that function.
 */
#include "tools/qvx/suggest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sys/file_system.h"
#include "tools/qvx/headword_keys.h"

namespace {

using qvx::HeadwordKeys;

// Each headword carries its index in the list, which is how a record is traced back to its
// spelling after the keys are sorted.
std::unique_ptr<HeadwordKeys> Keys(const std::vector<std::string>& headwords) {
  std::vector<std::pair<std::u16string, int32_t>> list;
  for (size_t i = 0; i < headwords.size(); ++i) {
    list.emplace_back(FromUtf8(headwords[i]), static_cast<int32_t>(i));
  }
  return HeadwordKeys::FromHeadwords(list);
}

// Folds the word first, as Suggest expects a folded key, and writes each suggestion as
// "headword/distance". keys.Entry gives the index that Keys stored, so headwords must be the same
// list.
std::string Suggested(const HeadwordKeys& keys, const std::vector<std::string>& headwords,
                      const std::string& word) {
  std::string out;
  for (const qvx::Suggestion& s : qvx::Suggest(keys, qvx::FoldKey(FromUtf8(word)))) {
    if (!out.empty()) out += " ";
    out += headwords[static_cast<size_t>(keys.Entry(s.record))] + "/" + std::to_string(s.distance);
  }
  return out;
}

TEST(SuggestTest, NearHeadwordsBestFirst) {
  const std::vector<std::string> headwords = {
      "dog",  "doge",    "dogma", "do-gooder", "dogsbody", "cat",     "act",   "Receive",
      "recipe", "bank(1)", "bank(2)", "Bank", "caf\xC3\xA9", "separate", "desperate", "dig"};
  auto keys = Keys(headwords);
  ASSERT_TRUE(keys);
  struct Case {
    const char* what;
    const char* word;
    const char* want;
  };
  // The limit depends on the length: "dogs" has 4 units and allows one edit, so "dig" at distance
  // 2 is left out, while "RECIEVE" has 7 and allows two, which admits "recipe". "dog" comes before
  // "doge" at equal distance because it begins the word.
  const Case cases[] = {
      {"a plural finds its singular first", "dogs", "dog/1 doge/1"},
      {"a swap of two letters is one edit", "cta", "cat/1"},
      {"case and folding are ignored", "RECIEVE", "Receive/1 recipe/2"},
      {"a folded letter matches its base letter", "cafe", "caf\xC3\xA9/0"},
      {"homographs give one suggestion; differing case, one each", "BANK", "bank(1)/0 Bank/0"},
      {"two edits for a longer word", "seperete", "separate/2"},
      {"nothing within reach", "xylophone", ""},
      {"the empty word suggests nothing", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Suggested(*keys, headwords, c.word), c.want) << c.what;
}

// Uses a small alphabet so that many keys share prefixes, which makes the walk reuse and skip rows
// often.
TEST(SuggestTest, TheTrieWalkAgreesWithThePlainDistance) {
  // Every key within reach is found, whatever prefixes the walk skipped.
  std::vector<std::string> headwords;
  const char* letters = "abcd";
  for (int i = 0; i < 4 * 4 * 4 * 4; ++i) {
    std::string w;
    // Takes the base-4 digits of i, lowest first, as letters, with lengths from 1 to 5. For i = 6
    // the length is 2 and the digits are 2 and 1, giving "cb".
    for (int n = i; w.size() < static_cast<size_t>(1 + i % 5); n /= 4) w += letters[n % 4];
    if (std::find(headwords.begin(), headwords.end(), w) == headwords.end()) headwords.push_back(w);
  }
  auto keys = Keys(headwords);
  for (const char* word : {"abca", "ddab", "bacd", "cabbage", "a"}) {
    const std::u16string w = FromUtf8(word);
    size_t within = 0;
    for (int32_t k = 0; k < keys->Size(); ++k) {
      // The comparison counts as 0 or 1, so within ends as the number of keys in reach.
      within += qvx::EditDistance(keys->Key(k), w) <= qvx::SuggestionDistance(w.size());
    }
    // The high limit keeps the default of 8 from cutting the list. A differing count then means a
    // key was wrongly skipped or admitted, and a differing distance that a reused row was wrong.
    const auto found = qvx::Suggest(*keys, w, 1 << 20);
    EXPECT_EQ(found.size(), within) << word;
    for (const auto& s : found) EXPECT_EQ(s.distance, qvx::EditDistance(keys->Key(s.record), w));
  }
}

TEST(SuggestTest, EditDistanceCountsASwapOnce) {
  EXPECT_EQ(qvx::EditDistance(u"ab", u"ba"), 1);
  // Unrestricted, two edits would do: swap to "ac", then insert 'b' between the two letters. Here
  // swapped letters may not be edited again, so it takes three.
  EXPECT_EQ(qvx::EditDistance(u"ca", u"abc"), 3);  // restricted: no edit inside a swap
  EXPECT_EQ(qvx::EditDistance(u"kitten", u"sitting"), 3);
}

}  // namespace
