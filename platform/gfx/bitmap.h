#pragma once
// Memory bitmaps: a drawing object that owns a surface of any size. Drawn on
// through a memory device context (CreateCompatibleDC + SelectObject), copied
// with BitBlt. A bitmap is selected into at most one context at a time.
//
// Bitmaps of the program's resources come from BMP bytes (DecodeBmp below).

#include <cstddef>
#include <cstdint>

#include "platform/gfx/gdi_object.h"
#include "platform/gfx/surface.h"

class Bitmap : public GdiObject {
 public:
  Bitmap(int width, int height) : GdiObject(GdiKind::kBitmap), pixels_(width, height) {}
  Surface& Pixels() { return pixels_; }
  const Surface& Pixels() const { return pixels_; }
  int Width() const { return pixels_.Width(); }
  int Height() const { return pixels_.Height(); }
  // The context this bitmap is selected into, or null.
  DeviceContext* SelectedInto() const { return selectedInto_; }

 private:
  friend class DeviceContext;
  friend class DCAccess;
  Surface pixels_;
  DeviceContext* selectedInto_ = nullptr;
};
using HBITMAP = Bitmap*;

// What GetObject reports for a bitmap.
struct BITMAP {
  int32_t bmType = 0;
  int32_t bmWidth = 0;
  int32_t bmHeight = 0;
  int32_t bmWidthBytes = 0;  // bytes per row: 4 * width
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 32;
  void* bmBits = nullptr;    // the pixels, top row first
};

// A bitmap of width x height black pixels. Negative sizes count as 0; null
// when a side exceeds kMaxSurfaceSide. The context only says what the bitmap
// must be compatible with and may be null: every surface here is RGB.
HBITMAP CreateCompatibleBitmap(DeviceContext* hdc, int width, int height);

// Result codes of DecodeBmp.
constexpr int kBmpOk = 0;
constexpr int kBmpTruncated = 1;      // the bytes end before the data they announce
constexpr int kBmpBadHeader = 2;      // no BMP header, or sizes out of range
constexpr int kBmpUnsupported = 3;    // compression or a bit depth not read here

// Decodes a BMP image into *out (resized to fit). Takes a file ("BM" and the
// 14-byte file header first) or a bare device-independent bitmap as resources
// store it (the info header first). Reads uncompressed 1-, 4-, 8-, 24- and
// 32-bit images, bottom-up or top-down, with a palette where the depth needs
// one. Never reads outside data[0, size). On failure *out is left unchanged.
// Returns kBmpOk or one of the codes above.
[[nodiscard]] int DecodeBmp(const uint8_t* data, size_t size, Surface* out);

// DecodeBmp into a new bitmap; null on any failure (code in *error if given).
[[nodiscard]] HBITMAP CreateBitmapFromBmp(const uint8_t* data, size_t size, int* error = nullptr);

// Fills the description of a bitmap (*out must be a BITMAP of size bytes) or
// of a font (a LOGFONT, font.h). Returns the bytes written, 0 on a null
// object, a too small buffer or another kind of object.
int GetObject(HGDIOBJ object, int size, void* out);
