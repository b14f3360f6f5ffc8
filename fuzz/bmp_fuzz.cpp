// BMP bytes, as a file and as a bare device-independent bitmap: decoded
// into a surface, and into a bitmap object.

#include "fuzz/fuzz_support.h"
#include "platform/gfx/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Surface surface(3, 2);
  const int result = DecodeBmp(data, size, &surface);
  FUZZ_CHECK(result == kBmpOk || result == kBmpTruncated || result == kBmpBadHeader ||
             result == kBmpUnsupported);
  if (result != kBmpOk) {
    FUZZ_CHECK(surface.Width() == 3 && surface.Height() == 2);
  } else {
    FUZZ_CHECK(surface.Width() >= 1 && surface.Width() <= kMaxSurfaceSide);
    FUZZ_CHECK(surface.Height() >= 1 && surface.Height() <= kMaxSurfaceSide);
  }
  int error = -1;
  HBITMAP bitmap = CreateBitmapFromBmp(data, size, &error);
  FUZZ_CHECK(error == result);
  FUZZ_CHECK((bitmap != nullptr) == (result == kBmpOk));
  if (bitmap) {
    BITMAP info;
    FUZZ_CHECK(GetObject(bitmap, sizeof info, &info) == sizeof info);
    FUZZ_CHECK(info.bmWidth == surface.Width() && info.bmHeight == surface.Height());
    DeleteObject(bitmap);
  }
  return 0;
}
