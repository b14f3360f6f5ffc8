#pragma once
// What a page needs to bring its copy of the screen up to date: the
// rectangle where two frames differ, that part as PNG, and the PNG's base64
// form for a text stream.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"

// The smallest rectangle holding every pixel where before and after differ;
// empty (0, 0, 0, 0) when they are equal. When their sizes differ, the whole
// of after.
RECT ChangedBounds(const Surface& before, const Surface& after);

// Copies the part r of surface (clipped to it) into *out. An empty or
// outside r gives a 0 x 0 surface.
void CopyRegion(const Surface& surface, const RECT& r, Surface* out);

// Standard base64 (RFC 4648 alphabet, '=' padding).
std::string EncodeBase64(const std::vector<uint8_t>& bytes);
