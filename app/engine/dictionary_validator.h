#pragma once
// The checks that decide whether a dictionary file can be read at all, shared
// by the reader (file_dictionary.h) and the tool's whole-file check
// (tools/qvx/check.h). The layout is in dictionary_format.h. The checks run
// in three stages, on bytes the caller has read:
//
//   1. the fixed header (its first kSupplementOffset bytes) and the file's
//      length: 0 <= N, 96 + N < P <= length - 8;
//   2. the index header (kIndexHeaderBytes at P): count, H and D at least 1,
//      both block tables inside the file;
//   3. room for the blocks: at least kMinBlockBytes after the tables for each
//      block of both streams, and no block holding more entries than its
//      inflated limit has bytes (count <= HB * min(H, 2,000) and
//      DB * min(D, 19,999)).
//
// A file that passes all three is safe to read: every later damage (a bad
// table element, a damaged block) reads as an empty text, never past the data.

#include <cstdint>

// Why a file cannot be read; kNone when it can.
enum class DictionaryFault {
  kNone = 0,
  kNotOpened,           // the file does not open, or is not a regular file
  kShortHeader,         // shorter than the fixed header
  kNegativeSupplement,  // supplement length below 0
  kIndexPosition,       // P not after the string offsets, or too near the end
  kNoEntries,           // count below 1
  kBlockSizes,          // H or D below 1
  kTablesPastEnd,       // the block tables run past the end of the file
  kNoRoomForBlocks,     // fewer bytes after the tables than the blocks take
  kCountTooLarge,       // more entries than the blocks can hold
  kReadFailed,          // a read of the header, the strings or the tables failed
  kNoDecompressor,      // the decompressor could not be prepared
};

// The reason in words, lower case, for a message after the file's name
// ("index position outside the file"). Never null.
const char* DictionaryFaultText(DictionaryFault fault);

// What stage 1 finds in the fixed header.
struct HeaderLayout {
  int32_t id = 0;
  int32_t indexPosition = 0;      // P
  int32_t supplementLength = 0;   // N
  int64_t stringsStart = 0;       // 96 + N: the string block
  int64_t stringBlockLength = 0;  // P - (96 + N), at least 1
};

// What stage 2 finds in the index header.
struct IndexLayout {
  int32_t count = 0;
  int16_t headwordsPerBlock = 0;    // H
  int16_t definitionsPerBlock = 0;  // D
  int64_t headwordBlocks = 0;       // HB
  int64_t definitionBlocks = 0;     // DB
  int64_t headwordTablePosition = 0;
  int64_t definitionTablePosition = 0;
  int64_t streamsPosition = 0;  // the first byte after both tables
};

// Stage 1. header holds the file's first kSupplementOffset bytes (only read
// when fileLength reaches that). Fills *layout when the result is kNone.
// Faults: kShortHeader, kNegativeSupplement, kIndexPosition.
[[nodiscard]] DictionaryFault ValidateFixedHeader(const uint8_t* header, int64_t fileLength,
                                                  HeaderLayout* layout);

// Stage 2. indexHeader holds the kIndexHeaderBytes at header.indexPosition.
// REQUIRES: header passed stage 1 for the same fileLength. Fills *layout when
// the result is kNone. Faults: kNoEntries, kBlockSizes, kTablesPastEnd.
[[nodiscard]] DictionaryFault ValidateIndexHeader(const uint8_t* indexHeader,
                                                  const HeaderLayout& header, int64_t fileLength,
                                                  IndexLayout* layout);

// Stage 3. REQUIRES: index passed stage 2 for the same fileLength.
// Faults: kNoRoomForBlocks, kCountTooLarge.
[[nodiscard]] DictionaryFault ValidateBlockRoom(const IndexLayout& index, int64_t fileLength);
