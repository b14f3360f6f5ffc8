// artgen: draws the program's pictures and writes them as a C++ source of BMP
// files, with a PNG of each (and a sheet of all, enlarged) for people to see.
//
//   artgen OUT.cpp PREVIEW_FOLDER
//
// Exit status 0 on success, 1 when a file cannot be written, 2 on bad usage.

#include <cstdio>
#include <string>
#include <vector>

#include "app/resources/art/pictures.h"
#include "platform/gfx/png_writer.h"
#include "platform/sys/little_endian.h"

namespace {

// A 24-bit bottom-up BMP file: 14-byte file header, 40-byte info header, rows
// of blue, green, red padded to four bytes.
std::vector<uint8_t> EncodeBmp24(const Surface& s) {
  const int rowBytes = (s.Width() * 3 + 3) / 4 * 4;
  const uint32_t dataBytes = static_cast<uint32_t>(rowBytes) * s.Height();
  std::vector<uint8_t> out(54 + dataBytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  PutInt32(&out[2], static_cast<int32_t>(54 + dataBytes));
  PutInt32(&out[10], 54);
  PutInt32(&out[14], 40);
  PutInt32(&out[18], s.Width());
  PutInt32(&out[22], s.Height());
  out[26] = 1;   // planes
  out[28] = 24;  // bits per pixel
  PutInt32(&out[34], static_cast<int32_t>(dataBytes));
  PutInt32(&out[38], 2835);
  PutInt32(&out[42], 2835);
  for (int y = 0; y < s.Height(); ++y) {
    uint8_t* row = &out[54 + static_cast<size_t>(s.Height() - 1 - y) * rowBytes];
    for (int x = 0; x < s.Width(); ++x) {
      const COLORREF c = s.Pixel(x, y);
      row[3 * x] = GetBValue(c);
      row[3 * x + 1] = GetGValue(c);
      row[3 * x + 2] = GetRValue(c);
    }
  }
  return out;
}

std::string Name(const Picture& p) {
  return (p.icon ? "icon" : "bitmap") + std::to_string(p.id);
}

// All pictures side by side on grey, each enlarged four times.
Surface Sheet(const std::vector<Picture>& all) {
  constexpr int kScale = 4, kGap = 8;
  int width = kGap, height = 0;
  for (const Picture& p : all) {
    width += p.pixels.Width() * kScale + kGap;
    if (p.pixels.Height() > height) height = p.pixels.Height();
  }
  Surface sheet(width, height * kScale + 2 * kGap);
  sheet.Fill(RGB(128, 128, 128));
  int x0 = kGap;
  for (const Picture& p : all) {
    for (int y = 0; y < p.pixels.Height() * kScale; ++y) {
      for (int x = 0; x < p.pixels.Width() * kScale; ++x) {
        sheet.SetPixel(x0 + x, kGap + y, p.pixels.Pixel(x / kScale, y / kScale));
      }
    }
    x0 += p.pixels.Width() * kScale + kGap;
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: artgen OUT.cpp PREVIEW_FOLDER\n");
    return 2;
  }
  const std::vector<Picture> all = DrawPictures();
  std::string source =
      "// Drawn by artgen from app/resources/art; rebuilt with the program.\n"
      "#include \"app/resources/bitmap_data.h\"\n\nnamespace {\n";
  for (const Picture& p : all) {
    const std::vector<uint8_t> bmp = EncodeBmp24(p.pixels);
    source += "const uint8_t k" + Name(p) + "[] = {";
    for (size_t i = 0; i < bmp.size(); ++i) {
      source += (i % 24 == 0 ? "\n    " : " ") + std::to_string(bmp[i]) + ",";
    }
    source += "\n};\n";
    const std::string png = std::string(argv[2]) + "/" + Name(p) + ".png";
    if (WritePng(p.pixels, png) != kPngOk) {
      std::fprintf(stderr, "artgen: cannot write %s\n", png.c_str());
      return 1;
    }
  }
  source += "\nconst BitmapData kAll[] = {\n";
  for (const Picture& p : all) {
    source += "    {" + std::to_string(p.id) + ", " + (p.icon ? "true" : "false") + ", k" +
              Name(p) + ", sizeof k" + Name(p) + "},\n";
  }
  source += "};\n\n}  // namespace\n\n"
            "std::span<const BitmapData> BitmapResources() { return kAll; }\n";
  if (WritePng(Sheet(all), std::string(argv[2]) + "/sheet.png") != kPngOk) {
    std::fprintf(stderr, "artgen: cannot write the sheet\n");
    return 1;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "artgen: cannot write %s\n", argv[1]);
    return 1;
  }
  const bool written = std::fwrite(source.data(), 1, source.size(), f) == source.size();
  if (std::fclose(f) != 0 || !written || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::remove(tmp.c_str());
    std::fprintf(stderr, "artgen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
