#pragma once
// The integrity check of a whole dictionary file (`qvx check`). Where the
// reader tolerates damage and reads what it can, this finds the first place
// where the file breaks the format of app/engine/dictionary_format.h:
//
//   - the header and the index header by the reader's own checks
//     (app/engine/dictionary_validator.h), then: the index position inside the file, the name and
//     the string block ending with a NUL, every string offset inside the block;
//   - the index header: count, H and D at least 1, both tables in the file;
//   - table order: each stream starts where the one before ends, every
//     element after the one before it, every block k >= 1 just after a
//     00 00 FF FF marker;
//   - every block inflated alone from its own bytes, using them all and no
//     more, to exactly its number of entries (H or D, fewer only for the last
//     block), within the reader's limits (a headword block's span and text at
//     most 2,000 bytes, every definition starting in the first 19,999);
//   - the streams' ends: each ends with its final block and its checksum,
//     the headword stream exactly where the definition stream begins, the
//     definition stream exactly at the end of the file.

#include <cstdint>
#include <string>
#include <vector>

namespace qvx {

struct CheckSummary {
  int32_t count = 0;
  int32_t headwordsPerBlock = 0;
  int32_t definitionsPerBlock = 0;
  int64_t headwordBlocks = 0;
  int64_t definitionBlocks = 0;
};

// Checks the bytes of a dictionary file. Returns "" when they are sound
// (*summary then filled), or the first problem found, in words.
std::string CheckDictionary(const std::vector<uint8_t>& file, CheckSummary* summary);

}  // namespace qvx
