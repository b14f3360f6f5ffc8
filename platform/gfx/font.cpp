/*
 * Turns font descriptions into Font objects. Both CreateFont forms only fill in a LOGFONT and hand
 * it to CreateFontIndirect, which settles height and style and gets a shared face from
 * FontFace::Get. The Font keeps the description with its height and weight as requested, not as
 * adjusted for the face.
 */
#include "platform/gfx/font.h"

#include <algorithm>
#include <cstring>

#include "platform/gfx/font_face.h"

HFONT CreateFontIndirect(const LOGFONT* description) {
  if (!description) return nullptr;
  LOGFONT d = *description;
  // Done on the copy, so the caller's description stays untouched; a name filling all 32 units
  // loses its last one.
  d.lfFaceName[LF_FACESIZE - 1] = u'\0';

  int height = d.lfHeight == 0 ? kDefaultFontHeight : d.lfHeight;
  // The sign survives because it selects cell or em height: -300 becomes -256.
  height = std::clamp(height, -kMaxFontHeight, kMaxFontHeight);
  const bool bold = d.lfWeight >= FW_SEMIBOLD;
  const bool italic = d.lfItalic != 0;

  // Every face name is served by the Tahoma-compatible files; the fallback
  // keeps text visible on a machine without them.
  std::shared_ptr<FontFace> face =
      FontFace::Get(bold ? kBoldFontFile : kRegularFontFile, height, italic, bold);
  // The regular file is tried with bold still set, so FontFace::Load can thicken its strokes; the
  // fallback files come only after that.
  if (!face && bold) face = FontFace::Get(kRegularFontFile, height, italic, bold);
  if (!face) {
    face = FontFace::Get(bold ? kFallbackBoldFontFile : kFallbackRegularFontFile, height, italic,
                         bold);
  }
  if (!face) face = FontFace::Get(kFallbackRegularFontFile, height, italic, bold);
  if (!face) return nullptr;
  return new Font(d, std::move(face));
}

HFONT CreateFont(std::u16string_view face, int height, int weight, bool italic, bool underline,
                 uint8_t pitchAndFamily) {
  LOGFONT d;
  d.lfHeight = height;
  d.lfWeight = weight;
  d.lfItalic = italic ? 1 : 0;
  d.lfUnderline = underline ? 1 : 0;
  d.lfPitchAndFamily = pitchAndFamily;
  // At most 31 units are copied into the zeroed array, which leaves the terminator in place.
  const size_t n = std::min(face.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy_n(face.data(), n, d.lfFaceName);
  return CreateFontIndirect(&d);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 uint32_t italic, uint32_t underline, uint32_t strikeOut, uint32_t charSet,
                 uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char16_t* face) {
  LOGFONT d;
  d.lfHeight = height;
  d.lfWidth = width;
  d.lfEscapement = escapement;
  d.lfOrientation = orientation;
  d.lfWeight = weight;
  // Only the low byte is kept, so 256 would count as not italic.
  d.lfItalic = static_cast<uint8_t>(italic);
  d.lfUnderline = static_cast<uint8_t>(underline);
  d.lfStrikeOut = static_cast<uint8_t>(strikeOut);
  d.lfCharSet = static_cast<uint8_t>(charSet);
  d.lfOutPrecision = static_cast<uint8_t>(outPrecision);
  d.lfClipPrecision = static_cast<uint8_t>(clipPrecision);
  d.lfQuality = static_cast<uint8_t>(quality);
  d.lfPitchAndFamily = static_cast<uint8_t>(pitchAndFamily);
  const std::u16string_view name = face ? std::u16string_view(face) : u"Tahoma";
  const size_t n = std::min(name.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy_n(name.data(), n, d.lfFaceName);
  return CreateFontIndirect(&d);
}
