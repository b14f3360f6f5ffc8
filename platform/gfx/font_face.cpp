#include "platform/gfx/font_face.h"

#include "platform/gfx/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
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

FT_Library Library() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

// Font files are read once and kept: every realisation of a file reads from
// the same bytes.
std::shared_ptr<std::vector<uint8_t>> ReadFontFile(const std::string& path) {
  static std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> files;
  auto found = files.find(path);
  if (found != files.end()) return found->second;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    auto data = std::make_shared<std::vector<uint8_t>>();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) data->insert(data->end(), chunk, chunk + n);
    if (!std::ferror(f) && !data->empty()) bytes = data;
    std::fclose(f);
  }
  files[path] = bytes;  // a missing file is remembered too
  return bytes;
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

std::shared_ptr<FontFace> FontFace::Get(const std::string& path, int height, bool italic,
                                         bool bold) {
  if (height == 0) height = 1;
  static std::map<std::string, std::shared_ptr<FontFace>> cache;
  const std::string key =
      path + '|' + std::to_string(height) + (italic ? "|i" : "|r") + (bold ? "b" : "n");
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;

  std::shared_ptr<FontFace> face(new FontFace());
  if (!face->Load(path, height, italic, bold)) return nullptr;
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

bool FontFace::Load(const std::string& path, int height, bool italic, bool bold) {
  path_ = path;
  requestedHeight_ = height;
  italic_ = italic;
  requestedBold_ = bold;
  FT_Library library = Library();
  if (!library) return false;
  file_ = ReadFontFile(path);
  if (!file_) return false;
  if (FT_New_Memory_Face(library, file_->data(), static_cast<FT_Long>(file_->size()), 0,
                         &face_) != 0) {
    face_ = nullptr;
    return false;
  }
  if (!FT_IS_SCALABLE(face_) || face_->units_per_EM == 0) return false;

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
  if (FT_Set_Pixel_Sizes(face_, 0, ppem) != 0) return false;
  if (italic) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Set_Transform(face_, &shear, nullptr);
  }

  height_ = cell;
  ascent_ = std::clamp(
      static_cast<int>(std::lround(static_cast<double>(cell) * winAscent / cellUnits)), 0, cell);
  internalLeading_ = std::max(0, cell - ppem);
  if (hhea) {
    const long gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
    externalLeading_ = std::max(0, Scale(gap, ppem, unitsPerEm));
    maxWidth_ = Scale(hhea->advance_Width_Max, ppem, unitsPerEm);
  } else {
    maxWidth_ = ppem;
  }
  averageWidth_ = os2 && os2->xAvgCharWidth > 0 ? Scale(os2->xAvgCharWidth, ppem, unitsPerEm)
                                                : Advance(U'x');
  if (face_->underline_thickness > 0) {
    underlineThickness_ = std::max(1, Scale(face_->underline_thickness, ppem, unitsPerEm));
    underlineOffset_ =
        std::max(1, Scale(-face_->underline_position, ppem, unitsPerEm) - underlineThickness_ / 2);
  }
  const bool boldFile =
      (os2 && os2->usWeightClass >= 600) || (face_->style_flags & FT_STYLE_FLAG_BOLD);
  bold_ = bold || boldFile;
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
    if (glyphs_.size() >= kMaxCachedGlyphs || pool_.size() >= kMaxCachedImageBytes) {
      // A full cache starts again: every glyph and image goes, and the
      // glyph asked for is rendered into the empty cache below.
      for (auto& page : pages_) page.reset();
      far_.clear();
      glyphs_.clear();
      pool_.clear();
      return GlyphFor(code);
    }
    glyphs_.push_back(Render(code));
    *slot = static_cast<uint32_t>(glyphs_.size());
  }
  return glyphs_[*slot - 1];
}

bool FontFace::RenderFallback(char32_t code, Glyph* glyph) {
  const char* fallback = requestedBold_ || bold_ ? kFallbackBoldFontFile : kFallbackRegularFontFile;
  if (path_ == kFallbackRegularFontFile || path_ == kFallbackBoldFontFile) return false;
  std::shared_ptr<FontFace> other = Get(fallback, requestedHeight_, italic_, requestedBold_);
  if (!other || !other->face_ || FT_Get_Char_Index(other->face_, code) == 0) return false;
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
    glyph.advance = static_cast<int16_t>((height_ + 1) / 3);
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
