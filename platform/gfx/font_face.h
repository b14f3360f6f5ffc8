#pragma once
// A font realised at one pixel size: FreeType face, cell metrics and the glyph
// cache. Shared by every Font of the same file, cell height and slant, and
// kept for the life of the process (FontFace::Get).
//
// With the disk cache in use (UseDiskCache), a realisation an earlier run
// made starts from that run's metrics and glyphs, and FreeType opens the
// file only when a glyph is asked for that the cache lacks. Cached glyphs
// are the very bytes FreeType rendered, so text draws the same either way.
//
// Metrics follow the platform's font mapper for a requested cell height h:
// the em size is h scaled by unitsPerEm / (winAscent + winDescent), rounded
// to whole pixels; ascent = h * winAscent / (winAscent + winDescent) rounded,
// descent = h - ascent, internal leading = h - em; external leading is the
// part of the face's line gap that its ascent and descent do not already hold.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct CachedFace;  // glyph_cache.h

// A font file's bytes, mapped read-only for the life of the process.
struct FontFileBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

class FontFace {
 public:
  struct Glyph {
    int16_t advance = 0;  // whole pixels
    int16_t left = 0;     // image's left edge relative to the pen position
    int16_t top = 0;      // image's top row above the baseline
    uint16_t width = 0;
    uint16_t rows = 0;
    uint32_t offset = 0;  // start of the coverage bytes in the image pool
  };

  // What a realisation measures, as the disk cache keeps it.
  struct Metrics {
    int height = 0;
    int ascent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int underlineOffset = 1;
    int underlineThickness = 1;
    bool bold = false;
  };

  // The realisation of a font file at a height, with or without slant. A
  // positive height is the cell height, a negative one the em height; 0 is
  // taken as 1. With `bold`, strokes thinner than a bold face's are thickened
  // (some bold files carry the regular outlines with bold advances). Null when
  // the file cannot be loaded as a scalable font.
  [[nodiscard]] static std::shared_ptr<FontFace> Get(const std::string& path, int height,
                                                     bool italic, bool bold);

  // Keeps the realisations made from now on in the cache file at path
  // (glyph_cache.h) and starts each one from what the file holds for it.
  // The file is written when the process ends, if this run rendered
  // anything new. An empty path turns the cache off. A file that cannot be
  // read or written costs only the time to render again.
  static void UseDiskCache(const std::string& path);
  // Writes the cache file now when anything new was rendered since it was
  // read or last written (the end of the process does this too).
  static void SaveDiskCache();

  // A realisation made from a cached one, not shared through Get: its glyphs
  // are the cached ones, and FreeType renders what they lack. Null when the
  // cached face's glyphs do not fit its images.
  [[nodiscard]] static std::shared_ptr<FontFace> FromCached(CachedFace cached);
  // This realisation as the cache keeps it: metrics and every glyph so far.
  CachedFace Snapshot() const;

  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int Height() const { return metrics_.height; }
  int Ascent() const { return metrics_.ascent; }
  int Descent() const { return metrics_.height - metrics_.ascent; }
  int InternalLeading() const { return metrics_.internalLeading; }
  int ExternalLeading() const { return metrics_.externalLeading; }
  int AverageWidth() const { return metrics_.averageWidth; }
  int MaxWidth() const { return metrics_.maxWidth; }
  bool IsBold() const { return metrics_.bold; }
  // Offset of the underline's top row below the baseline, and its thickness.
  int UnderlineOffset() const { return metrics_.underlineOffset; }
  int UnderlineThickness() const { return metrics_.underlineThickness; }

  // The cache holds at most this many glyphs and image bytes; a face that
  // outgrows it empties it and renders anew, so text in many scripts and
  // sizes cannot grow memory without end.
  static constexpr size_t kMaxCachedGlyphs = 4096;
  static constexpr size_t kMaxCachedImageBytes = 4 << 20;

  // The glyph of a code point, rendered on first use. Control characters
  // (below U+0020) have no image and advance 0. A character the file lacks
  // (IPA letters in Tahoma, say) is drawn from the fallback face at the same
  // height, so that it shows as itself rather than as the missing-glyph box. The glyph and its Image stay
  // valid until the next GlyphFor call on this face.
  const Glyph& GlyphFor(char32_t code);
  size_t CachedGlyphs() const { return glyphs_.size(); }
  int Advance(char32_t code) { return GlyphFor(code).advance; }
  // Coverage bytes of a glyph, width per row, 0 = none, 255 = full.
  const uint8_t* Image(const Glyph& glyph) const { return pool_.data() + glyph.offset; }

 private:
  FontFace() = default;
  [[nodiscard]] bool Load(const std::string& path, int height, bool italic, bool bold);
  // The FreeType face, opened from the file on first need for a realisation
  // made from the cache; null when the file no longer loads.
  FT_FaceRec_* OpenedFace();
  const char* FallbackFile() const;
  Glyph Render(char32_t code);

  // The same character from the fallback face, copied into this face's pool;
  // false when the fallback has no glyph for it either.
  bool RenderFallback(char32_t code, Glyph* glyph);

  std::shared_ptr<const FontFileBytes> file_;  // FreeType reads the face from it
  std::string path_;
  int requestedHeight_ = 0;
  bool italic_ = false;
  bool requestedBold_ = false;
  FT_FaceRec_* face_ = nullptr;
  bool opened_ = false;  // Load ran: face_ and the emboldening are set
  Metrics metrics_;  // what the disk cache keeps of the realisation
  // Synthetic emboldening in 26.6 pixels, 0 when the outlines are bold
  // already; extraAdvance_ is added to each advance when the file's advances
  // are not bold ones.
  long emboldenX_ = 0;
  long emboldenY_ = 0;
  int extraAdvance_ = 0;

  // Code points below 0x10000 index a page of 256 slots; others use the map.
  // A slot holds 1 + the glyph's index in glyphs_, 0 when not yet rendered.
  std::unique_ptr<uint32_t[]> pages_[256];
  std::unordered_map<char32_t, uint32_t> far_;
  std::vector<Glyph> glyphs_;
  std::vector<char32_t> codes_;  // codes_[i] is the code point of glyphs_[i]
  std::vector<uint8_t> pool_;
};
