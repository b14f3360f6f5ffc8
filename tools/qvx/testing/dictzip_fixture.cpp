/*
 * Builds a dictzip file in two stages: the text is deflated chunk by chunk, noting each chunk's
 * compressed size, and the header is put together afterwards, because its extra field lists those
 * sizes. The header, the compressed data and the trailer are joined only at the end.
 */
#include "tools/qvx/testing/dictzip_fixture.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

std::string MakeDictzip(std::string_view text, size_t chunkLength) {
  chunkLength = std::max<size_t>(chunkLength, 1);
  // Negative window bits make zlib write raw deflate, as the gzip header and trailer are written
  // by hand below.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string data;
  std::vector<size_t> sizes;
  size_t at = 0;
  do {
    const size_t n = std::min(chunkLength, text.size() - at);
    const bool last = at + n == text.size() || sizes.size() + 1 == kMaxDictzipChunks;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<uInt>(n);
    const size_t before = data.size();
    int rc;
    // A full output buffer may mean more is pending, and Z_FINISH is done only at Z_STREAM_END.
    do {
      char out[4096];
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    sizes.push_back(data.size() - before);
    at += n;
    if (last) break;
  } while (at < text.size());
  deflateEnd(&z);
  // Stops short of the text's end when the chunk limit did, so the CRC and length match what was
  // compressed.
  const std::string_view written = text.substr(0, at);

  std::string h = {'\x1F', '\x8B', 8, 4 /* FEXTRA */ | 8 /* FNAME */, 0, 0, 0, 0, 2, 3};
  auto le16 = [&](size_t v) {
    h.push_back(static_cast<char>(v & 0xFF));
    h.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  // Three chunks give 6 + 6 = 12 here and 16 for XLEN, which adds "RA" and its length.
  const size_t sub = 6 + 2 * sizes.size();
  le16(sub + 4);
  h += "RA";
  le16(sub);
  le16(1);
  le16(chunkLength);
  le16(sizes.size());
  for (size_t s : sizes) le16(s);
  h += std::string("test.dict", 10);  // the name and its NUL
  const uLong crc =
      crc32(0, reinterpret_cast<const Bytef*>(written.data()), static_cast<uInt>(written.size()));
  std::string tail;
  for (int k = 0; k < 4; ++k) tail.push_back(static_cast<char>((crc >> (8 * k)) & 0xFF));
  for (int k = 0; k < 4; ++k) tail.push_back(static_cast<char>((written.size() >> (8 * k)) & 0xFF));
  return h + data + tail;
}
