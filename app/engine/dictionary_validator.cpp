/*
 * Decodes the raw header bytes of a dictionary file and tests them in three stages, each building
 * on the layout of the one before. A stage works on a local layout and copies it out only on
 * success, so a caller's layout is unchanged after a fault. Within a stage the order matters: each
 * test makes the arithmetic after it valid.
 */
#include "app/engine/dictionary_validator.h"

#include <algorithm>

#include "app/engine/dictionary_format.h"

const char* DictionaryFaultText(DictionaryFault fault) {
  switch (fault) {
    case DictionaryFault::kNone:
      return "sound";
    case DictionaryFault::kNotOpened:
      return "does not open";
    case DictionaryFault::kShortHeader:
      return "shorter than the header";
    case DictionaryFault::kNegativeSupplement:
      return "negative supplement length";
    case DictionaryFault::kIndexPosition:
      return "index position outside the file";
    case DictionaryFault::kNoEntries:
      return "no entries";
    case DictionaryFault::kBlockSizes:
      return "block sizes not positive";
    case DictionaryFault::kTablesPastEnd:
      return "block tables run past the end of the file";
    case DictionaryFault::kNoRoomForBlocks:
      return "too short for its blocks";
    case DictionaryFault::kCountTooLarge:
      return "more entries than its blocks can hold";
    case DictionaryFault::kReadFailed:
      return "read failed";
    case DictionaryFault::kNoDecompressor:
      return "the decompressor could not be prepared";
  }
  // Reached only by a value outside the enum. Without a default label, a compiler can warn when a
  // new fault has no text.
  return "unknown fault";
}

DictionaryFault ValidateFixedHeader(const uint8_t* header, int64_t fileLength,
                                    HeaderLayout* layout) {
  // Must come first: for a shorter file the reader passes a header buffer it has not filled.
  if (fileLength < kSupplementOffset) return DictionaryFault::kShortHeader;
  HeaderLayout l;
  l.id = GetInt32(header + kIdOffset);
  l.indexPosition = GetInt32(header + kIndexPositionOffset);
  l.supplementLength = GetInt32(header + kSupplementLengthOffset);
  if (l.supplementLength < 0) return DictionaryFault::kNegativeSupplement;
  // Summed in 64 bits, since a supplement length near the 32-bit limit would overflow. A length of
  // 10 puts the strings at 106.
  l.stringsStart = int64_t{kSupplementOffset} + l.supplementLength + kStringOffsetsBytes;
  // With strings at 106 and a file of 300 bytes, P may be 107 to 292. The strict lower bound
  // leaves at least one string byte, which the reader overwrites with a NUL.
  if (l.indexPosition <= l.stringsStart || l.indexPosition > fileLength - kIndexHeaderBytes) {
    return DictionaryFault::kIndexPosition;
  }
  l.stringBlockLength = l.indexPosition - l.stringsStart;
  *layout = l;
  return DictionaryFault::kNone;
}

DictionaryFault ValidateIndexHeader(const uint8_t* indexHeader, const HeaderLayout& header,
                                    int64_t fileLength, IndexLayout* layout) {
  IndexLayout l;
  l.count = GetInt32(indexHeader + kCountOffset);
  const int32_t blockSizes = GetInt32(indexHeader + kBlockSizesOffset);
  l.headwordsPerBlock = HeadwordsPerBlockOf(blockSizes);
  l.definitionsPerBlock = DefinitionsPerBlockOf(blockSizes);
  if (l.count < 1) return DictionaryFault::kNoEntries;
  // Must precede BlockCount, which divides by these sizes.
  if (l.headwordsPerBlock < 1 || l.definitionsPerBlock < 1) return DictionaryFault::kBlockSizes;
  // 70 entries at 32 a block take 3 blocks.
  l.headwordBlocks = BlockCount(l.count, l.headwordsPerBlock);
  l.definitionBlocks = BlockCount(l.count, l.definitionsPerBlock);
  l.headwordTablePosition = int64_t{header.indexPosition} + kIndexHeaderBytes;
  l.definitionTablePosition = l.headwordTablePosition + 4 * l.headwordBlocks;
  l.streamsPosition = l.definitionTablePosition + 4 * l.definitionBlocks;
  // Tables that end exactly at the end of the file pass here and fail in ValidateBlockRoom.
  if (l.streamsPosition > fileLength) return DictionaryFault::kTablesPastEnd;
  *layout = l;
  return DictionaryFault::kNone;
}

DictionaryFault ValidateBlockRoom(const IndexLayout& index, int64_t fileLength) {
  // Every block ends with a full flush, and a block holds no more entries
  // than its inflated limit has bytes (each entry ends with a NUL; a
  // definition starts inside the first window).
  if (fileLength - index.streamsPosition <
      kMinBlockBytes * (index.headwordBlocks + index.definitionBlocks)) {
    return DictionaryFault::kNoRoomForBlocks;
  }
  // Can fail only when H is above 2,000 or D above 19,999, as the block counts are rounded up from
  // count. With H 3,000 and 5,000 entries there are 2 blocks, which hold at most 4,000, so the
  // file is refused.
  if (index.count >
          index.headwordBlocks * std::min<int64_t>(index.headwordsPerBlock, kHeadwordBlockBytes) ||
      index.count > index.definitionBlocks *
                        std::min<int64_t>(index.definitionsPerBlock, kDefinitionOutputBytes)) {
    return DictionaryFault::kCountTooLarge;
  }
  return DictionaryFault::kNone;
}
