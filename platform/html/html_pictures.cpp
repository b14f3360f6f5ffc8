/*
 * Turns a page's image list into a parallel list, where entry k of the result belongs to image k.
 * Load resolves each source to a path, reads and decodes the file, and falls back to an empty box
 * when a step fails. The bitmaps are held in owned_ while pictures_ carries plain handles to them,
 * so a handle from Pictures() is good only until the next Load or Clear.
 */
#include "platform/html/html_pictures.h"

#include <algorithm>
#include <unordered_map>

#include "platform/sys/file_system.h"

PagePictures::~PagePictures() { Clear(); }

void PagePictures::Clear() {
  owned_.clear();
  pictures_.clear();
}

bool PagePictures::DevicePath(std::string_view src, std::u16string* path) {
  constexpr std::string_view kScheme = "file://";
  if (src.size() <= kScheme.size()) return false;
  for (size_t k = 0; k < kScheme.size(); ++k) {
    char c = src[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[k]) return false;
  }
  *path = FromUtf8(src.substr(kScheme.size()));
  return true;
}

namespace {

HBITMAP ReadPicture(const std::u16string& path) {
  std::unique_ptr<ReadFile> file = CurrentFileSystem().OpenRead(path);
  if (!file) return nullptr;
  const int64_t length = file->Length();
  if (length <= 0 || length > kMaxPictureFileBytes) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // A short read counts as a failure, so a partly filled buffer never reaches the decoder.
  if (ReadFully(*file, bytes.data(), length) != length) return nullptr;
  return CreateBitmapFromBmp(bytes.data(), bytes.size());
}

}  // namespace

void PagePictures::Load(const std::vector<ImageRef>& images) {
  Clear();
  std::unordered_map<std::string, size_t> seen;  // source -> index in pictures_
  int64_t pixels = 0;
  pictures_.reserve(images.size());
  for (const ImageRef& image : images) {
    auto it = seen.find(image.src);
    if (it != seen.end()) {
      pictures_.push_back(pictures_[it->second]);
      continue;
    }
    PagePicture picture;
    std::u16string path;
    if (DevicePath(image.src, &path) && pixels < kMaxPicturePixels) {
      BitmapHandle b(ReadPicture(path));
      const int64_t size = b ? int64_t{b->Width()} * b->Height() : 0;
      // A picture that would pass the limit is dropped, but later smaller ones may still fit: with
      // 4,000,000 of 4,194,304 pixels used, 500 x 500 is refused and 400 x 400 is taken.
      if (b && pixels + size <= kMaxPicturePixels) {
        pixels += size;
        // The handle and size are read out before the move below empties b.
        picture = PagePicture{b, b->Width(), b->Height()};
        owned_.push_back(std::move(b));
      }
    }
    if (!picture.bitmap) {
      picture.width = image.width > 0 ? std::min(image.width, kMaxBoxSide) : kMissingPictureWidth;
      picture.height =
          image.height > 0 ? std::min(image.height, kMaxBoxSide) : kMissingPictureHeight;
    }
    seen.emplace(image.src, pictures_.size());
    pictures_.push_back(picture);
  }
}
