#include "platform/gfx/glyph_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/text.h"
#include "platform/testing/temp_folder.h"
#include "platform/testing/test_canvas.h"

namespace {

const std::u16string kSample = u"Lookup Study MyWord \u0259 abandonment, 0-9 %&";

std::vector<uint8_t> ImageOf(FontFace* face, char32_t code) {
  const FontFace::Glyph g = face->GlyphFor(code);
  return std::vector<uint8_t>(face->Image(g), face->Image(g) + g.width * g.rows);
}

// The face's glyphs for the sample, rendered fresh, as the cache file holds them.
CachedFace RenderedSample(const std::string& path, int height, bool italic, bool bold) {
  std::shared_ptr<FontFace> face = FontFace::Get(path, height, italic, bold);
  EXPECT_TRUE(face);
  if (!face) return {};
  for (char16_t c : kSample) (void)face->GlyphFor(c);
  return face->Snapshot();
}

std::vector<uint8_t> ValidFile() {
  return FormatGlyphCache({RenderedSample(kRegularFontFile, 14, false, false),
                           RenderedSample(kBoldFontFile, 18, false, true)});
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Sets the header's CRC to match the bytes, so that a patch reaches the
// checks behind it.
void Reseal(std::vector<uint8_t>* b) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, b->data(), 28);
  crc = crc32(crc, b->data() + 32, static_cast<uInt>(b->size() - 32));
  Set32(b, 28, static_cast<uint32_t>(crc));
}

// Draws text with font into a fresh canvas; returns its pixels.
std::vector<COLORREF> Drawn(HFONT font, const std::u16string& text) {
  TestCanvas canvas(240, 24);
  HFONT old = SelectObject(canvas.dc(), font);
  RECT r{0, 0, 240, 24};
  DrawText(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_TOP);
  SelectObject(canvas.dc(), old);
  std::vector<COLORREF> pixels;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 240; ++x) pixels.push_back(canvas.At(x, y));
  }
  return pixels;
}

}  // namespace

// A glyph taken from the cache file is the glyph FreeType rendered, and text
// drawn with the cached realisation matches text drawn with a fresh one,
// pixel for pixel, in every style the reader uses.
TEST(GlyphCacheTest, CachedGlyphsDrawLikeFreshlyRenderedOnes) {
  struct Case {
    const char* name;
    const char* path;
    int height;
    bool italic, bold;
  };
  const Case cases[] = {
      {"regular 14", kRegularFontFile, 14, false, false},
      {"bold 18", kBoldFontFile, 18, false, true},
      {"italic em 12", kRegularFontFile, -12, true, false},
  };
  for (const Case& c : cases) {
    std::vector<CachedFace> read;
    const std::vector<uint8_t> bytes =
        FormatGlyphCache({RenderedSample(c.path, c.height, c.italic, c.bold)});
    ASSERT_EQ(ParseGlyphCache(bytes.data(), bytes.size(), &read), GlyphCacheResult::kOk)
        << c.name;
    ASSERT_EQ(read.size(), 1u);
    std::shared_ptr<FontFace> fresh = FontFace::Get(c.path, c.height, c.italic, c.bold);
    std::shared_ptr<FontFace> cached = FontFace::FromCached(read[0]);
    ASSERT_TRUE(fresh && cached) << c.name;
    EXPECT_EQ(cached->Height(), fresh->Height()) << c.name;
    EXPECT_EQ(cached->Ascent(), fresh->Ascent()) << c.name;
    EXPECT_EQ(cached->InternalLeading(), fresh->InternalLeading()) << c.name;
    EXPECT_EQ(cached->AverageWidth(), fresh->AverageWidth()) << c.name;
    EXPECT_EQ(cached->IsBold(), fresh->IsBold()) << c.name;
    EXPECT_EQ(cached->CachedGlyphs(), fresh->CachedGlyphs()) << c.name;
    for (char16_t ch : kSample) {
      EXPECT_EQ(cached->Advance(ch), fresh->Advance(ch)) << c.name << " " << int(ch);
      EXPECT_EQ(ImageOf(cached.get(), ch), ImageOf(fresh.get(), ch)) << c.name << " " << int(ch);
    }
    // A glyph the cache lacks is rendered from the file, as a fresh face does.
    for (char32_t ch : {U'Q', U'\u0252', U'\u20AC'}) {
      EXPECT_EQ(cached->Advance(ch), fresh->Advance(ch)) << c.name;
      EXPECT_EQ(ImageOf(cached.get(), ch), ImageOf(fresh.get(), ch)) << c.name;
    }

    LOGFONT d;
    d.lfHeight = c.height;
    d.lfWeight = c.bold ? FW_BOLD : FW_NORMAL;
    d.lfItalic = c.italic;
    auto* freshFont = new Font(d, fresh);
    auto* cachedFont = new Font(d, cached);
    const std::vector<COLORREF> a = Drawn(freshFont, kSample);
    EXPECT_EQ(Drawn(cachedFont, kSample), a) << c.name;
    EXPECT_NE(std::count(a.begin(), a.end(), RGB(255, 255, 255)), static_cast<long>(a.size()))
        << c.name << ": nothing was drawn";
    DeleteObject(freshFont);
    DeleteObject(cachedFont);
  }
}

