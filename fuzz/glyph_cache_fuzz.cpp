// Glyph cache file bytes. Before parsing, the header's FreeType version,
// renderer signature and CRC are set to what this process would accept, so
// that every input reaches the checks behind them; a file that parses is
// written again and must read back the same, and every glyph of it must lie
// inside its face's images.

#include <zlib.h>

#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/gfx/glyph_cache.h"

namespace {

void Set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= kGlyphCacheHeaderBytes) {
    Set32(&bytes, 12, RenderingFreeTypeVersion());
    Set32(&bytes, 16, GlyphRendererSignature());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, bytes.data(), 28);
    crc = crc32(crc, bytes.data() + 32, static_cast<uInt>(bytes.size() - 32));
    Set32(&bytes, 28, static_cast<uint32_t>(crc));
  }
  std::vector<CachedFace> faces;
  const GlyphCacheResult result = ParseGlyphCache(bytes.data(), bytes.size(), &faces);
  FUZZ_CHECK(result != GlyphCacheResult::kMissing && result != GlyphCacheResult::kUnreadable &&
             result != GlyphCacheResult::kUnwritable);
  if (result != GlyphCacheResult::kOk) {
    FUZZ_CHECK(faces.empty());
    return 0;
  }
  FUZZ_CHECK(bytes.size() <= kMaxGlyphCacheBytes);
  for (const CachedFace& face : faces) {
    FUZZ_CHECK(face.codes.size() == face.glyphs.size());
    for (const FontFace::Glyph& g : face.glyphs) {
      FUZZ_CHECK(g.offset <= face.images.size());
      FUZZ_CHECK(static_cast<size_t>(g.width) * g.rows <= face.images.size() - g.offset);
    }
  }
  const std::vector<uint8_t> again = FormatGlyphCache(faces);
  FUZZ_CHECK(again == bytes);
  return 0;
}
