#pragma once
// The rendered-glyph cache file: the metrics and glyph images of every face
// realisation a run used, kept between runs so that a start draws its first
// screen without opening FreeType. It lives in $XDG_CACHE_HOME/wordmere (or
// ~/.cache/wordmere) and is only ever a copy: a file that is missing, stale,
// damaged, truncated or not a cache at all is ignored and written anew.
//
// Layout, little-endian, no padding:
//
//   offset  size  header
//        0     8  magic "WMGLYPHS"
//        8     4  format version, kGlyphCacheVersion
//       12     4  FreeType version the images were rendered with (major << 16 | minor << 8 | patch)
//       16     4  renderer signature (GlyphRendererSignature)
//       20     4  face count F, at most kMaxCachedFaceRecords
//       24     4  file size in bytes, header included, at most kMaxGlyphCacheBytes
//       28     4  CRC-32 of bytes 0 ... 27 and 32 ... end
//       32        F face records, one after the other
//
//   offset  size  face record
//        0     4  record size in bytes, this field included
//        4     4  requested height (signed, as FontFace::Get takes it)
//        8     1  flags: 1 italic, 2 bold asked for, 4 the face is bold
//        9     1  0
//       10     2  length P of the font file's path, 1 ... kMaxCachedPathBytes
//       12     2  length Q of the fallback file's path, 0 ... kMaxCachedPathBytes
//       14     2  0
//       16     8  font file's size in bytes (-1: no such file)
//       24     8  font file's modification time, nanoseconds
//       32     8  fallback file's size (-1: no such file)
//       40     8  fallback file's modification time
//       48    32  height, ascent, internal leading, external leading, average
//                 width, maximum width, underline offset, underline thickness
//                 (signed, 4 bytes each)
//       80     4  glyph count G, at most FontFace::kMaxCachedGlyphs
//       84     4  image bytes B, at most FontFace::kMaxCachedImageBytes
//       88     P  font file's path, then Q bytes of the fallback file's path
//        .  20*G  glyphs: code point (4), advance, left, top (signed, 2 each),
//                 width, rows (2 each), 0 (2), offset of the image in the
//                 image bytes (4); no two glyphs of a record share a code point
//        .     B  image bytes, coverage per pixel, a glyph's rows one after another
//
// A file is refused whole unless every field is in range, every glyph's image
// lies within its record's image bytes and the record sizes add up to the
// file size exactly, and no two records are of one realisation (file,
// requested height and style).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/font_face.h"

inline constexpr char kGlyphCacheMagic[8] = {'W', 'M', 'G', 'L', 'Y', 'P', 'H', 'S'};
constexpr uint32_t kGlyphCacheVersion = 1;
constexpr size_t kGlyphCacheHeaderBytes = 32;
constexpr size_t kFaceRecordFixedBytes = 88;
constexpr size_t kGlyphRecordBytes = 20;
constexpr size_t kMaxGlyphCacheBytes = 512 << 10;
constexpr uint32_t kMaxCachedFaceRecords = 64;
constexpr size_t kMaxCachedPathBytes = 4096;

// What a font file was when its glyphs were rendered: a file replaced or
// touched since shows a different stamp.
struct FontFileStamp {
  int64_t size = -1;  // -1: the file is not there
  int64_t modifiedNs = 0;
  bool operator==(const FontFileStamp& other) const {
    return size == other.size && modifiedNs == other.modifiedNs;
  }
};

// The stamp of the file at path now; size -1 when it is not a readable file.
FontFileStamp StampFontFile(const std::string& path);

// One face realisation as the cache file holds it.
struct CachedFace {
  std::string path;  // the font file
  int requestedHeight = 0;
  bool italic = false;
  bool requestedBold = false;
  FontFileStamp file;
  std::string fallbackPath;  // empty: the face has no fallback
  FontFileStamp fallback;
  FontFace::Metrics metrics;
  std::vector<char32_t> codes;  // codes[i] is the code point of glyphs[i]
  std::vector<FontFace::Glyph> glyphs;
  std::vector<uint8_t> images;
};

enum class GlyphCacheResult {
  kOk,
  kMissing,        // no file there
  kUnreadable,     // not a regular file, or reading failed
  kTooLarge,       // larger than kMaxGlyphCacheBytes
  kTruncated,      // shorter than its header or than the size it gives
  kNotACache,      // another kind of file
  kOtherVersion,   // a cache of another format version
  kOtherRenderer,  // rendered by another FreeType or with other settings
  kChecksum,       // the CRC does not match
  kDamaged,        // a count, length, offset or value out of range
  kUnwritable,     // the folder or the file cannot be made or written
};

// A fixed number that changes whenever the glyph renderer's settings do
// (gamma, slant, emboldening, the format of the images); a cache made with
// other settings is refused with kOtherRenderer.
uint32_t GlyphRendererSignature();
// The FreeType version this process renders with, as the header holds it.
uint32_t RenderingFreeTypeVersion();

// Reads the bytes of a cache file into *faces (emptied first). kOk only for
// a file that passes every check above and was made by this FreeType version
// and renderer; *faces stays empty otherwise.
[[nodiscard]] GlyphCacheResult ParseGlyphCache(const uint8_t* data, size_t size,
                                               std::vector<CachedFace>* faces);
// The same for the file at path (at most kMaxGlyphCacheBytes are read).
[[nodiscard]] GlyphCacheResult ReadGlyphCache(const std::string& path,
                                              std::vector<CachedFace>* faces);

// The bytes of a cache file holding faces, in order; faces that would take
// the file past kMaxGlyphCacheBytes or kMaxCachedFaceRecords are left out,
// as are faces whose paths are empty or too long and a second face of one
// realisation (the first is kept).
std::vector<uint8_t> FormatGlyphCache(const std::vector<CachedFace>& faces);
// Writes FormatGlyphCache(faces) to path through a temporary file in the
// same folder and a rename, making the folder (and its parents) when
// missing: a reader sees the old file or the new one, never a part.
// kUnwritable when anything fails; the old file then stays as it was.
[[nodiscard]] GlyphCacheResult WriteGlyphCache(const std::string& path,
                                               const std::vector<CachedFace>& faces);

// The cache file of this user: $XDG_CACHE_HOME/wordmere/glyphs when that
// variable holds an absolute path, else ~/.cache/wordmere/glyphs; empty when
// there is no home folder.
std::string UserGlyphCacheFile();
