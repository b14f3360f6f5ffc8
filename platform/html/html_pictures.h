#pragma once
// The pictures of a page: each img source that names a device file
// ("file://" and a device path) is read once through the current file system
// and decoded as a BMP. A source that cannot be read or decoded, or any
// other kind of source, gives an empty box instead: never an error.

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/html/html_content.h"

// Picture files larger than this are not read.
constexpr int64_t kMaxPictureFileBytes = 4 * 1024 * 1024;
// Pixels of all the pictures of one page together; pictures beyond are boxes.
constexpr int64_t kMaxPicturePixels = 4 * 1024 * 1024;
// Size of the box of a missing picture without width and height attributes.
constexpr int kMissingPictureWidth = 10;
constexpr int kMissingPictureHeight = 12;
// Box sides given by attributes are cut to this.
constexpr int kMaxBoxSide = 1024;

struct PagePicture {
  HBITMAP bitmap = nullptr;  // null: an empty box
  int width = 0;
  int height = 0;
};

class PagePictures {
 public:
  PagePictures() = default;
  ~PagePictures();
  PagePictures(const PagePictures&) = delete;
  PagePictures& operator=(const PagePictures&) = delete;

  // Loads the pictures of every image of content, one entry for each, in
  // order. Sources already loaded for an earlier page are read again.
  void Load(const std::vector<ImageRef>& images);
  // Drops every picture.
  void Clear();

  const std::vector<PagePicture>& Pictures() const { return pictures_; }

  // The device path of a "file://" source (UTF-16), or false for any other.
  static bool DevicePath(std::string_view src, std::u16string* path);

 private:
  std::vector<BitmapHandle> owned_;
  std::vector<PagePicture> pictures_;
};
