#pragma once
// Headword patterns as a shell user writes them: '*' any run of characters,
// '?' one character, "[abc]", "[a-z]" and "[!abc]" (or "[^abc]") one of a set,
// and '\' before any character to take it as it is. Letter case and the
// collation's letter folding are ignored, as in the headword keys.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

class HeadwordKeys;

// True when text holds a wildcard that is not escaped: '*', '?', or a '['
// with a ']' after it.
bool HasWildcards(std::u16string_view text);
// text with each escaping '\' removed.
std::u16string Unescape(std::u16string_view text);
// True when key (a FoldKey) matches pattern (a FoldKey of the pattern).
bool MatchPattern(std::u16string_view pattern, std::u16string_view key);
// The records whose keys match pattern (as typed; folded here), in key order.
std::vector<int32_t> MatchRecords(const HeadwordKeys& keys, std::u16string_view pattern);

}  // namespace qvx
