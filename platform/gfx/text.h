#pragma once
// Text on a device context, in the context's selected font, text colour and
// background. Strings are UTF-16; a surrogate pair is one character. Control
// characters (below U+0020) are drawn as nothing and take no room, except
// where DrawText gives them a meaning. Widths are sums of whole-pixel glyph
// advances, without kerning, so the width of a string is the sum of the
// widths of its pieces. A glyph's ink may reach a pixel past its advance or
// below the cell (italics, descenders); clipping rectangles cut it.
//
// With a null context or a null font every function does nothing and
// returns false / 0.

#include <string>
#include <string_view>

#include "platform/gfx/dc.h"

struct TEXTMETRIC {
  int32_t tmHeight = 0;            // ascent + descent: the cell height
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
  int32_t tmInternalLeading = 0;   // tmHeight - em height
  int32_t tmExternalLeading = 0;   // extra space the face asks for between lines
  int32_t tmAveCharWidth = 0;      // the face's average width, scaled
  int32_t tmMaxCharWidth = 0;
  int32_t tmWeight = 0;
  int32_t tmOverhang = 0;
  uint8_t tmItalic = 0;
  uint8_t tmUnderlined = 0;
  uint8_t tmStruckOut = 0;
  uint8_t tmPitchAndFamily = 0;    // VARIABLE_PITCH | FF_SWISS for Tahoma
  uint8_t tmCharSet = 0;
};

bool GetTextMetrics(HDC hdc, TEXTMETRIC* out);

// Width of the first count units of s and the font's cell height.
bool GetTextExtentPoint32(HDC hdc, const char16_t* s, int count, SIZE* out);
// The same, and also: when fit is given, how many characters fit within
// maxExtent pixels; when dx is given (room for count entries), the width of
// the first i + 1 characters at dx[i] (both halves of a pair get the same
// value). maxExtent < 0 means no limit.
bool GetTextExtentExPoint(HDC hdc, const char16_t* s, int count, int maxExtent, int* fit,
                          int* dx, SIZE* out);
// Convenience: the extent of a whole string ((0, 0) on failure).
SIZE GetTextExtent(HDC hdc, std::u16string_view s);

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;   // fill *r with the background colour first
constexpr UINT ETO_CLIPPED = 0x0004;  // clip the text to *r

// Draws count units of s with the cell's top-left corner at (x, y). In OPAQUE
// background mode the text's cell (its width x the cell height) is filled with
// the background colour first. With ETO_OPAQUE and r, r is filled with the
// background colour whatever the mode; with ETO_CLIPPED and r the text stays
// inside r. dx, when given, holds the advance of each unit. s may be null when
// count is 0 (a plain fill of r).
bool ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* r, const char16_t* s,
                UINT count, const int* dx);
bool TextOut(HDC hdc, int x, int y, const char16_t* s, int count);

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;      // single line only
constexpr UINT DT_BOTTOM = 0x0008;       // single line only
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Draws count units of s (count -1: up to the terminating NUL) formatted in *r
// and returns the height of the text drawn; with DT_VCENTER or DT_BOTTOM the
// offset from r->top to the bottom of the text instead. 0 on failure.
//  - Lines: without DT_SINGLELINE, CR, LF and CR LF end a line; with
//    DT_WORDBREAK a line is also broken after the last space that lets it fit
//    in r's width (a word wider than r on its own is broken between
//    characters). Spaces at a break are not drawn. A text always has at least
//    one line, so an empty text measures one line high.
//  - Line height: the cell height, plus the external leading with
//    DT_EXTERNALLEADING.
//  - Alignment: DT_LEFT, DT_CENTER or DT_RIGHT for every line; DT_TOP,
//    DT_VCENTER or DT_BOTTOM for a single line.
//  - Prefix: without DT_NOPREFIX "&x" draws x underlined and "&&" draws "&";
//    a final lone "&" is dropped.
//  - DT_EXPANDTABS: tabs advance to the next multiple of 8 average character
//    widths; without it a tab is drawn as nothing.
//  - Drawing is clipped to r unless DT_NOCLIP. In OPAQUE mode each line's cell
//    is filled with the background colour, not the whole of r.
//  - DT_CALCRECT draws nothing: r->right becomes r->left + the widest line
//    and r->bottom r->top + the total height (lines are broken at the width r
//    has on entry).
int DrawText(HDC hdc, const char16_t* s, int count, RECT* r, UINT format);
inline int DrawText(HDC hdc, std::u16string_view s, RECT* r, UINT format) {
  return DrawText(hdc, s.data(), static_cast<int>(s.size()), r, format);
}
