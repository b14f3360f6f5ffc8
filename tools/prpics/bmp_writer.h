#pragma once
// Uncompressed 24-bit BMP files.
//
// Layout written (all integers little-endian):
//   offset  size  item
//   0       2     "BM"
//   2       4     file size in bytes
//   6       4     reserved, 0
//   10      4     offset of the pixel data, 54
//   14      4     info header size, 40
//   18      4     width in pixels
//   22      4     height in pixels (positive: rows stored bottom-up)
//   26      2     planes, 1
//   28      2     bits per pixel, 24
//   30      4     compression, 0 (none)
//   34      4     pixel data size in bytes
//   38      4     horizontal resolution, 2835 pixels per metre (72 dpi)
//   42      4     vertical resolution, 2835
//   46      4     palette colours, 0
//   50      4     important colours, 0
//   54      ...   rows, bottom row first, each width * 3 bytes (blue, green,
//                 red) padded with zeros to a multiple of 4
//
// The file is written to a temporary name beside the target and renamed over
// it, so a failed write leaves any previous file in place.

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit grey image, row 0 at the top; 0 is black, 255 white.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height, row-major

  uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The bytes of image as a 24-bit BMP file. REQUIRES: width, height >= 1.
std::vector<uint8_t> EncodeBmp(const GreyImage& image);
// Writes image to path. 0 on success; -1 when the file cannot be written.
int WriteBmp(const std::string& path, const GreyImage& image);
