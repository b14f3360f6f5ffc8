#pragma once
// The dictionary file format, shared by the reader (file_dictionary.h) and the
// encoder (dictionary_encoder.h). Little-endian, signed:
//
//   offset        size  item
//   0             4     id
//   4             50    name, NUL-padded (the reader forces byte 49 to NUL)
//   54            10    reserved (written as zeros, never read)
//   64            4     index position P
//   68            4     supplement length N (>= 0)
//   72            N     supplement (kept, not interpreted)
//   72+N          24    offsets of header strings 1..6 into the string block
//   96+N          P-96-N string block of NUL-terminated strings (the reader
//                       forces its last byte to NUL)
//   P             4     count (>= 1)
//   P+4           2     H, headwords per block (>= 1)
//   P+6           2     D, definitions per block (>= 1)
//   P+8           4*HB  headword block table, HB = ceil(count / H)
//   P+8+4*HB      4*DB  definition block table, DB = ceil(count / D)
//   ...                 headword stream, then definition stream to the end
//
// Each stream is one zlib stream with a full flush after every block of H
// (or D) NUL-terminated entries; after the last block it is finished
// normally. Table element 0 is the stream's first byte (its zlib header);
// element k >= 1 is the byte just after the 00 00 FF FF that ends block
// k - 1, and a read of block k starts kMarkerLead bytes before it.
// Definition element 0 also ends the headword stream.
//
// Bounds the reader relies on: a headword block's read span (element k, less
// 5 for k >= 1, up to the byte before the next element) is at most
// kHeadwordSpanBytes and inflates to at most kHeadwordBlockBytes; every
// definition starts within the first kDefinitionOutputBytes inflated bytes
// of its block.

#include <cstdint>

#include "platform/sys/little_endian.h"

// Header.
constexpr int kIdOffset = 0;
constexpr int kNameOffset = 4;
constexpr int kNameBytes = 50;
constexpr int kIndexPositionOffset = 64;
constexpr int kSupplementLengthOffset = 68;
constexpr int kSupplementOffset = 72;      // also the length of the fixed header
constexpr int kHeaderStringCount = 6;
constexpr int kStringOffsetsBytes = 4 * kHeaderStringCount;

// Index header, relative to the index position.
constexpr int kCountOffset = 0;
constexpr int kBlockSizesOffset = 4;       // H in the low half, D in the high half
constexpr int kIndexHeaderBytes = 8;       // count, H, D; the tables follow

// Streams.
constexpr int kMarkerLead = 5;             // bytes read before a block k >= 1
constexpr unsigned char kFlushMarker[4] = {0x00, 0x00, 0xFF, 0xFF};
constexpr int kMinBlockBytes = 5;          // a block ends with a full flush: at least 5 bytes

// Reader limits.
constexpr int kHeadwordSpanBytes = 2000;       // compressed bytes read for a headword block
constexpr int kHeadwordBlockBytes = 2000;      // inflated headword block, NULs included
constexpr int kDefinitionInputBytes = 20000;   // compressed bytes fed per piece
constexpr int kDefinitionOutputBytes = 19999;  // room given to each inflate of a definition
constexpr int kHeadwordTextUnits = 200;        // plain headword: 199 units and the zero
constexpr int kHeadwordTextBytes = 199;        // markup-free UTF-8 bytes a plain headword keeps
constexpr int kDefinitionTextBytes = 20000;    // plain definition: 19,999 bytes and the NUL
constexpr int64_t kMaxFileBytes = INT32_MAX;   // positions are 32-bit signed

// H and D share one 32-bit word: H in its low 16 bits, D in its high 16 bits,
// each signed.
inline int16_t HeadwordsPerBlockOf(int32_t blockSizes) {
  return static_cast<int16_t>(static_cast<uint32_t>(blockSizes) & 0xFFFF);
}
inline int16_t DefinitionsPerBlockOf(int32_t blockSizes) {
  return static_cast<int16_t>(static_cast<uint32_t>(blockSizes) >> 16);
}
inline int32_t BlockSizes(int16_t headwordsPerBlock, int16_t definitionsPerBlock) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(headwordsPerBlock)) |
                              static_cast<uint32_t>(static_cast<uint16_t>(definitionsPerBlock))
                                  << 16);
}

// Blocks a stream of count entries takes at per entries a block.
// REQUIRES: count >= 0, per >= 1.
inline int64_t BlockCount(int64_t count, int64_t per) { return (count + per - 1) / per; }
