/*
 * Draws a character from one face at a size and baseline taken from another face's line metrics.
 * Open must succeed first: it keeps the glyph face loaded, but of the line face only two em
 * fractions. Render turns the cell height into an em size through EmPixels, lets FreeType
 * rasterise the glyph, then copies its coverage onto a white image, placed by BaselineRow and the
 * glyph's own offsets.
 */
#include "tools/prpics/glyph_picture.h"

#include <algorithm>
#include <cmath>

#include FT_TRUETYPE_TABLES_H

GlyphPicture::~GlyphPicture() {
  // FT_Done_FreeType also destroys the library's faces, so the face has to be released first.
  if (glyphFace_) FT_Done_Face(glyphFace_);
  if (library_) FT_Done_FreeType(library_);
}

int GlyphPicture::Open(const std::string& glyphFontPath, const std::string& lineFontPath) {
  if (!library_ && FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return -1;
  }
  if (glyphFace_) {
    FT_Done_Face(glyphFace_);
    glyphFace_ = nullptr;
  }
  if (FT_New_Face(library_, glyphFontPath.c_str(), 0, &glyphFace_) != 0) {
    glyphFace_ = nullptr;
    return -2;
  }
  FT_Face line = nullptr;
  if (FT_New_Face(library_, lineFontPath.c_str(), 0, &line) != 0) {
    FT_Done_Face(glyphFace_);
    glyphFace_ = nullptr;
    return -3;
  }
  // The cell of a line of text spans the face's Windows ascent and descent
  // where the face has them, its typographic ones otherwise.
  double upem = line->units_per_EM > 0 ? line->units_per_EM : 2048;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(line, FT_SFNT_OS2));
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
    lineAscent_ = os2->usWinAscent / upem;
    lineDescent_ = os2->usWinDescent / upem;
  } else {
    lineAscent_ = line->ascender / upem;
    lineDescent_ = -line->descender / upem;
  }
  // A sum of zero or less would make EmPixels divide by zero or return a negative size.
  if (lineAscent_ + lineDescent_ <= 0) {
    lineAscent_ = 0.8;
    lineDescent_ = 0.2;
  }
  FT_Done_Face(line);
  return 0;
}

double GlyphPicture::EmPixels(int cellHeight) const {
  return cellHeight / (lineAscent_ + lineDescent_);
}

int GlyphPicture::BaselineRow(int cellHeight) const {
  // With ascent 0.8 and descent 0.2, a cell of 14 gives an em of 14 pixels and a baseline at
  // lround(11.2) = 11.
  return static_cast<int>(std::lround(EmPixels(cellHeight) * lineAscent_));
}

int GlyphPicture::Render(uint32_t code, int cellHeight, GreyImage& image) const {
  if (!glyphFace_ || cellHeight < 1) return -1;
  FT_UInt index = FT_Get_Char_Index(glyphFace_, code);
  if (index == 0) return -2;
  // FreeType takes the size in 1/64 points; at 72 dpi a point is one pixel.
  auto size64 = static_cast<FT_F26Dot6>(std::lround(EmPixels(cellHeight) * 64));
  if (FT_Set_Char_Size(glyphFace_, 0, size64, 72, 72) != 0) return -3;
  if (FT_Load_Glyph(glyphFace_, index, FT_LOAD_DEFAULT) != 0) return -3;
  if (FT_Render_Glyph(glyphFace_->glyph, FT_RENDER_MODE_NORMAL) != 0) return -3;

  const FT_GlyphSlot slot = glyphFace_->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // The advance is in 1/64 pixels and is rounded to the nearest: 600 gives 632 >> 6 = 9. A zero
  // advance still gets one column.
  image.width = std::max(1, static_cast<int>((slot->advance.x + 32) >> 6));
  image.height = cellHeight;
  image.pixels.assign(static_cast<size_t>(image.width) * image.height, 255);

  const int baseline = BaselineRow(cellHeight);
  const int left = slot->bitmap_left;
  // bitmap_top counts upwards from the baseline, while image rows count downwards.
  const int top = baseline - slot->bitmap_top;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    int y = top + static_cast<int>(row);
    if (y < 0 || y >= image.height) continue;
    const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      int x = left + static_cast<int>(col);
      if (x < 0 || x >= image.width) continue;
      uint8_t& dst = image.pixels[static_cast<size_t>(y) * image.width + x];
      // Full coverage, 255, becomes black; min keeps the darker of the old and new values.
      dst = static_cast<uint8_t>(std::min<int>(dst, 255 - src[col]));
    }
  }
  return 0;
}
