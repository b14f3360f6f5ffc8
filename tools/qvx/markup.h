#pragma once
// Checks that entry text uses only the constructs the reader decodes. The
// reader skips tags by fixed lengths, so each tag must have exactly its length:
//
//   construct                               bytes  where
//   "<f..." font tag                         15    headwords, definitions
//   "</f..." closing font tag                7     headwords, definitions
//   "<br>"                                   4     definitions
//   "<b>" "<i>" "<u>"                        3     definitions
//   "</b>" "</i>" "</u>"                     4     definitions
//   "<abc>" ... "</abc>" three-letter pair   5, 6  headwords, definitions;
//                                                  opening first, not nested
//   "&#" digits ";" numeric reference        any   headwords, definitions
//   "&" name ";" named reference             any   definitions
//   "&" alone                                1     headwords (copied as it is)

#include <string>
#include <string_view>
#include <vector>

namespace qvx {

enum class EntryPart { kHeadword, kDefinition };

// Appends one message for each construct of text that breaks the rules above,
// naming the part and the byte offset. Returns true when there was none.
bool CheckMarkup(std::string_view text, EntryPart part, std::vector<std::string>* problems);

}  // namespace qvx