// What the program does across runs: the first run writes the file when it
// ends, the next starts its faces from it without rendering, and a file
// that cannot be written leaves the fonts working.
TEST(GlyphCacheTest, WrittenFileServesTheNextRun) {
  TempFolder folder("glyph_cache");
  ASSERT_FALSE(folder.Path().empty());
  const std::string path = folder.Path() + "/cache/wordmere/glyphs";
  std::vector<CachedFace> faces = {RenderedSample(kRegularFontFile, 14, false, false)};
  ASSERT_EQ(WriteGlyphCache(path, faces), GlyphCacheResult::kOk);
  std::vector<CachedFace> read;
  ASSERT_EQ(ReadGlyphCache(path, &read), GlyphCacheResult::kOk);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].codes, faces[0].codes);
  EXPECT_EQ(read[0].images, faces[0].images);
  EXPECT_EQ(read[0].file, StampFontFile(kRegularFontFile));

  // No temporary is left behind beside the file.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path() + "/cache/wordmere")) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  // A folder in the way: the write fails, and the old file is untouched.
  const std::string blocked = folder.Path() + "/blocked";
  ASSERT_EQ(mkdir(blocked.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((blocked + "/glyphs").c_str(), 0700), 0);
  EXPECT_EQ(WriteGlyphCache(blocked + "/glyphs", faces), GlyphCacheResult::kUnwritable);
  EXPECT_EQ(ReadGlyphCache(blocked + "/glyphs", &read), GlyphCacheResult::kUnreadable);
  EXPECT_EQ(WriteGlyphCache("relative/glyphs", faces), GlyphCacheResult::kUnwritable);
}

// Get starts a realisation from its entry in the cache file in use when the
// entry's font files are as they were, and renders it anew otherwise. The
// entries' images are painted over to tell where a glyph came from.
TEST(GlyphCacheTest, EntriesServeGetOnlyWhileTheirFontFilesStayTheSame) {
  struct Case {
    const char* name;
    int height;  // one no other test here makes
    std::function<void(CachedFace*)> change;
    bool used;
  };
  const Case cases[] = {
      {"as it was", 19, [](CachedFace*) {}, true},
      {"font file touched", 20, [](CachedFace* f) { f->file.modifiedNs += 1; }, false},
      {"font file of another size", 21, [](CachedFace* f) { f->file.size += 1; }, false},
      {"font file gone", 22, [](CachedFace* f) { f->file.size = -1; }, false},
      {"fallback file touched", 23, [](CachedFace* f) { f->fallback.modifiedNs -= 1; }, false},
      {"another fallback file", 24, [](CachedFace* f) { f->fallbackPath = kFallbackBoldFontFile; },
       false},
  };
  TempFolder folder("glyph_cache_stale");
  const std::string path = folder.Path() + "/glyphs";
  for (const Case& c : cases) {
    // Rendered at another height, then given this one: Get has not made it.
    CachedFace entry = RenderedSample(kRegularFontFile, 15, false, false);
    entry.requestedHeight = c.height;
    std::fill(entry.images.begin(), entry.images.end(), 0x55);
    c.change(&entry);
    ASSERT_EQ(WriteGlyphCache(path, {entry}), GlyphCacheResult::kOk);
    FontFace::UseDiskCache(path);
    std::shared_ptr<FontFace> face = FontFace::Get(kRegularFontFile, c.height, false, false);
    FontFace::UseDiskCache("");
    ASSERT_TRUE(face) << c.name;
    EXPECT_EQ(face->Height() == c.height, !c.used) << c.name;
    const std::vector<uint8_t> l = ImageOf(face.get(), U'L');
    ASSERT_FALSE(l.empty()) << c.name;
    EXPECT_EQ(l == std::vector<uint8_t>(l.size(), 0x55), c.used) << c.name;
  }
}

