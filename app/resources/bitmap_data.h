#pragma once
// The program's bitmaps and icon as BMP files (24-bit, bottom-up), drawn at
// build time by artgen from app/resources/art and compiled in.

#include <cstddef>
#include <cstdint>
#include <span>

struct BitmapData {
  uint32_t id;
  bool icon;           // icon resource rather than bitmap resource
  const uint8_t* bmp;  // a whole BMP file
  size_t size;
};

// Every bitmap and icon, in resource order.
std::span<const BitmapData> BitmapResources();
