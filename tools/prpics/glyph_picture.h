#pragma once
// Renders one character as a small black-on-white picture that stands in a
// line of text: the picture is as high as the line's cell, as wide as the
// character's advance, and the character's baseline lies where the text's
// baseline would.
//
// Two faces take part: the glyph face draws the character; the line face
// (the face of the surrounding text) gives the ascent and descent that place
// the baseline and fix the pixel size. They may be the same file.

#include <cstdint>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "tools/prpics/bmp_writer.h"

class GlyphPicture {
 public:
  GlyphPicture() = default;
  ~GlyphPicture();
  GlyphPicture(const GlyphPicture&) = delete;
  GlyphPicture& operator=(const GlyphPicture&) = delete;

  // Loads both faces. 0 on success; -1 when FreeType cannot start, -2 when
  // the glyph face cannot be loaded, -3 when the line face cannot be loaded.
  int Open(const std::string& glyphFontPath, const std::string& lineFontPath);

  // Where a line of cellHeight pixels puts its baseline (rows above it), and
  // the pixel size of the em that gives such a line.
  int BaselineRow(int cellHeight) const;
  double EmPixels(int cellHeight) const;

  // Renders code for a line cellHeight pixels high into image.
  // 0 on success; -1 when not open or cellHeight < 1; -2 when the glyph face
  // has no glyph for code; -3 when FreeType fails to render it.
  int Render(uint32_t code, int cellHeight, GreyImage& image) const;

 private:
  FT_Library library_ = nullptr;
  FT_Face glyphFace_ = nullptr;
  double lineAscent_ = 0;   // in em units of the line face
  double lineDescent_ = 0;  // positive, in em units of the line face
};
