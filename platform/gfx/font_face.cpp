#include "platform/gfx/font_face.h"

#include "platform/gfx/font.h"
#include "platform/gfx/glyph_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// Faces kept beyond this many are dropped again once no font uses them.
constexpr size_t kCachedFaces = 64;
// Slant of synthesised italics: x += 0.22 * y.
constexpr FT_Fixed kItalicShear = 0x3852;
// A bold face's stem is at least this share of the em; thinner outlines are
// thickened by kEmboldenX (horizontally) and kEmboldenY of the em.
constexpr double kBoldStem = 0.12;
constexpr double kEmboldenX = 0.07;
constexpr double kEmboldenY = 0.025;
// Coverage is raised by this power's inverse before blending, which keeps the
// stems of small text from washing out against a light ground.
constexpr double kCoverageGamma = 1.3;
// Raised whenever Render changes what it makes from the same outlines in a
// way the constants above do not show, so that older cache files are refused.
constexpr uint32_t kRendererRevision = 1;

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

// Font files are mapped once and kept for the life of the process: every
// realisation of a file reads from the same pages, and FreeType touches only
// the tables and outlines it needs.
std::shared_ptr<const FontFileBytes> MapFontFile(const std::string& path) {
  static std::map<std::string, std::shared_ptr<const FontFileBytes>> files;
  auto found = files.find(path);
  if (found != files.end()) return found->second;
  std::shared_ptr<const FontFileBytes> bytes;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st;
  if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* map = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (map != MAP_FAILED) {
      bytes = std::make_shared<FontFileBytes>(
          FontFileBytes{static_cast<const uint8_t*>(map), static_cast<size_t>(st.st_size)});
    }
  }
  if (fd >= 0) close(fd);
  files[path] = bytes;  // a missing file is remembered too
  return bytes;
}

// The faces made so far, by file, height and style.
std::map<std::string, std::shared_ptr<FontFace>>& Registry() {
  static std::map<std::string, std::shared_ptr<FontFace>> faces;
  return faces;
}

std::string RegistryKey(const std::string& path, int height, bool italic, bool bold) {
  return path + '|' + std::to_string(height) + (italic ? "|i" : "|r") + (bold ? "b" : "n");
}

// The cache file in use and what was read from it.
struct DiskCache {
  std::string path;  // empty: no disk cache
  bool read = false;
  bool dirty = false;  // something was rendered that the file lacks
  std::vector<CachedFace> faces;  // read and not yet taken by a face
};

DiskCache& Disk() {
  static DiskCache disk;
  return disk;
}

// A font file's stamp, taken once per process: before the file is first
// read, so that a file replaced later shows as changed to the next run.
const FontFileStamp& StampOnce(const std::string& path) {
  static std::map<std::string, FontFileStamp> stamps;
  auto found = stamps.find(path);
  if (found == stamps.end()) found = stamps.emplace(path, StampFontFile(path)).first;
  return found->second;
}

const char* FallbackFileFor(const std::string& path, bool requestedBold, bool bold) {
  if (path == kFallbackRegularFontFile || path == kFallbackBoldFontFile) return nullptr;
  return requestedBold || bold ? kFallbackBoldFontFile : kFallbackRegularFontFile;
}

// The cached realisation of this file, height and style, when the cache file
// holds one made from the font files as they are now. It leaves the list
// either way: a stale one is rendered again and written anew.
std::shared_ptr<FontFace> TakeFromDiskCache(const std::string& path, int height, bool italic,
                                            bool bold) {
  DiskCache& disk = Disk();
  if (disk.path.empty()) return nullptr;
  if (!disk.read) {
    disk.read = true;
    if (ReadGlyphCache(disk.path, &disk.faces) != GlyphCacheResult::kOk) disk.faces.clear();
  }
  for (auto it = disk.faces.begin(); it != disk.faces.end(); ++it) {
    if (it->path != path || it->requestedHeight != height || it->italic != italic ||
        it->requestedBold != bold) {
      continue;
    }
    CachedFace cached = std::move(*it);
    disk.faces.erase(it);
    const char* fallback = FallbackFileFor(path, bold, cached.metrics.bold);
    const bool current =
        cached.file.size >= 0 && StampOnce(path) == cached.file &&
        (fallback ? cached.fallbackPath == fallback && StampOnce(fallback) == cached.fallback
                  : cached.fallbackPath.empty());
    std::shared_ptr<FontFace> face = current ? FontFace::FromCached(std::move(cached)) : nullptr;
    if (!face) disk.dirty = true;
    return face;
  }
  return nullptr;
}

