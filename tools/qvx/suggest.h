#pragma once
// Suggestions for a word that is not a headword: the headword keys within a
// small edit distance of the word's key, where an insertion, a deletion, a
// substitution or a swap of two neighbouring letters each count one edit
// (optimal string alignment distance).
//
// The keys are sorted, so they are walked as a trie: each key reuses the
// distance rows of the prefix it shares with the key before it, and a prefix
// whose row is already past the limit skips every key that starts with it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qvx {

class HeadwordKeys;

constexpr int kSuggestions = 8;  // suggestions given at most

struct Suggestion {
  int32_t record;  // in the HeadwordKeys
  int distance;
};

// The edits allowed for a word of `units` units: 1 up to 4 units, else 2.
int SuggestionDistance(size_t units);
// The records within SuggestionDistance of key (a FoldKey), best first:
// fewer edits, then a key that begins the word, then a length nearer the
// word's, then key order. At most limit.
std::vector<Suggestion> Suggest(const HeadwordKeys& keys, std::u16string_view key,
                                int limit = kSuggestions);
// The optimal string alignment distance of a and b (for tests and checks).
int EditDistance(std::u16string_view a, std::u16string_view b);

}  // namespace qvx
