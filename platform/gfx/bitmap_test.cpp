#include "platform/gfx/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  (*b)[at] = v & 0xFF;
  (*b)[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = (v >> (8 * i)) & 0xFF;
}

// A BMP file (with its 14-byte file header) of width x height at `bits`,
// pixel (x, y) given by colour(x, y): an RGB value for 24 bits, a palette
// index for 4 bits (palette entry i is RGB(i * 16, 255 - i * 16, i)).
template <typename F>
std::vector<uint8_t> MakeBmp(int width, int height, int bits, F colour, bool topDown = false) {
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t paletteBytes = bits == 4 ? 16 * 4 : 0;
  const size_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> b(offset + stride * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(&b, 2, static_cast<uint32_t>(b.size()));
  Put32(&b, 10, static_cast<uint32_t>(offset));
  Put32(&b, 14, 40);
  Put32(&b, 18, static_cast<uint32_t>(width));
  Put32(&b, 22, static_cast<uint32_t>(topDown ? -height : height));
  Put16(&b, 26, 1);
  Put16(&b, 28, static_cast<uint32_t>(bits));
  for (int i = 0; i < (bits == 4 ? 16 : 0); ++i) {
    uint8_t* e = &b[54 + 4 * i];
    e[0] = static_cast<uint8_t>(i);            // blue
    e[1] = static_cast<uint8_t>(255 - i * 16);  // green
    e[2] = static_cast<uint8_t>(i * 16);        // red
  }
  for (int y = 0; y < height; ++y) {
    const int stored = topDown ? y : height - 1 - y;
    uint8_t* row = &b[offset + stride * stored];
    for (int x = 0; x < width; ++x) {
      const uint32_t v = colour(x, y);
      if (bits == 24) {
        row[3 * x] = GetBValue(v);
        row[3 * x + 1] = GetGValue(v);
        row[3 * x + 2] = GetRValue(v);
      } else {
        row[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4));
      }
    }
  }
  return b;
}

COLORREF Gradient(int x, int y) { return RGB(x * 10, y * 20, 99); }
uint32_t Index(int x, int y) { return (x + 3 * y) % 16; }
COLORREF PaletteColour(uint32_t i) { return RGB(i * 16, 255 - i * 16, i); }

TEST(BmpTest, Reads24BitFilesBottomUpAndTopDown) {
  for (bool topDown : {false, true}) {
    // Width 5: rows carry one byte of padding.
    const auto bytes = MakeBmp(5, 3, 24, Gradient, topDown);
    Surface s;
    ASSERT_EQ(DecodeBmp(bytes.data(), bytes.size(), &s), kBmpOk);
    ASSERT_EQ(s.Width(), 5);
    ASSERT_EQ(s.Height(), 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_EQ(s.Pixel(x, y), Gradient(x, y)) << x << "," << y;
    }
  }
}

TEST(BmpTest, Reads4BitPalettisedFilesAndBareResourceBitmaps) {
  // Width 19, like the picture buttons: odd, so the last byte holds one pixel.
  const auto file = MakeBmp(19, 4, 4, Index);
  Surface s;
  ASSERT_EQ(DecodeBmp(file.data(), file.size(), &s), kBmpOk);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 19; ++x) ASSERT_EQ(s.Pixel(x, y), PaletteColour(Index(x, y)));
  }
  // The same image without the file header, as resources hold it.
  const std::vector<uint8_t> bare(file.begin() + 14, file.end());
  int error = -1;
  HBITMAP bitmap = CreateBitmapFromBmp(bare.data(), bare.size(), &error);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(error, kBmpOk);
  EXPECT_EQ(bitmap->Width(), 19);
  EXPECT_EQ(bitmap->Pixels().Pixel(18, 3), PaletteColour(Index(18, 3)));
  BITMAP info;
  EXPECT_EQ(GetObject(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 19);
  EXPECT_EQ(info.bmHeight, 4);
  DeleteObject(bitmap);
}

TEST(BmpTest, DamagedInputIsRefusedWithItsReason) {
  const auto good = MakeBmp(4, 4, 24, Gradient);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int expected;
  };
  auto patched = [&](size_t at, uint32_t value, bool wide = true) {
    auto b = good;
    if (wide) {
      Put32(&b, at, value);
    } else {
      Put16(&b, at, value);
    }
    return b;
  };
  std::vector<Case> cases = {
      {"empty", {}, kBmpTruncated},
      {"file header only", std::vector<uint8_t>(good.begin(), good.begin() + 16), kBmpTruncated},
      {"last row cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), kBmpTruncated},
      {"pixel offset past the end", patched(10, 0x7FFFFFF0), kBmpTruncated},
      {"zero width", patched(18, 0), kBmpBadHeader},
      {"huge height", patched(22, 0x7FFFFFFF), kBmpBadHeader},
      {"most negative height", patched(22, 0x80000000), kBmpBadHeader},
      {"odd header size", patched(14, 20), kBmpBadHeader},
      {"run-length compressed", patched(30, 1), kBmpUnsupported},
      {"16 bits", patched(28, 16, false), kBmpUnsupported},
  };
  // A 4-bit image whose palette is cut off.
  auto palette = MakeBmp(4, 1, 4, Index);
  palette.resize(14 + 40 + 10);
  cases.push_back({"palette cut short", palette, kBmpTruncated});

  for (const Case& c : cases) {
    Surface s(2, 2);
    s.SetPixel(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(DecodeBmp(c.bytes.data(), c.bytes.size(), &s), c.expected) << c.name;
    EXPECT_EQ(s.Width(), 2) << c.name;  // left as it was
    EXPECT_EQ(s.Pixel(0, 0), RGB(1, 2, 3)) << c.name;
    EXPECT_EQ(CreateBitmapFromBmp(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
  }
}

TEST(BmpTest, PaletteIndexPastAShortPaletteReadsAsBlack) {
  auto bytes = MakeBmp(4, 1, 4, [](int x, int) { return static_cast<uint32_t>(x * 5); });
  Put32(&bytes, 14 + 32, 2);  // only two colours in use: the image now starts earlier
  // Move the pixel row up to follow the two-entry palette.
  const size_t rowAt = 14 + 40 + 16 * 4;
  std::vector<uint8_t> shorter(bytes.begin(), bytes.begin() + 14 + 40 + 2 * 4);
  shorter.insert(shorter.end(), bytes.begin() + rowAt, bytes.end());
  Put32(&shorter, 10, 14 + 40 + 2 * 4);
  Surface s;
  ASSERT_EQ(DecodeBmp(shorter.data(), shorter.size(), &s), kBmpOk);
  EXPECT_EQ(s.Pixel(0, 0), PaletteColour(0));
  EXPECT_EQ(s.Pixel(2, 0), RGB(0, 0, 0));  // index 10 of 2
}

}  // namespace
