/*
 * Lays out a grey image as a complete BMP file in memory, then puts it on disk. EncodeBmp sizes
 * one buffer up front and fills in header fields and pixels by offset. WriteBmp sends those bytes
 * to a temporary name and renames it only after both the write and the close succeed.
 */
#include "tools/prpics/bmp_writer.h"

#include <cstdio>

namespace {

constexpr uint32_t kHeaderBytes = 54;
constexpr uint32_t kPixelsPerMetre = 2835;

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const GreyImage& image) {
  // Rounds the row up to a multiple of 4: width 3 gives 9 bytes, and (9 + 3) & ~3 = 12.
  const uint32_t stride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = stride * static_cast<uint32_t>(image.height);
  // The zero fill supplies the header fields and row padding that nothing below writes.
  std::vector<uint8_t> out(kHeaderBytes + dataBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, kHeaderBytes + dataBytes);
  Put32(out, 10, kHeaderBytes);
  Put32(out, 14, 40);
  Put32(out, 18, static_cast<uint32_t>(image.width));
  Put32(out, 22, static_cast<uint32_t>(image.height));
  Put16(out, 26, 1);
  Put16(out, 28, 24);
  Put32(out, 34, dataBytes);
  Put32(out, 38, kPixelsPerMetre);
  Put32(out, 42, kPixelsPerMetre);
  for (int y = 0; y < image.height; ++y) {
    // Bottom-up: the last image row is the first stored row.
    size_t row = kHeaderBytes + static_cast<size_t>(image.height - 1 - y) * stride;
    for (int x = 0; x < image.width; ++x) {
      uint8_t g = image.At(x, y);
      out[row + 3 * x] = g;
      out[row + 3 * x + 1] = g;
      out[row + 3 * x + 2] = g;
    }
  }
  return out;
}

int WriteBmp(const std::string& path, const GreyImage& image) {
  std::vector<uint8_t> bytes = EncodeBmp(image);
  std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return -1;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // because buffered bytes may be written out only here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return -1;
  }
  return 0;
}
