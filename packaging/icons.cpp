// icons: renders the program's icon from its art (app/resources/art) at the
// sizes a desktop looks for, as PNG files with an alpha channel:
//
//   icons OUT_FOLDER     writes OUT_FOLDER/NxN/apps/wordmere.png for each size
//
// The art paints onto an opaque ground, so the icon is drawn twice, on
// black and on white: where a pixel differs between the two, the ground
// shows through, and the difference gives its opacity. Exit status 0 on
// success, 1 when a file cannot be written, 2 on bad usage.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/resources/art/canvas.h"
#include "app/resources/art/pictures.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One RGBA row-major image of the icon at size x size.
std::vector<uint8_t> RenderIcon(int size) {
  ArtCanvas onBlack(size, size, RGB(0, 0, 0));
  ArtCanvas onWhite(size, size, RGB(255, 255, 255));
  DrawIcon(onBlack);
  DrawIcon(onWhite);
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const COLORREF b = onBlack.Pixels().Pixel(x, y);
      const COLORREF w = onWhite.Pixels().Pixel(x, y);
      // Over a ground g a pixel is g * (1 - a) + c * a in every channel.
      const double seen = ((GetRValue(w) - GetRValue(b)) + (GetGValue(w) - GetGValue(b)) +
                           (GetBValue(w) - GetBValue(b))) / (3 * 255.0);
      const double alpha = std::clamp(1.0 - seen, 0.0, 1.0);
      uint8_t* out = &rgba[(static_cast<size_t>(y) * size + x) * 4];
      const int channels[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
      for (int i = 0; i < 3; ++i) {
        out[i] = alpha > 0 ? static_cast<uint8_t>(
                                 std::clamp(std::lround(channels[i] / alpha), 0L, 255L))
                           : 0;
      }
      out[3] = static_cast<uint8_t>(std::lround(alpha * 255));
    }
  }
  return rgba;
}

bool WriteRgbaPng(const std::string& path, const std::vector<uint8_t>& rgba, int size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) {
      png_write_row(png, &rgba[static_cast<size_t>(y) * size * 4]);
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icons OUT_FOLDER\n");
    return 2;
  }
  for (int size : kSizes) {
    const std::string folder =
        std::string(argv[1]) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/wordmere.png";
    if (error || !WriteRgbaPng(path, RenderIcon(size), size)) {
      std::fprintf(stderr, "icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
