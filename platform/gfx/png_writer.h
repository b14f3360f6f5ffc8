#pragma once
// PNG output of a surface (8-bit RGB, no alpha), through libpng.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"

constexpr int kPngOk = 0;
constexpr int kPngEmptySurface = 1;  // a 0 x 0 surface has no PNG form
constexpr int kPngOpenFailed = 2;    // the file cannot be created
constexpr int kPngWriteFailed = 3;   // libpng or the file system failed midway

// Encodes the surface into *out (replacing its contents). kPngOk or
// kPngEmptySurface / kPngWriteFailed.
[[nodiscard]] int EncodePng(const Surface& surface, std::vector<uint8_t>* out);
// Writes the surface to path. The image is written beside it first and moved
// over path only when complete, so a failed write leaves an existing file as
// it was. Returns kPngOk or one of the codes above.
[[nodiscard]] int WritePng(const Surface& surface, const std::string& path);
