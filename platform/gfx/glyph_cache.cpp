/*
 * Turns rendered faces into the bytes of one cache file and back. Writing runs from
 * WriteGlyphCache through FormatGlyphCache, which filters the faces with Storable and appends a
 * record for each one kept with FormatFace. Reading runs from ReadGlyphCache through
 * ParseGlyphCache, which checks the header and then hands the records to ParseFace one by one.
 * FormatFace and ParseFace spell out the same byte offsets separately, so a layout change has to
 * be made in both, along with a new format version. Parsed faces reach the caller's vector only
 * after the whole file has passed.
 */
#include "platform/gfx/glyph_cache.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kFlagItalic = 1;
constexpr uint8_t kFlagRequestedBold = 2;
constexpr uint8_t kFlagBold = 4;
constexpr int32_t kMaxMetric = 1 << 16;

// Little-endian reads from a span whose bounds the caller has checked.
uint32_t Get32(const uint8_t* p) {
  // The casts come before the shifts because a byte is promoted to signed int: 0x80 << 24 would
  // not fit there.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t Get64(const uint8_t* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>* out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}
// Overwrites four bytes already in the vector, so at + 4 must not exceed its size; it never grows
// the vector as Put32 does.
void Set32(std::vector<uint8_t>* out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Needs at least a full header. Bytes 28 to 31 hold the checksum itself and are skipped, so the
// result is the same before and after that field is filled in, which lets the writer and the
// reader share this function.
uint32_t Checksum(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, data, 28);
  crc = crc32(crc, data + kGlyphCacheHeaderBytes,
              static_cast<uInt>(size - kGlyphCacheHeaderBytes));
  return static_cast<uint32_t>(crc);
}

// No code point twice.
bool Distinct(std::vector<char32_t> codes) {
  // The vector was passed by value, so sorting it leaves the caller's codes lined up with their
  // glyphs.
  std::sort(codes.begin(), codes.end());
  return std::adjacent_find(codes.begin(), codes.end()) == codes.end();
}

// File stamps, fallback and metrics do not count here: two renderings of one file made before and
// after it was touched are still the same realisation.
bool SameRealisation(const CachedFace& a, const CachedFace& b) {
  return a.path == b.path && a.requestedHeight == b.requestedHeight && a.italic == b.italic &&
         a.requestedBold == b.requestedBold;
}

bool MetricInRange(int32_t v) { return v > -kMaxMetric && v < kMaxMetric; }

// One face record at data (size bytes left in the file). False when any
// field is out of range.
bool ParseFace(const uint8_t* data, size_t size, size_t* used, CachedFace* face) {
  // The fixed part must be present before any field at a fixed offset is read.
  if (size < kFaceRecordFixedBytes) return false;
  const uint32_t recordSize = Get32(data);
  if (recordSize < kFaceRecordFixedBytes || recordSize > size) return false;
  const uint8_t flags = data[8];
  const size_t pathBytes = Get16(data + 10);
  const size_t fallbackBytes = Get16(data + 12);
  // Unknown flag bits and nonzero reserved bytes are refused, so a later use of them cannot be
  // misread by this code.
  if ((flags & ~(kFlagItalic | kFlagRequestedBold | kFlagBold)) != 0 || data[9] != 0 ||
      Get16(data + 14) != 0 || pathBytes == 0 || pathBytes > kMaxCachedPathBytes ||
      fallbackBytes > kMaxCachedPathBytes) {
    return false;
  }
  const uint32_t glyphCount = Get32(data + 80);
  const uint32_t imageBytes = Get32(data + 84);
  // Both counts are bounded before they size any vector below.
  if (glyphCount > FontFace::kMaxCachedGlyphs || imageBytes > FontFace::kMaxCachedImageBytes) {
    return false;
  }
  const size_t expected = kFaceRecordFixedBytes + pathBytes + fallbackBytes +
                          static_cast<size_t>(glyphCount) * kGlyphRecordBytes + imageBytes;
  // This equality is what lets the rest of the function advance p without further bounds checks. A
  // 10-byte path, no fallback, 3 glyphs and 50 image bytes must give 88 + 10 + 0 + 60 + 50 = 208.
  if (expected != recordSize) return false;

  face->requestedHeight = static_cast<int32_t>(Get32(data + 4));
  face->italic = (flags & kFlagItalic) != 0;
  face->requestedBold = (flags & kFlagRequestedBold) != 0;
  // The stamps are taken as stored; nothing here compares them with the font files on disk.
  face->file = {static_cast<int64_t>(Get64(data + 16)), static_cast<int64_t>(Get64(data + 24))};
  face->fallback = {static_cast<int64_t>(Get64(data + 32)),
                    static_cast<int64_t>(Get64(data + 40))};
  int32_t m[8];
  for (int i = 0; i < 8; ++i) {
    m[i] = static_cast<int32_t>(Get32(data + 48 + 4 * i));
    if (!MetricInRange(m[i])) return false;
  }
  FontFace::Metrics& metrics = face->metrics;
  metrics.height = m[0];
  metrics.ascent = m[1];
  metrics.internalLeading = m[2];
  metrics.externalLeading = m[3];
  metrics.averageWidth = m[4];
  metrics.maxWidth = m[5];
  metrics.underlineOffset = m[6];
  metrics.underlineThickness = m[7];
  metrics.bold = (flags & kFlagBold) != 0;
  if (metrics.height < 1 || metrics.ascent < 0 || metrics.ascent > metrics.height) return false;

  const uint8_t* p = data + kFaceRecordFixedBytes;
  face->path.assign(reinterpret_cast<const char*>(p), pathBytes);
  p += pathBytes;
  face->fallbackPath.assign(reinterpret_cast<const char*>(p), fallbackBytes);
  p += fallbackBytes;
  // The stored lengths could cover a NUL, and a C call given such a path would stop there and open
  // a different name from the one compared as a string.
  if (face->path.find('\0') != std::string::npos ||
      face->fallbackPath.find('\0') != std::string::npos) {
    return false;
  }
  face->codes.resize(glyphCount);
  face->glyphs.resize(glyphCount);
  for (uint32_t i = 0; i < glyphCount; ++i, p += kGlyphRecordBytes) {
    const char32_t code = Get32(p);
    FontFace::Glyph& g = face->glyphs[i];
    // The casts restore the sign: a stored 0xFFFE becomes -2.
    g.advance = static_cast<int16_t>(Get16(p + 4));
    g.left = static_cast<int16_t>(Get16(p + 6));
    g.top = static_cast<int16_t>(Get16(p + 8));
    g.width = Get16(p + 10);
    g.rows = Get16(p + 12);
    g.offset = Get32(p + 16);
    const uint64_t area = static_cast<uint64_t>(g.width) * g.rows;
    // The offset is tested first so that the subtraction cannot wrap below zero. With 100 image
    // bytes and an offset of 90, an area of 10 passes and 11 fails; an offset of 100 passes only
    // for an empty image.
    if (code > 0x10FFFF || Get16(p + 14) != 0 || g.offset > imageBytes ||
        area > imageBytes - g.offset) {
      return false;
    }
    face->codes[i] = code;
  }
  if (!Distinct(face->codes)) return false;
  // After the loop p stands just past the last glyph record, where the image bytes begin.
  face->images.assign(p, p + imageBytes);
  *used = recordSize;
  return true;
}

// Appends one record at the end of out. Path lengths are narrowed to 16 bits and codes is indexed
// by glyph position, so the face must have passed Storable first.
void FormatFace(const CachedFace& face, std::vector<uint8_t>* out) {
  const size_t start = out->size();
  Put32(out, 0);  // the record's size, set below
  Put32(out, static_cast<uint32_t>(face.requestedHeight));
  out->push_back(static_cast<uint8_t>((face.italic ? kFlagItalic : 0) |
                                      (face.requestedBold ? kFlagRequestedBold : 0) |
                                      (face.metrics.bold ? kFlagBold : 0)));
  out->push_back(0);
  Put16(out, static_cast<uint16_t>(face.path.size()));
  Put16(out, static_cast<uint16_t>(face.fallbackPath.size()));
  Put16(out, 0);
  Put64(out, static_cast<uint64_t>(face.file.size));
  Put64(out, static_cast<uint64_t>(face.file.modifiedNs));
  Put64(out, static_cast<uint64_t>(face.fallback.size));
  Put64(out, static_cast<uint64_t>(face.fallback.modifiedNs));
  const FontFace::Metrics& m = face.metrics;
  // The order must match m[0] to m[7] in ParseFace; the bold metric travels in the flags byte
  // instead.
  for (int v : {m.height, m.ascent, m.internalLeading, m.externalLeading, m.averageWidth,
                m.maxWidth, m.underlineOffset, m.underlineThickness}) {
    Put32(out, static_cast<uint32_t>(v));
  }
  Put32(out, static_cast<uint32_t>(face.glyphs.size()));
  Put32(out, static_cast<uint32_t>(face.images.size()));
  out->insert(out->end(), face.path.begin(), face.path.end());
  out->insert(out->end(), face.fallbackPath.begin(), face.fallbackPath.end());
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    const FontFace::Glyph& g = face.glyphs[i];
    Put32(out, face.codes[i]);
    Put16(out, static_cast<uint16_t>(g.advance));
    Put16(out, static_cast<uint16_t>(g.left));
    Put16(out, static_cast<uint16_t>(g.top));
    Put16(out, g.width);
    Put16(out, g.rows);
    Put16(out, 0);
    Put32(out, g.offset);
  }
  out->insert(out->end(), face.images.begin(), face.images.end());
  // The record's length is known only now. Its start was kept as an index because appending may
  // move the vector's storage.
  Set32(out, start, static_cast<uint32_t>(out->size() - start));
}

