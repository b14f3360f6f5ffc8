#pragma once
// Bitmaps of the program's resources as drawable bitmaps.

#include <cstdint>

#include "platform/gfx/bitmap.h"

// Decodes bitmap resource id (platform/sys/resources.h) into a new bitmap
// that the caller deletes with DeleteObject. Null when the resource is
// missing or its bytes are no readable BMP.
HBITMAP LoadBitmap(uint32_t id);
