/*
 * Finds a bitmap resource's bytes and decodes them into a new bitmap.
 */
#include "platform/device/resource_bitmap.h"

#include "platform/sys/resources.h"

HBITMAP LoadBitmap(uint32_t id) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (!FindBitmapResource(id, &data, &size)) return nullptr;
  return CreateBitmapFromBmp(data, size);
}