// Every damaged, truncated, foreign or stale file is refused whole with its
// own result, and never read past its end (ASan watches the copies below).
TEST(GlyphCacheTest, DamagedFilesAreRefused) {
  const std::vector<uint8_t> valid = ValidFile();
  ASSERT_GT(valid.size(), 200u);
  std::vector<CachedFace> faces;
  ASSERT_EQ(ParseGlyphCache(valid.data(), valid.size(), &faces), GlyphCacheResult::kOk);
  ASSERT_EQ(faces.size(), 2u);
  const size_t face0 = kGlyphCacheHeaderBytes;
  const size_t pathBytes = faces[0].path.size();
  const size_t fallbackBytes = faces[0].fallbackPath.size();
  const size_t glyphs0 = face0 + kFaceRecordFixedBytes + pathBytes + fallbackBytes;
  const size_t face1 = face0 + Get32(valid, face0);

  // Two faces of the regular file, the second then given the first's height.
  CachedFace other = RenderedSample(kRegularFontFile, 15, false, false);
  other.requestedHeight = 13;
  std::vector<uint8_t> twins =
      FormatGlyphCache({RenderedSample(kRegularFontFile, 14, false, false), other});
  Set32(&twins, kGlyphCacheHeaderBytes + Get32(twins, kGlyphCacheHeaderBytes) + 4, 14);
  Reseal(&twins);

  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>*)> patch;
    GlyphCacheResult expected;
  };
  using B = std::vector<uint8_t>;
  const Case cases[] = {
      {"empty file", [](B* b) { b->clear(); }, GlyphCacheResult::kTruncated},
      {"half a header", [](B* b) { b->resize(20); }, GlyphCacheResult::kTruncated},
      {"cut in the first face", [&](B* b) { b->resize(face0 + 50); }, GlyphCacheResult::kTruncated},
      {"cut one byte short", [](B* b) { b->pop_back(); }, GlyphCacheResult::kTruncated},
      {"a byte too many", [](B* b) { b->push_back(0); }, GlyphCacheResult::kDamaged},
      {"a PNG file", [](B* b) { *b = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}; },
       GlyphCacheResult::kNotACache},
      {"text", [](B* b) { *b = B{'h', 'e', 'l', 'l', 'o', '\n'}; }, GlyphCacheResult::kTruncated},
      {"magic changed", [](B* b) { (*b)[0] = 'X'; }, GlyphCacheResult::kNotACache},
      {"another format version", [](B* b) { Set32(b, 8, kGlyphCacheVersion + 1); },
       GlyphCacheResult::kOtherVersion},
      {"another FreeType", [](B* b) { Set32(b, 12, Get32(*b, 12) ^ 1); Reseal(b); },
       GlyphCacheResult::kOtherRenderer},
      {"another renderer", [](B* b) { Set32(b, 16, Get32(*b, 16) + 1); Reseal(b); },
       GlyphCacheResult::kOtherRenderer},
      {"an image byte flipped", [](B* b) { b->back() ^= 0x40; }, GlyphCacheResult::kChecksum},
      {"a path byte flipped", [&](B* b) { (*b)[face0 + 90] ^= 1; }, GlyphCacheResult::kChecksum},
      {"size says more than there is", [](B* b) { Set32(b, 24, Get32(*b, 24) + 1); Reseal(b); },
       GlyphCacheResult::kTruncated},
      {"more faces than the file holds", [](B* b) { Set32(b, 20, 3); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"fewer faces than the file holds", [](B* b) { Set32(b, 20, 1); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"a huge face count", [](B* b) { Set32(b, 20, 0xFFFFFFFF); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"record size past the end", [&](B* b) { Set32(b, face0, 0x7FFFFFFF); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"record size short of its parts", [&](B* b) { Set32(b, face0, Get32(*b, face0) - 1); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"glyph count past the records", [&](B* b) { Set32(b, face0 + 80, Get32(*b, face0 + 80) + 1); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"huge glyph count", [&](B* b) { Set32(b, face0 + 80, 0xFFFFFFF0); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"image bytes past the record", [&](B* b) { Set32(b, face0 + 84, Get32(*b, face0 + 84) + 1); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"path length past the record", [&](B* b) { (*b)[face0 + 10] = 0xFF; (*b)[face0 + 11] = 0xFF; Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"no path", [&](B* b) { (*b)[face0 + 10] = 0; (*b)[face0 + 11] = 0; Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"unknown flag", [&](B* b) { (*b)[face0 + 8] |= 0x80; Reseal(b); }, GlyphCacheResult::kDamaged},
      {"height 0", [&](B* b) { Set32(b, face0 + 48, 0); Reseal(b); }, GlyphCacheResult::kDamaged},
      {"ascent above the cell", [&](B* b) { Set32(b, face0 + 52, 999); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"glyph image past the images", [&](B* b) { Set32(b, glyphs0 + 16, 0x7FFFFFF0); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"glyph wider than its image", [&](B* b) { (*b)[glyphs0 + 20 * 3 + 11] = 0x7F; Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"code point beyond Unicode", [&](B* b) { Set32(b, glyphs0, 0x110000); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"one code point twice", [&](B* b) { Set32(b, glyphs0 + 20, Get32(*b, glyphs0)); Reseal(b); },
       GlyphCacheResult::kDamaged},
      {"two records of one realisation", [&](B* b) { *b = twins; }, GlyphCacheResult::kDamaged},
      {"second face cut short", [&](B* b) { b->resize(face1 + 40); Set32(b, 24, static_cast<uint32_t>(b->size())); Reseal(b); },
       GlyphCacheResult::kDamaged},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = valid;
    c.patch(&bytes);
    // An exact-size copy, so that a read past the end is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::copy(bytes.begin(), bytes.end(), exact.get());
    faces.assign(1, CachedFace{});
    EXPECT_EQ(ParseGlyphCache(exact.get(), bytes.size(), &faces), c.expected) << c.name;
    EXPECT_TRUE(faces.empty()) << c.name;
  }

  TempFolder folder("glyph_cache_damaged");
  const std::string path = folder.Path() + "/glyphs";
  EXPECT_EQ(ReadGlyphCache(path, &faces), GlyphCacheResult::kMissing);
  EXPECT_EQ(ReadGlyphCache(folder.Path(), &faces), GlyphCacheResult::kUnreadable);
  {
    std::ofstream big(path, std::ios::binary);
    big.seekp(kMaxGlyphCacheBytes);
    big.put('x');
  }
  EXPECT_EQ(ReadGlyphCache(path, &faces), GlyphCacheResult::kTooLarge);
}

// A damaged cache file in use is ignored: the fonts render as without one,
// and the file is replaced by a sound one when the cache is saved.
TEST(GlyphCacheTest, DamagedFileInUseIsReplaced) {
  TempFolder folder("glyph_cache_replace");
  const std::string path = folder.Path() + "/glyphs";
  std::vector<uint8_t> bytes = ValidFile();
  bytes[bytes.size() / 2] ^= 0xFF;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  FontFace::UseDiskCache(path);
  std::shared_ptr<FontFace> face = FontFace::Get(kRegularFontFile, 17, false, false);
  ASSERT_TRUE(face);
  const std::vector<uint8_t> a = ImageOf(face.get(), U'a');
  FontFace::SaveDiskCache();
  FontFace::UseDiskCache("");
  std::vector<CachedFace> read;
  ASSERT_EQ(ReadGlyphCache(path, &read), GlyphCacheResult::kOk);
  const auto found = std::find_if(read.begin(), read.end(), [](const CachedFace& f) {
    return f.requestedHeight == 17 && f.path == kRegularFontFile;
  });
  ASSERT_NE(found, read.end());
  std::shared_ptr<FontFace> again = FontFace::FromCached(*found);
  ASSERT_TRUE(again);
  EXPECT_EQ(ImageOf(again.get(), U'a'), a);
}

// A second face of one realisation is left out of the file, the first kept.
TEST(GlyphCacheTest, FileHoldsOneFaceARealisation) {
  CachedFace first = RenderedSample(kRegularFontFile, 14, false, false);
  CachedFace second = first;
  std::fill(second.images.begin(), second.images.end(), 0x55);
  const std::vector<uint8_t> bytes = FormatGlyphCache({first, second});
  std::vector<CachedFace> read;
  ASSERT_EQ(ParseGlyphCache(bytes.data(), bytes.size(), &read), GlyphCacheResult::kOk);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].images, first.images);
}

// The file stays within its bounds: faces past the record count or the size
// limit are left out, the ones listed first (this run's) kept.
TEST(GlyphCacheTest, FileKeepsTheFirstFacesWithinItsBounds) {
  CachedFace small = RenderedSample(kRegularFontFile, 14, false, false);
  CachedFace big = small;
  big.codes = {U'x'};
  big.glyphs.assign(1, FontFace::Glyph{});
  big.glyphs[0].width = 250;
  big.glyphs[0].rows = 400;
  big.images.assign(250 * 400, 7);
  struct Case {
    const char* name;
    const CachedFace* face;
    size_t given;
  };
  const Case cases[] = {{"many small faces", &small, kMaxCachedFaceRecords + 6},
                        {"a few large faces", &big, kMaxGlyphCacheBytes / big.images.size() + 3}};
  for (const Case& c : cases) {
    std::vector<CachedFace> faces;
    for (size_t i = 0; i < c.given; ++i) {
      faces.push_back(*c.face);
      faces.back().requestedHeight = static_cast<int>(i + 1);
    }
    const std::vector<uint8_t> bytes = FormatGlyphCache(faces);
    EXPECT_LE(bytes.size(), kMaxGlyphCacheBytes) << c.name;
    std::vector<CachedFace> read;
    ASSERT_EQ(ParseGlyphCache(bytes.data(), bytes.size(), &read), GlyphCacheResult::kOk) << c.name;
    ASSERT_GT(read.size(), 0u) << c.name;
    ASSERT_LT(read.size(), c.given) << c.name;
    for (size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].requestedHeight, static_cast<int>(i + 1)) << c.name;
    }
  }
}
