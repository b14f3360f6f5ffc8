#pragma once
// Dictzip files made in memory, for the importers' tests, benchmarks and fuzz
// target.
//
// Layout (RFC 1952 with the random-access extra field):
//   0   10  gzip header: 1F 8B, deflate, FEXTRA|FNAME, no time, flags 2, Unix
//   10  2   XLEN, the extra field's length
//   12  2   "RA", then its length, version 1, the chunk length, the count
//           and each chunk's compressed size (16 bits, little-endian)
//   ..      the file name "test.dict" and its NUL
//   ..      the chunks: raw deflate, each after a full flush so it inflates
//           alone; the last finished
//   -8  8   CRC-32 and length of the text

#include <cstddef>
#include <string>
#include <string_view>

// The field counts chunks in 16 bits: longer texts are cut after this many.
constexpr size_t kMaxDictzipChunks = 30000;

// text in chunks of chunkLength bytes (at least 1; an empty text is one
// empty chunk).
std::string MakeDictzip(std::string_view text, size_t chunkLength);