// A face the format can hold and whose images lie where its glyphs say.
bool Storable(const CachedFace& face) {
  // The size comparison of codes and glyphs must come before the loop below, which uses one index
  // for both.
  if (face.path.empty() || face.path.size() > kMaxCachedPathBytes ||
      face.fallbackPath.size() > kMaxCachedPathBytes || face.codes.size() != face.glyphs.size() ||
      face.glyphs.size() > FontFace::kMaxCachedGlyphs ||
      face.images.size() > FontFace::kMaxCachedImageBytes) {
    return false;
  }
  if (!Distinct(face.codes)) return false;
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    const FontFace::Glyph& g = face.glyphs[i];
    if (face.codes[i] > 0x10FFFF || g.offset > face.images.size() ||
        static_cast<size_t>(g.width) * g.rows > face.images.size() - g.offset) {
      return false;
    }
  }
  return true;
}

// Makes every missing folder above path, private to the user.
void MakeParentFolders(const std::string& path) {
  // The search starts at 1 to pass over the root slash. For /a/b/glyphs it makes /a and then /a/b;
  // the last part has no slash after it and is left for the file.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    // A failure is not reported from here: the caller learns of it when the temporary file cannot
    // be created.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

// A single write may take only part of the data, so the loop moves on by what was accepted. A
// signal before any byte was written means a retry, and a return of 0 counts as failure so that
// the loop cannot spin.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FontFileStamp StampFontFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // Seconds are widened before the multiplication: 5 s and 7 ns give 5000000007.
  return {static_cast<int64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

GlyphCacheResult ParseGlyphCache(const uint8_t* data, size_t size,
                                 std::vector<CachedFace>* faces) {
  faces->clear();
  if (size > kMaxGlyphCacheBytes) return GlyphCacheResult::kTooLarge;
  if (size < kGlyphCacheHeaderBytes) {
    // The magic can be compared only when 8 bytes exist: a 6-byte text file counts as truncated, a
    // 12-byte piece of a PNG as not a cache.
    return size >= 8 && std::memcmp(data, kGlyphCacheMagic, 8) != 0
               ? GlyphCacheResult::kNotACache
               : GlyphCacheResult::kTruncated;
  }
  if (std::memcmp(data, kGlyphCacheMagic, 8) != 0) return GlyphCacheResult::kNotACache;
  // The version is settled before later header fields are read, since another version may arrange
  // them differently.
  if (Get32(data + 8) != kGlyphCacheVersion) return GlyphCacheResult::kOtherVersion;
  const uint32_t declared = Get32(data + 24);
  // A file of 500 bytes that declares 501 is truncated; one that declares 499 has bytes left over
  // and is damaged.
  if (declared > size) return GlyphCacheResult::kTruncated;
  if (declared != size || declared < kGlyphCacheHeaderBytes) return GlyphCacheResult::kDamaged;
  // Checked ahead of the renderer fields, so a flipped bit in those is reported as a bad checksum
  // and not as another renderer.
  if (Checksum(data, size) != Get32(data + 28)) return GlyphCacheResult::kChecksum;
  if (Get32(data + 12) != RenderingFreeTypeVersion() ||
      Get32(data + 16) != GlyphRendererSignature()) {
    return GlyphCacheResult::kOtherRenderer;
  }
  const uint32_t count = Get32(data + 20);
  if (count > kMaxCachedFaceRecords) return GlyphCacheResult::kDamaged;
  // Records are parsed into a local vector, so a failure at the last one still leaves *faces
  // empty.
  std::vector<CachedFace> parsed(count);
  size_t at = kGlyphCacheHeaderBytes;
  for (CachedFace& face : parsed) {
    size_t used = 0;
    if (!ParseFace(data + at, size - at, &used, &face)) return GlyphCacheResult::kDamaged;
    at += used;
  }
  // Catches a face count lower than the number of records: the loop then stops before the end of
  // the file.
  if (at != size) return GlyphCacheResult::kDamaged;
  // Compares all pairs, which stays cheap because 64 records give at most 2016 comparisons.
  for (size_t i = 0; i < parsed.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (SameRealisation(parsed[i], parsed[j])) return GlyphCacheResult::kDamaged;
    }
  }
  *faces = std::move(parsed);
  return GlyphCacheResult::kOk;
}

GlyphCacheResult ReadGlyphCache(const std::string& path, std::vector<CachedFace>* faces) {
  faces->clear();
  // O_NONBLOCK keeps the open from waiting when the path names a FIFO with no writer; the fstat
  // below then turns it away, looking at the very file that was opened.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? GlyphCacheResult::kMissing
                                               : GlyphCacheResult::kUnreadable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return GlyphCacheResult::kUnreadable;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxGlyphCacheBytes) {
    close(fd);
    return GlyphCacheResult::kTooLarge;
  }
  // One byte more than the file should hold tells a file that grew since.
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size) + 1);
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return GlyphCacheResult::kUnreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // Passes the count really read, not the buffer's size, so a file that shrank after fstat is
  // judged by its true length.
  return ParseGlyphCache(bytes.data(), got, faces);
}

