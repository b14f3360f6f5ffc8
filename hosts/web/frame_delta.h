#pragma once
// What a page needs to bring its copy of the screen up to date: the
// rectangle where two frames differ, and that part as a socket message.

#include <cstddef>
#include <cstdint>
#include <memory>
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
// Room to encode images in, kept from one frame to the next so that it is
// not made anew (nor its memory first touched) for each. It grows to the
// largest image a frame could take, but only the bytes the images did take
// are ever touched.
class FrameRoom {
 public:
  // At least n bytes, their contents undefined.
  uint8_t* Get(size_t n);
  // Makes the room for an image of w x h pixels now and touches its first
  // touchBytes, so that an encoding soon after does not wait for fresh
  // memory.
  void Prepare(int w, int h, size_t touchBytes);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
};

// The same, encoding in *room.
std::string EncodeFrameMessage(const Surface& surface, const RECT& r, uint32_t ack,
                               FrameRoom* room);
