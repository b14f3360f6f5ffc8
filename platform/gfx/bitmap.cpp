// BMP reading. Layout (little-endian):
//
//   file header, present when the bytes start with "BM" (14 bytes)
//     0  u16  "BM"
//     2  u32  file size (not trusted)
//     6  u32  reserved
//    10  u32  offset of the pixel rows from the start of the file
//   info header, at 0 of a bare DIB or at 14 of a file
//     0  u32  header size: 12 (core) or 40, 52, 56, 108, 124
//   core header (12 bytes)        info header (40 bytes and more)
//     4  u16  width                 4  i32  width
//     6  u16  height                8  i32  height, negative: rows top-down
//     8  u16  planes (1)           12  u16  planes (1)
//    10  u16  bits per pixel       14  u16  bits per pixel: 1, 4, 8, 24, 32
//                                  16  u32  compression: 0 (none) only
//                                  32  u32  colours used (0: 2^bits)
//   palette, right after the header, for 1, 4 and 8 bits: one entry per
//     colour, b, g, r and a reserved byte (core: b, g, r only)
//   pixel rows, bottom row first unless the height is negative, each padded
//     to a multiple of 4 bytes; 24 bits are b, g, r; 32 bits b, g, r, x.
//     A bare DIB has them right after the palette.
//
// Palette indices past the palette read as black.

#include "platform/gfx/bitmap.h"

#include <cstring>
#include <vector>

#include "platform/gfx/font.h"

namespace {

uint32_t U16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kFileHeaderBytes = 14;

}  // namespace

HBITMAP CreateCompatibleBitmap(DeviceContext* /*hdc*/, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) return nullptr;
  return new Bitmap(width, height);
}

int DecodeBmp(const uint8_t* data, size_t size, Surface* out) {
  if (!out) return kBmpBadHeader;
  if (size == 0) return kBmpTruncated;
  if (!data) return kBmpBadHeader;
  size_t info = 0;
  size_t pixelOffset = 0;  // 0: right after the palette
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    if (size < kFileHeaderBytes + 4) return kBmpTruncated;
    info = kFileHeaderBytes;
    pixelOffset = U32(data + 10);
    if (pixelOffset == 0) return kBmpBadHeader;
  }
  if (size < info + 4) return kBmpTruncated;
  const uint32_t headerSize = U32(data + info);
  if (headerSize != 12 && headerSize < 40) return kBmpBadHeader;
  if (headerSize > 4096) return kBmpBadHeader;
  if (size < info + headerSize) return kBmpTruncated;

  int64_t width;
  int64_t height;
  uint32_t bits;
  uint32_t colours = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12) {
    width = U16(data + info + 4);
    height = U16(data + info + 6);
    bits = U16(data + info + 10);
    paletteEntry = 3;
  } else {
    width = static_cast<int32_t>(U32(data + info + 4));
    height = static_cast<int32_t>(U32(data + info + 8));
    bits = U16(data + info + 14);
    if (U32(data + info + 16) != 0) return kBmpUnsupported;
    colours = U32(data + info + 32);
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return kBmpBadHeader;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return kBmpUnsupported;

  // The palette.
  std::vector<COLORREF> palette;
  size_t paletteStart = info + headerSize;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    if (colours == 0 || colours > most) colours = most;
    if (size < paletteStart || (size - paletteStart) / paletteEntry < colours) {
      return kBmpTruncated;
    }
    palette.resize(colours);
    for (uint32_t i = 0; i < colours; ++i) {
      const uint8_t* e = data + paletteStart + i * paletteEntry;
      palette[i] = RGB(e[2], e[1], e[0]);
    }
  }
  if (pixelOffset == 0) pixelOffset = paletteStart + palette.size() * paletteEntry;

  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t needed = stride * static_cast<size_t>(height);
  if (pixelOffset > size || size - pixelOffset < needed) return kBmpTruncated;

  Surface decoded(static_cast<int>(width), static_cast<int>(height));
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* src = data + pixelOffset + stride * static_cast<size_t>(row);
    const int y = static_cast<int>(topDown ? row : height - 1 - row);
    COLORREF* dst = decoded.Row(y);
    // One loop per depth: the reader decodes its pictures at every start.
    if (bits == 24 || bits == 32) {
      const size_t step = bits / 8;
      for (int64_t x = 0; x < width; ++x, src += step) dst[x] = RGB(src[2], src[1], src[0]);
    } else if (bits == 8) {
      for (int64_t x = 0; x < width; ++x) {
        dst[x] = src[x] < palette.size() ? palette[src[x]] : 0;
      }
    } else {
      for (int64_t x = 0; x < width; ++x) {
        const size_t bit = static_cast<size_t>(x) * bits;
        const uint32_t shift = 8 - bits - (bit % 8);
        const uint32_t index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
        dst[x] = index < palette.size() ? palette[index] : 0;
      }
    }
  }
  *out = std::move(decoded);
  return kBmpOk;
}

HBITMAP CreateBitmapFromBmp(const uint8_t* data, size_t size, int* error) {
  Surface pixels;
  const int result = DecodeBmp(data, size, &pixels);
  if (error) *error = result;
  if (result != kBmpOk) return nullptr;
  HBITMAP bitmap = new Bitmap(0, 0);
  bitmap->Pixels() = std::move(pixels);
  return bitmap;
}

int GetObject(HGDIOBJ object, int size, void* out) {
  if (!object || !out || size <= 0) return 0;
  if (object->Kind() == GdiKind::kBitmap) {
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    auto* bitmap = static_cast<HBITMAP>(object);
    BITMAP info;
    info.bmWidth = bitmap->Width();
    info.bmHeight = bitmap->Height();
    info.bmWidthBytes = bitmap->Width() * 4;
    info.bmBits = bitmap->Pixels().Data();
    std::memcpy(out, &info, sizeof info);
    return sizeof info;
  }
  if (object->Kind() == GdiKind::kFont) {
    if (size < static_cast<int>(sizeof(LOGFONT))) return 0;
    std::memcpy(out, &static_cast<HFONT>(object)->Description(), sizeof(LOGFONT));
    return sizeof(LOGFONT);
  }
  return 0;
}