const std::array<uint8_t, 256>& CoverageTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
      t[i] = static_cast<uint8_t>(std::lround(255.0 * std::pow(i / 255.0, 1.0 / kCoverageGamma)));
    }
    return t;
  }();
  return table;
}

int Scale(long units, int ppem, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(units) * ppem / unitsPerEm));
}

}  // namespace

uint32_t GlyphRendererSignature() {
  char settings[160];
  std::snprintf(settings, sizeof settings, "%u %ld %.6f %.6f %.6f %.6f", kRendererRevision,
                static_cast<long>(kItalicShear), kBoldStem, kEmboldenX, kEmboldenY,
                kCoverageGamma);
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char* c = settings; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
  return hash;
}

uint32_t RenderingFreeTypeVersion() {
  static const uint32_t version = [] {
    FT_Int major = 0, minor = 0, patch = 0;
    if (FT_Library library = Library()) FT_Library_Version(library, &major, &minor, &patch);
    return static_cast<uint32_t>(major) << 16 | static_cast<uint32_t>(minor) << 8 |
           static_cast<uint32_t>(patch);
  }();
  return version;
}

void FontFace::UseDiskCache(const std::string& path) {
  DiskCache& disk = Disk();
  static bool registered = false;
  if (!registered && !path.empty()) {
    // Made before the exit hook is registered, so that they outlive it.
    (void)Registry();
    (void)StampOnce(kRegularFontFile);
    registered = std::atexit([] { SaveDiskCache(); }) == 0;
  }
  disk.path = path;
  disk.read = false;
  disk.dirty = false;
  disk.faces.clear();
}

void FontFace::SaveDiskCache() {
  DiskCache& disk = Disk();
  if (disk.path.empty() || !disk.dirty) return;
  std::vector<CachedFace> faces;
  for (const auto& [key, face] : Registry()) faces.push_back(face->Snapshot());
  // What the file held for realisations this run did not make stays too.
  faces.insert(faces.end(), disk.faces.begin(), disk.faces.end());
  if (WriteGlyphCache(disk.path, faces) == GlyphCacheResult::kOk) disk.dirty = false;
}

std::shared_ptr<FontFace> FontFace::FromCached(CachedFace cached) {
  if (cached.codes.size() != cached.glyphs.size() ||
      cached.glyphs.size() > kMaxCachedGlyphs || cached.images.size() > kMaxCachedImageBytes ||
      cached.metrics.height < 1) {
    return nullptr;
  }
  std::shared_ptr<FontFace> face(new FontFace());
  face->path_ = cached.path;
  face->requestedHeight_ = cached.requestedHeight;
  face->italic_ = cached.italic;
  face->requestedBold_ = cached.requestedBold;
  face->metrics_ = cached.metrics;
  for (size_t i = 0; i < cached.glyphs.size(); ++i) {
    const Glyph& g = cached.glyphs[i];
    const char32_t code = cached.codes[i];
    if (code > 0x10FFFF || g.offset > cached.images.size() ||
        static_cast<size_t>(g.width) * g.rows > cached.images.size() - g.offset) {
      return nullptr;
    }
    uint32_t* slot;
    if (code < 0x10000) {
      auto& page = face->pages_[code >> 8];
      if (!page) {
        page.reset(new uint32_t[256]);
        std::fill(page.get(), page.get() + 256, 0u);
      }
      slot = &page[code & 0xFF];
    } else {
      slot = &face->far_[code];
    }
    if (*slot != 0) return nullptr;  // the same code point twice
    *slot = static_cast<uint32_t>(i + 1);
  }
  face->glyphs_ = std::move(cached.glyphs);
  face->codes_ = std::move(cached.codes);
  face->pool_ = std::move(cached.images);
  return face;
}

const char* FontFace::FallbackFile() const {
  return FallbackFileFor(path_, requestedBold_, metrics_.bold);
}

CachedFace FontFace::Snapshot() const {
  CachedFace cached;
  cached.path = path_;
  cached.requestedHeight = requestedHeight_;
  cached.italic = italic_;
  cached.requestedBold = requestedBold_;
  cached.file = StampOnce(path_);
  if (const char* fallback = FallbackFile()) {
    cached.fallbackPath = fallback;
    cached.fallback = StampOnce(fallback);
  }
  cached.metrics = metrics_;
  cached.codes = codes_;
  cached.glyphs = glyphs_;
  cached.images = pool_;
  return cached;
}

