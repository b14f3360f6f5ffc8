#pragma once
// What a page needs to bring its copy of the screen up to date: the
// rectangle where two frames differ, and that part as a socket message.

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

// Bytes of a frame message (the layout is in web_host.h): ack, r (clipped
// to surface) and r's pixels as a QOI image (3 channels, sRGB). An empty r
// gives the 12-byte head alone, 0 x 0; so does a failure to encode, with an
// empty string.
constexpr size_t kFrameHeadBytes = 12;
std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack);
// The same, with *rgb as the room the pixels pass through on their way to
// the encoder: kept from one call to the next, it is not made anew (nor its
// memory first touched) for each frame.
std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack,
                               std::vector<uint8_t>* rgb);