std::vector<uint8_t> FormatGlyphCache(const std::vector<CachedFace>& faces) {
  std::vector<uint8_t> out(kGlyphCacheMagic, kGlyphCacheMagic + sizeof kGlyphCacheMagic);
  Put32(&out, kGlyphCacheVersion);
  Put32(&out, RenderingFreeTypeVersion());
  Put32(&out, GlyphRendererSignature());
  // These three fields hold their place until the records are written and are filled in at the
  // end.
  Put32(&out, 0);  // face count
  Put32(&out, 0);  // size
  Put32(&out, 0);  // checksum
  uint32_t count = 0;
  std::vector<const CachedFace*> written;
  for (const CachedFace& face : faces) {
    if (count == kMaxCachedFaceRecords) break;
    if (!Storable(face) ||
        std::any_of(written.begin(), written.end(),
                    [&face](const CachedFace* w) { return SameRealisation(*w, face); })) {
      continue;
    }
    const size_t before = out.size();
    FormatFace(face, &out);
    // The record is taken back and the loop goes on, since a smaller face later in the list may
    // still fit. The face is not noted as written, so it does not shut out a later one of the same
    // realisation.
    if (out.size() > kMaxGlyphCacheBytes) {
      out.resize(before);
      continue;
    }
    written.push_back(&face);
    ++count;
  }
  Set32(&out, 20, count);
  Set32(&out, 24, static_cast<uint32_t>(out.size()));
  // Must come last: the checksum covers the count and the size set just above.
  Set32(&out, 28, Checksum(out.data(), out.size()));
  return out;
}

GlyphCacheResult WriteGlyphCache(const std::string& path, const std::vector<CachedFace>& faces) {
  if (path.empty() || path[0] != '/') return GlyphCacheResult::kUnwritable;
  const std::vector<uint8_t> bytes = FormatGlyphCache(faces);
  MakeParentFolders(path);
  // Keeping the temporary beside the target keeps the rename within one file system. mkostemp
  // replaces the X's in place, so this string then holds the real name for rename and unlink.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return GlyphCacheResult::kUnwritable;
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  // close stands first so that the descriptor is released even after a failed write, and because
  // it can itself report a write error. The rename is reached only when both succeeded.
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return GlyphCacheResult::kUnwritable;
  }
  return GlyphCacheResult::kOk;
}

std::string UserGlyphCacheFile() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') return std::string(cache) + "/wordmere/glyphs";
  const char* home = std::getenv("HOME");
  // The password database is asked only when HOME is unset or empty; a relative HOME gets no such
  // second try and yields an empty result.
  if (!home || !*home) {
    const struct passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return "";
  return std::string(home) + "/.cache/wordmere/glyphs";
}
