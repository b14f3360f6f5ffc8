#pragma once
// Fonts from a description (LOGFONT), rendered with FreeType.
//
// Face mapping: the program uses Tahoma only. "Tahoma", the dialogs'
// "System" and any other face name map to the Tahoma-compatible faces in
// kFontFolder: kRegularFontFile for weights below FW_SEMIBOLD (600),
// kBoldFontFile from 600 up (weight 0 means FW_NORMAL). When those files are
// missing, DejaVu Sans stands in. Glyphs are rendered from the outlines,
// anti-aliased, hinted. A bold request whose file carries regular-weight
// outlines (as fonts-wine's bold Tahoma does: bold advances, regular strokes)
// gets its strokes thickened. Italic is slanted from the upright face;
// underline and strike-out are drawn as lines.
//
// Height: a positive lfHeight is the cell height, ascent + descent; a negative
// one is the em height (character height without internal leading); 0 gives
// kDefaultFontHeight. lfWidth, escapement, orientation, charset, precision
// and quality are kept in the description and otherwise ignored.
//
// Glyph metrics and images are cached per face, size and slant for the life
// of the process and shared by every font of that description, so a font made
// for one paint costs no glyph rendering when it is made again.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/gfx/gdi_object.h"

constexpr int LF_FACESIZE = 32;

constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;

constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FIXED_PITCH = 1;
constexpr uint8_t VARIABLE_PITCH = 2;
constexpr uint8_t FF_DONTCARE = 0x00;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;

constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t ANSI_CHARSET = 0;

inline constexpr const char* kFontFolder = "/usr/share/wine/fonts";
inline constexpr const char* kRegularFontFile = "/usr/share/wine/fonts/tahoma.ttf";
inline constexpr const char* kBoldFontFile = "/usr/share/wine/fonts/tahomabd.ttf";
inline constexpr const char* kFallbackRegularFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kFallbackBoldFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Cell height of a font whose description gives height 0.
constexpr int kDefaultFontHeight = 13;
// Heights are clamped to 1 ... kMaxFontHeight pixels.
constexpr int kMaxFontHeight = 256;
// The stock SYSTEM_FONT and DEFAULT_GUI_FONT, the font every new device
// context starts with: Tahoma, this cell height, normal weight.
constexpr int kSystemFontHeight = 13;

struct LOGFONT {
  int32_t lfHeight = 0;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 0;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 0;
  uint8_t lfOutPrecision = 0;
  uint8_t lfClipPrecision = 0;
  uint8_t lfQuality = 0;
  uint8_t lfPitchAndFamily = 0;
  char16_t lfFaceName[LF_FACESIZE] = {};  // NUL-terminated
};

class FontFace;  // the shared, cached realisation (font_face.h)

class Font : public GdiObject {
 public:
  Font(const LOGFONT& description, std::shared_ptr<FontFace> face)
      : GdiObject(GdiKind::kFont), description_(description), face_(std::move(face)) {}
  const LOGFONT& Description() const { return description_; }
  // Never null for a font made by CreateFontIndirect.
  FontFace* Face() const { return face_.get(); }

 private:
  LOGFONT description_;
  std::shared_ptr<FontFace> face_;
};
using HFONT = Font*;

// Makes a font from *description (its face name need not be terminated within
// LF_FACESIZE; the rest is ignored). Null for a null description or when no
// font file at all can be loaded.
HFONT CreateFontIndirect(const LOGFONT* description);

// Shorthand for the common case: face, cell height, weight, pitch and family.
HFONT CreateFont(std::u16string_view face, int height, int weight = FW_NORMAL,
                 bool italic = false, bool underline = false,
                 uint8_t pitchAndFamily = VARIABLE_PITCH | FF_SWISS);

// The same with every field of the description as an argument, in LOGFONT
// order; face may be null (then "Tahoma").
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet,
                 uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char16_t* face);