std::shared_ptr<FontFace> FontFace::Get(const std::string& path, int height, bool italic,
                                         bool bold) {
  if (height == 0) height = 1;
  std::map<std::string, std::shared_ptr<FontFace>>& cache = Registry();
  const std::string key = RegistryKey(path, height, italic, bold);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;

  std::shared_ptr<FontFace> face = TakeFromDiskCache(path, height, italic, bold);
  if (!face) {
    if (!Disk().path.empty()) (void)StampOnce(path);  // before the file is read
    face.reset(new FontFace());
    if (!face->Load(path, height, italic, bold)) return nullptr;
    if (!Disk().path.empty()) Disk().dirty = true;
  }
  if (cache.size() >= kCachedFaces) {
    for (auto it = cache.begin(); it != cache.end();) {
      it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
    }
  }
  cache[key] = face;
  return face;
}

FontFace::~FontFace() {
  if (face_) FT_Done_Face(face_);
}

FT_FaceRec_* FontFace::OpenedFace() {
  if (!opened_) (void)Load(path_, requestedHeight_, italic_, requestedBold_);
  return face_;
}

bool FontFace::Load(const std::string& path, int height, bool italic, bool bold) {
  opened_ = true;
  path_ = path;
  requestedHeight_ = height;
  italic_ = italic;
  requestedBold_ = bold;
  FT_Library library = Library();
  if (!library) return false;
  file_ = MapFontFile(path);
  if (!file_) return false;
  if (FT_New_Memory_Face(library, file_->data, static_cast<FT_Long>(file_->size), 0, &face_) !=
      0) {
    face_ = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
    return false;
  }

  const int unitsPerEm = face_->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
  long winAscent = os2 ? os2->usWinAscent : face_->ascender;
  long winDescent = os2 ? os2->usWinDescent : -face_->descender;
  if (winAscent + winDescent <= 0) {
    winAscent = face_->ascender;
    winDescent = -face_->descender;
  }
  const long cellUnits = std::max(1L, winAscent + winDescent);

  int cell = height > 0 ? height
                        : static_cast<int>(std::lround(static_cast<double>(-height) * cellUnits /
                                                       unitsPerEm));
  cell = std::max(1, cell);
  const int ppem = std::max(
      1, static_cast<int>(std::lround(static_cast<double>(cell) * unitsPerEm / cellUnits)));
  if (FT_Set_Pixel_Sizes(face_, 0, ppem) != 0) {
    FT_Done_Face(face_);
    face_ = nullptr;
    return false;
  }
  if (italic) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Set_Transform(face_, &shear, nullptr);
  }

  metrics_.height = cell;
  metrics_.ascent = std::clamp(
      static_cast<int>(std::lround(static_cast<double>(cell) * winAscent / cellUnits)), 0, cell);
  metrics_.internalLeading = std::max(0, cell - ppem);
  if (hhea) {
    const long gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
    metrics_.externalLeading = std::max(0, Scale(gap, ppem, unitsPerEm));
    metrics_.maxWidth = Scale(hhea->advance_Width_Max, ppem, unitsPerEm);
  } else {
    metrics_.maxWidth = ppem;
  }
  metrics_.averageWidth = os2 && os2->xAvgCharWidth > 0
                              ? Scale(os2->xAvgCharWidth, ppem, unitsPerEm)
                              : Advance(U'x');
  if (face_->underline_thickness > 0) {
    metrics_.underlineThickness =
        std::max(1, Scale(face_->underline_thickness, ppem, unitsPerEm));
    metrics_.underlineOffset = std::max(1, Scale(-face_->underline_position, ppem, unitsPerEm) -
                                               metrics_.underlineThickness / 2);
  }
  const bool boldFile =
      (os2 && os2->usWeightClass >= 600) || (face_->style_flags & FT_STYLE_FLAG_BOLD);
  metrics_.bold = bold || boldFile;
  if (bold) {
    // The stem of 'l' tells whether the outlines are bold ones.
    double stem = 0;
    if (FT_Load_Char(face_, U'l', FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
        face_->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      FT_BBox box;
      FT_Outline_Get_CBox(&face_->glyph->outline, &box);
      stem = static_cast<double>(box.xMax - box.xMin) / unitsPerEm;
    }
    if (stem > 0 && stem < kBoldStem) {
      emboldenX_ = std::lround(kEmboldenX * ppem * 64);
      emboldenY_ = std::lround(kEmboldenY * ppem * 64);
      if (!boldFile) extraAdvance_ = static_cast<int>((emboldenX_ + 32) >> 6);
    }
  }
  return true;
}

