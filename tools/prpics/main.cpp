// prpics: writes the pronunciation pictures for a set of dictionary sources.
//
//   prpics [--glyph-font F] [--line-font F] [--small N] [--large N]
//          --out DIR SOURCE.tsv...
//
// For every code N used as "&#N;" in a definition, writes DIR/N.bmp for a line
// of the small text size and DIR/Nl.bmp for the large one. The glyphs come from
// the glyph font; the line font (default: the glyph font) sets where the
// baseline sits. Exit status 0 on success, 1 on a usage error, 2 when a source
// cannot be read, a font cannot be loaded, a character has no glyph or a
// picture cannot be written.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tools/prpics/bmp_writer.h"
#include "tools/prpics/glyph_picture.h"
#include "tools/prpics/reference_scan.h"

namespace {

constexpr const char* kDefaultGlyphFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kDefaultSmallCell = 14;
constexpr int kDefaultLargeCell = 18;
constexpr int kMaxCell = 200;

int Usage() {
  std::fprintf(stderr,
               "usage: prpics [--glyph-font F] [--line-font F] [--small N] [--large N] "
               "--out DIR SOURCE.tsv...\n");
  return 1;
}

bool ParseCell(const char* text, int& cell) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 1 || v > kMaxCell) return false;
  cell = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string glyphFont = kDefaultGlyphFont;
  std::string lineFont;
  std::string outDir;
  int smallCell = kDefaultSmallCell;
  int largeCell = kDefaultLargeCell;
  std::vector<std::string> sources;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--glyph-font" && hasValue) {
      glyphFont = argv[++i];
    } else if (arg == "--line-font" && hasValue) {
      lineFont = argv[++i];
    } else if (arg == "--out" && hasValue) {
      outDir = argv[++i];
    } else if (arg == "--small" && hasValue) {
      if (!ParseCell(argv[++i], smallCell)) return Usage();
    } else if (arg == "--large" && hasValue) {
      if (!ParseCell(argv[++i], largeCell)) return Usage();
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage();
    } else {
      sources.push_back(arg);
    }
  }
  if (outDir.empty() || sources.empty()) return Usage();
  if (lineFont.empty()) lineFont = glyphFont;

  std::set<uint32_t> codes;
  for (const std::string& source : sources) {
    if (ScanSourceFile(source, codes) != 0) {
      std::fprintf(stderr, "prpics: cannot read %s\n", source.c_str());
      return 2;
    }
  }

  GlyphPicture picture;
  if (int rc = picture.Open(glyphFont, lineFont); rc != 0) {
    std::fprintf(stderr, "prpics: cannot load %s\n",
                 rc == -3 ? lineFont.c_str() : glyphFont.c_str());
    return 2;
  }
  ::mkdir(outDir.c_str(), 0755);

  for (uint32_t code : codes) {
    const struct {
      int cell;
      const char* suffix;
    } sets[] = {{smallCell, ".bmp"}, {largeCell, "l.bmp"}};
    for (const auto& set : sets) {
      GreyImage image;
      if (picture.Render(code, set.cell, image) != 0) {
        std::fprintf(stderr, "prpics: no glyph for U+%04X in %s\n", code, glyphFont.c_str());
        return 2;
      }
      std::string path = outDir + "/" + std::to_string(code) + set.suffix;
      if (WriteBmp(path, image) != 0) {
        std::fprintf(stderr, "prpics: cannot write %s\n", path.c_str());
        return 2;
      }
    }
  }
  std::printf("prpics: %zu symbols, %zu pictures in %s\n", codes.size(), codes.size() * 2,
              outDir.c_str());
  return 0;
}
