/*
 * Turns a surface into a PNG, in memory or on disk, through one shared libpng routine that both
 * public functions call after turning away surfaces with no pixels. The caller's result changes
 * only once encoding has succeeded: the bytes gather in a local vector that is swapped in, or in a
 * side file that is renamed over the target.
 */
#include "platform/gfx/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace {

// The vector given to png_set_write_fn comes back here as the io pointer. The image arrives in
// several blocks, so each one is added at the end.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Writes the image through an already set up output. Returns kPngOk or
// kPngWriteFailed. `file` is null when writing to memory.
int Encode(const Surface& surface, FILE* file, std::vector<uint8_t>* memory) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return kPngWriteFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return kPngWriteFailed;
  }
  // Allocated before setjmp so that a longjmp out of libpng frees it.
  std::vector<png_byte> row(static_cast<size_t>(surface.Width()) * 3);
  // With no error handlers given, libpng reports a failure in the calls below by jumping back here
  // with a nonzero value, so their cleanup sits in this one branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return kPngWriteFailed;
  }
  if (file) {
    png_init_io(png, file);
  } else {
    png_set_write_fn(png, memory, &AppendBytes, &NoFlush);
  }
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()),
               static_cast<png_uint_32>(surface.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < surface.Height(); ++y) {
    const COLORREF* pixels = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      // Three bytes a pixel, red first: pixel 2 fills row[6] to row[8].
      row[x * 3] = GetRValue(pixels[x]);
      row[x * 3 + 1] = GetGValue(pixels[x]);
      row[x * 3 + 2] = GetBValue(pixels[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return kPngOk;
}

}  // namespace

int EncodePng(const Surface& surface, std::vector<uint8_t>* out) {
  if (!out) return kPngWriteFailed;
  if (surface.Width() == 0 || surface.Height() == 0) return kPngEmptySurface;
  std::vector<uint8_t> bytes;
  const int result = Encode(surface, nullptr, &bytes);
  if (result == kPngOk) out->swap(bytes);
  return result;
}

int WritePng(const Surface& surface, const std::string& path) {
  if (surface.Width() == 0 || surface.Height() == 0) return kPngEmptySurface;
  const std::string partial = path + ".part";
  FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) return kPngOpenFailed;
  int result = Encode(surface, file, nullptr);
  // Output is buffered, so a full disk may show only at the flush or the close. Either can turn
  // kPngOk into a failure, never the reverse.
  if (std::fflush(file) != 0 || std::ferror(file)) result = kPngWriteFailed;
  if (std::fclose(file) != 0) result = kPngWriteFailed;
  if (result == kPngOk && std::rename(partial.c_str(), path.c_str()) != 0) {
    result = kPngWriteFailed;
  }
  if (result != kPngOk) std::remove(partial.c_str());
  return result;
}