const FontFace::Glyph& FontFace::GlyphFor(char32_t code) {
  uint32_t* slot;
  if (code < 0x10000) {
    auto& page = pages_[code >> 8];
    if (!page) {
      page.reset(new uint32_t[256]);
      std::fill(page.get(), page.get() + 256, 0u);
    }
    slot = &page[code & 0xFF];
  } else {
    slot = &far_[code];
  }
  if (*slot == 0) {
    if (!opened_) {
      // Opening the file may render a glyph of its own (the average width).
      (void)OpenedFace();
      return GlyphFor(code);
    }
    if (glyphs_.size() >= kMaxCachedGlyphs || pool_.size() >= kMaxCachedImageBytes) {
      // A full cache starts again: every glyph and image goes, and the
      // glyph asked for is rendered into the empty cache below.
      for (auto& page : pages_) page.reset();
      far_.clear();
      glyphs_.clear();
      codes_.clear();
      pool_.clear();
      return GlyphFor(code);
    }
    glyphs_.push_back(Render(code));
    codes_.push_back(code);
    *slot = static_cast<uint32_t>(glyphs_.size());
    if (!Disk().path.empty()) Disk().dirty = true;
  }
  return glyphs_[*slot - 1];
}

bool FontFace::RenderFallback(char32_t code, Glyph* glyph) {
  const char* fallback = FallbackFile();
  if (!fallback) return false;
  std::shared_ptr<FontFace> other = Get(fallback, requestedHeight_, italic_, requestedBold_);
  if (!other || !other->OpenedFace() || FT_Get_Char_Index(other->face_, code) == 0) return false;
  const Glyph& drawn = other->GlyphFor(code);
  *glyph = drawn;
  glyph->offset = static_cast<uint32_t>(pool_.size());
  const uint8_t* image = other->Image(drawn);
  pool_.insert(pool_.end(), image, image + static_cast<size_t>(drawn.width) * drawn.rows);
  return true;
}

FontFace::Glyph FontFace::Render(char32_t code) {
  Glyph glyph;
  glyph.offset = static_cast<uint32_t>(pool_.size());
  if (code < 0x20 || !face_) return glyph;
  FT_UInt index = FT_Get_Char_Index(face_, code);  // 0: the face's missing-glyph box
  if (index == 0 && code >= 0x80 && RenderFallback(code, &glyph)) return glyph;
  // Outlines rather than the files' bitmap strikes: strikes exist for a few
  // sizes only, and a bold file's strikes are not always bold.
  if (FT_Load_Glyph(face_, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
    glyph.advance = static_cast<int16_t>((metrics_.height + 1) / 3);
    return glyph;
  }
  const FT_GlyphSlot slot = face_->glyph;
  glyph.advance = static_cast<int16_t>(((slot->advance.x + 32) >> 6) + extraAdvance_);
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE && emboldenX_ > 0) {
    FT_Outline_EmboldenXY(&slot->outline, emboldenX_, emboldenY_);
    // Keep the thickened glyph centred on its old stems.
    FT_Outline_Translate(&slot->outline, -emboldenX_ / 2 + extraAdvance_ * 32, 0);
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.width > 0xFFFF || bitmap.rows > 0xFFFF) {
    return glyph;
  }
  glyph.left = static_cast<int16_t>(slot->bitmap_left);
  glyph.top = static_cast<int16_t>(slot->bitmap_top);
  glyph.width = static_cast<uint16_t>(bitmap.width);
  glyph.rows = static_cast<uint16_t>(bitmap.rows);
  const auto& table = CoverageTable();
  pool_.reserve(pool_.size() + static_cast<size_t>(bitmap.width) * bitmap.rows);
  for (unsigned y = 0; y < bitmap.rows; ++y) {
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
    if (bitmap.pitch < 0) row = bitmap.buffer + static_cast<ptrdiff_t>(bitmap.rows - 1 - y) * -bitmap.pitch;
    for (unsigned x = 0; x < bitmap.width; ++x) {
      uint8_t coverage;
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        coverage = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
      } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
        const unsigned grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        coverage = table[std::min(255u, row[x] * 255u / grays)];
      } else {
        coverage = 0;
      }
      pool_.push_back(coverage);
    }
  }
  return glyph;
}
