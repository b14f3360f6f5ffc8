#pragma once
// The lookups of `qvx lookup`: which entries a word names, and their
// definitions rendered for a terminal or as JSON.
//
// A word is found when a headword equals it, or heads a run of numbered
// homographs ("bank" for bank(1), bank(2)), or, failing both, when exactly
// one headword (or one run of homographs) equals it ignoring letter case.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FileDictionary;
class HeadwordSearch;

namespace qvx {

struct Style {
  bool terminal = false;  // bold, italic and underline as escape sequences
};

class Lookup {
 public:
  // json: one object a line for each word. REQUIRES: d is open and outlives this.
  Lookup(FileDictionary& d, bool json, Style style);
  ~Lookup();
  // Appends what word gives to out; false when it was not found.
  bool One(const std::string& word, std::string* out);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of a page's definition for a reader: line breaks as newlines,
// spaces collapsed as the page shows them, character references as their
// characters, each pronunciation picture as the character its number names,
// bold, italic and underline as terminal attributes when terminal, every
// other tag dropped.
std::string RenderDefinitionText(std::string_view html, bool terminal);

// The entries word names under the rules above (search attached to d); empty
// when none.
std::vector<int32_t> FindEntries(FileDictionary& d, HeadwordSearch& search,
                                 const std::u16string& word);
// Entry i's definition as `qvx lookup` prints it to a pipe (no heading).
std::string DefinitionText(FileDictionary& d, int32_t entry);

// Appends s as a JSON string: quoted, with quotes, backslashes and control
// characters escaped.
void JsonString(std::string* out, std::string_view s);

}  // namespace qvx
