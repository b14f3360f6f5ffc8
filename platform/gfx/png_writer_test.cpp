/*
 * Checks the encoder by decoding its output with libpng and comparing pixels, and the file writer
 * by comparing its file with the in-memory encoding of the same surface. The failure cases confirm
 * that an earlier file or buffer keeps its contents.
 */
#include "platform/gfx/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/testing/temp_folder.h"

namespace {

// Decodes PNG bytes with libpng's simplified reader into RGB rows.
bool ReadPng(const std::vector<uint8_t>& bytes, int* width, int* height,
             std::vector<uint8_t>* rgb) {
  // libpng checks the version field before reading, so it is set first, on a structure that is
  // otherwise zero.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows packed without gaps, which the pixel index in the first test
  // relies on.
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Red grows with x and green with y, and every channel stays within a byte (at most 180, 200 and
// 200). Each pixel is therefore distinct, and swapped axes or channels would show.
Surface Pattern() {
  Surface s(7, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) s.SetPixel(x, y, RGB(x * 30, y * 50, 200 - x));
  }
  return s;
}

TEST(PngTest, EncodedImageDecodesToTheSamePixels) {
  const Surface s = Pattern();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(EncodePng(s, &bytes), kPngOk);
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ReadPng(bytes, &w, &h, &rgb));
  ASSERT_EQ(w, 7);
  ASSERT_EQ(h, 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      // Pixel (2, 1) starts at byte (1 * 7 + 2) * 3 = 27.
      const uint8_t* p = &rgb[(y * 7 + x) * 3];
      EXPECT_EQ(RGB(p[0], p[1], p[2]), s.Pixel(x, y));
    }
  }
}

TEST(PngTest, WriteReplacesTheFileOnlyWhenComplete) {
  TempFolder folder("gfx_png");
  ASSERT_FALSE(folder.Path().empty());
  const std::string path = folder.Path() + "/picture.png";
  ASSERT_EQ(WritePng(Pattern(), path), kPngOk);
  const auto written = ReadFile(path);
  std::vector<uint8_t> expected;
  ASSERT_EQ(EncodePng(Pattern(), &expected), kPngOk);
  EXPECT_EQ(written, expected);
  // On success the rename has moved the side file away.
  EXPECT_FALSE(std::ifstream(path + ".part").good());

  // A failure keeps the old picture.
  EXPECT_EQ(WritePng(Surface(), path), kPngEmptySurface);
  EXPECT_EQ(ReadFile(path), written);
  EXPECT_EQ(WritePng(Pattern(), folder.Path() + "/no/such/folder/x.png"), kPngOpenFailed);
  std::vector<uint8_t> untouched = {1, 2, 3};
  EXPECT_EQ(EncodePng(Surface(0, 0), &untouched), kPngEmptySurface);
  EXPECT_EQ(untouched.size(), 3u);
}

}  // namespace
