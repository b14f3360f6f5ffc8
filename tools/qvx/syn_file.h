#pragma once
// A StarDict dictionary's synonyms (.syn): records of a NUL-terminated
// UTF-8 word and the 32-bit big-endian index of the entry (in the .idx's
// order) that the word leads to.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

struct Synonym {
  std::string word;
  uint32_t entry = 0;
};

// The records of a .syn file's bytes. False with *error when a record is
// cut short; the records before it are kept.
[[nodiscard]] bool ParseSyn(std::string_view bytes, std::vector<Synonym>* out, std::string* error);

}  // namespace qvx
