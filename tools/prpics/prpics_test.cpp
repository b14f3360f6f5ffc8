/*
 * Checks the scanner, the BMP encoder and the glyph renderer separately, on small inputs built in
 * place. The scanner tests compare whole sets of codes, and the encoder tests read bytes at fixed
 * offsets. The renderer tests look at sizes, inked rows and return codes instead of exact pixels,
 * and they need the two font files below to be installed.
 */
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tools/prpics/bmp_writer.h"
#include "tools/prpics/glyph_picture.h"
#include "tools/prpics/reference_scan.h"

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kTahoma = "/usr/share/wine/fonts/tahoma.ttf";

// The top byte is widened before its shift because 128 << 24 does not fit a signed int.
uint32_t Read32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(ReferenceScan, TakesOnlyWellFormedReferencesFromDefinitions) {
  struct Case {
    const char* text;
    std::set<uint32_t> codes;
    const char* shows;
  } cases[] = {
      {"tax\t/t&#230;ks/ <i>noun</i>", {230}, "one reference"},
      {"a\t/&#712;a&#601;/ &#712;", {712, 601}, "repeats counted once"},
      {"z&#322;oty\t/&#712;z/", {712}, "headword references are not pictures"},
      {"#rights: &#169; 2026\nb\t/&#603;/", {603}, "header lines are skipped"},
      {"c\t&#; &#12 &#x41; &amp;", {}, "malformed and named references are skipped"},
      {"d\t&#12345678;", {}, "more than seven digits is not a reference"},
      {"no tab &#618;", {}, "a line without a definition column"},
      {"e\t&#596;\r\nf\t&#650;", {596, 650}, "CRLF lines"},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh set, since the scan adds to whatever the set already holds.
    std::set<uint32_t> codes;
    ScanDefinitionReferences(c.text, codes);
    EXPECT_EQ(codes, c.codes) << c.shows;
  }
}

TEST(ReferenceScan, UnreadableFileIsAnError) {
  std::set<uint32_t> codes;
  EXPECT_EQ(ScanSourceFile("/nonexistent/none.tsv", codes), -1);
}

TEST(BmpWriter, WritesBottomUpPaddedRows) {
  GreyImage image;
  image.width = 3;  // 9 bytes a row, padded to 12
  image.height = 2;
  image.pixels = {0, 10, 20, 30, 40, 255};
  // The stride is 12, so the pixel data takes 2 * 12 = 24 bytes and the file 54 + 24 = 78.
  std::vector<uint8_t> b = EncodeBmp(image);
  ASSERT_EQ(b.size(), 54u + 24u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(Read32(b, 2), 78u);
  EXPECT_EQ(Read32(b, 10), 54u);
  EXPECT_EQ(Read32(b, 18), 3u);
  EXPECT_EQ(Read32(b, 22), 2u);
  EXPECT_EQ(b[28], 24);
  EXPECT_EQ(Read32(b, 30), 0u);
  // First stored row is the image's bottom row.
  EXPECT_EQ(b[54], 30);
  EXPECT_EQ(b[54 + 3], 40);
  // The third pixel starts at 54 + 6 = 60; the 2 picks its last colour byte.
  EXPECT_EQ(b[54 + 6 + 2], 255);
  EXPECT_EQ(b[54 + 9], 0);  // padding
  // The second stored row starts at 54 + 12 = 66 and holds the top image row.
  EXPECT_EQ(b[54 + 12], 0);
  EXPECT_EQ(b[54 + 12 + 3], 10);
}

TEST(BmpWriter, FailedWriteKeepsNothingHalfWritten) {
  GreyImage image;
  image.width = image.height = 1;
  image.pixels = {255};
  // The temporary file would go in the same missing directory, so fopen already fails.
  EXPECT_EQ(WriteBmp("/nonexistent/dir/1.bmp", image), -1);
}

// Rows [first, last] holding ink (pixels darker than mid-grey).
std::pair<int, int> InkRows(const GreyImage& image) {
  // Both stay -1 when no pixel is dark enough; callers check for that before they use the rows.
  int first = -1, last = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (image.At(x, y) < 128) {
        // Rows are visited from the top, so the first hit fixes first and the latest hit is last.
        if (first < 0) first = y;
        last = y;
      }
  return {first, last};
}

TEST(GlyphPicture, PicturesFillTheCellAndSitOnTheBaseline) {
  GlyphPicture picture;
  ASSERT_EQ(picture.Open(kDejaVu, kTahoma), 0);
  for (int cell : {14, 18}) {
    const int baseline = picture.BaselineRow(cell);
    EXPECT_GT(baseline, cell / 2);
    EXPECT_LT(baseline, cell);

    GreyImage schwa;
    ASSERT_EQ(picture.Render(0x259, cell, schwa), 0);
    EXPECT_EQ(schwa.height, cell);
    EXPECT_GE(schwa.width, 4);
    EXPECT_LE(schwa.width, cell);
    auto [top, bottom] = InkRows(schwa);
    ASSERT_GE(top, 0) << "no ink at " << cell;
    // A lower-case letter ends on the baseline and rises about half the em.
    EXPECT_NEAR(bottom, baseline - 1, 1) << cell;
    EXPECT_GT(top, 1);

    GreyImage stress;
    ASSERT_EQ(picture.Render(0x2C8, cell, stress), 0);
    auto [stressTop, stressBottom] = InkRows(stress);
    ASSERT_GE(stressTop, 0);
    // The stress mark stands high, above the schwa's top.
    EXPECT_LT(stressBottom, top + 2) << cell;
    EXPECT_LT(stress.width, schwa.width);
  }
}

TEST(GlyphPicture, LargeSetIsLarger) {
  GlyphPicture picture;
  ASSERT_EQ(picture.Open(kDejaVu, kTahoma), 0);
  GreyImage small, large;
  ASSERT_EQ(picture.Render(0x283, 14, small), 0);
  ASSERT_EQ(picture.Render(0x283, 18, large), 0);
  // The heights are 14 and 18, so the area grows even if both widths round to the same number.
  EXPECT_GT(large.width * large.height, small.width * small.height);
}

TEST(GlyphPicture, ErrorsAreReported) {
  GlyphPicture closed;
  GreyImage image;
  EXPECT_EQ(closed.Render(0x259, 14, image), -1);

  GlyphPicture picture;
  // The glyph face is loaded first, so its failure is reported before the line face is tried.
  EXPECT_EQ(picture.Open("/nonexistent.ttf", kDejaVu), -2);
  // This failure also releases the glyph face that had just loaded; the next Open shows that the
  // same object can be used again.
  EXPECT_EQ(picture.Open(kDejaVu, "/nonexistent.ttf"), -3);
  ASSERT_EQ(picture.Open(kDejaVu, kDejaVu), 0);
  // FreeType returns glyph index 0 for a character the face does not map, which Render reports as
  // -2.
  EXPECT_EQ(picture.Render(0x10FFFD, 14, image), -2);
  EXPECT_EQ(picture.Render(0x259, 0, image), -1);
}

}  // namespace
