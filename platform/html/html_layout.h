#pragma once
// The lines of a page: its content broken into lines at a width, in Tahoma at
// the sizes of a zoom level, and painted onto a device context.
//
// Lines break where the Unicode line breaking rules allow (a picture counts
// as a letter, so a pronunciation made of pictures and letters stays one
// word); a word wider than the line is broken between characters. A line is
// as high as the ascent and descent of its tallest text (raised or lowered
// for sup and sub) plus the face's external leading; a picture is centred on
// the middle of the line's text, (ascent - descent) / 2 above the baseline,
// and makes the line taller when it reaches beyond. A line holding nothing
// but a line break is as high as the text of its style.
//
// Page coordinates: x from the page's left edge, y from its top, margins
// included; the page is `width` pixels wide and Height() pixels high.

#include <cstdint>
#include <vector>

#include "platform/gfx/dc.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/html/html_content.h"
#include "platform/html/html_pictures.h"

class FontFace;

constexpr int kZoomLevels = 5;
// Cell height of the body text at zoom levels 0 ... 4 (1 normal, 3 large).
constexpr int kZoomTextHeight[kZoomLevels] = {11, 14, 16, 18, 21};
constexpr int kDefaultZoom = 1;
// Fonts are made between these cell heights whatever the style asks.
constexpr int kMinTextHeight = 6;
constexpr int kMaxTextHeight = 96;

constexpr int kPageMarginLeft = 3;
constexpr int kPageMarginRight = 3;
constexpr int kPageMarginTop = 2;
constexpr int kPageMarginBottom = 4;

constexpr COLORREF kPageGround = RGB(255, 255, 255);
constexpr COLORREF kMissingPictureFrame = RGB(160, 160, 160);

// The Tahoma fonts of a control, made on first use and deleted with it.
class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font of a style at a cell height; null only when no font file loads.
  HFONT Get(int height, const TextStyle& style);

 private:
  struct Entry {
    int height;
    bool bold, italic, underline, strike;
    FontHandle font;
  };
  std::vector<Entry> entries_;
};

class PageLayout {
 public:
  struct Fragment {
    uint32_t start;   // text offsets [start, end); a picture is its one kObjectChar
    uint32_t end;
    int x;            // page x of its left edge
    int width;
    int top;          // of the text cell or the picture, relative to the line's top
    uint16_t style;
    int32_t picture;  // index into the pictures, -1 for text
  };
  struct Line {
    int top;          // page y
    int height;
    int baseline;     // relative to top
    uint32_t start;   // [start, end) of the text, the ending line break included
    uint32_t end;
    uint32_t fragmentBegin;
    uint32_t fragmentEnd;
  };

  // Lays content out for a page `width` pixels wide at zoom level zoom
  // (cut to 0 ... kZoomLevels - 1). pictures holds one entry for each of
  // content's images. content, pictures and fonts are kept by pointer and
  // must stay alive and unchanged until the next Build or Clear.
  void Build(const PageContent* content, const std::vector<PagePicture>* pictures,
             FontCache* fonts, int zoom, int width);
  void Clear();

  // Margins included; 0 for an empty page.
  int Height() const { return height_; }
  int Width() const { return width_; }
  int Zoom() const { return zoom_; }
  // The height of a line of body text: one step of scrolling.
  int LineStep() const { return lineStep_; }
  const std::vector<Line>& Lines() const { return lines_; }
  const std::vector<Fragment>& Fragments() const { return fragments_; }

  // The text offset nearest the page point: above the first line, 0; below
  // the last one, the end of the text; left or right of a line, its first
  // offset or the offset before its ending line break. With nearest false,
  // the offset of the character under the point instead of the nearest
  // boundary between characters.
  uint32_t OffsetAt(int x, int y, bool nearest = true) const;
  // The page x of an offset on line `line`.
  int XOf(size_t line, uint32_t offset) const;
  // The index of the line holding offset (the last line for the end).
  size_t LineOf(uint32_t offset) const;

  // Paints the page rows [top, bottom) (page y) onto hdc, whose logical
  // (0, 0) shows page point (0, scroll); the ground is filled first and
  // [selStart, selEnd) is drawn inverted. Leaves hdc's state as it was.
  void Paint(HDC hdc, int top, int bottom, int scroll, uint32_t selStart, uint32_t selEnd) const;

 private:
  struct Resolved {
    HFONT font = nullptr;
    FontFace* face = nullptr;
    int ascent = 0;
    int descent = 0;
    int leading = 0;  // external leading
    int raise = 0;    // pixels
  };

  void Measure();
  void BreakLines();
  void FinishLine(uint32_t start, uint32_t end, int* y);

  const PageContent* content_ = nullptr;
  const std::vector<PagePicture>* pictures_ = nullptr;
  int zoom_ = kDefaultZoom;
  int width_ = 0;
  int height_ = 0;
  int lineStep_ = 0;
  std::vector<Resolved> resolved_;  // one for each content style
  std::vector<int32_t> advance_;    // one for each text unit
  std::vector<uint16_t> styleOf_;   // one for each text unit
  std::vector<int32_t> pictureOf_;  // picture index of each kObjectChar, by image order
  std::vector<Line> lines_;
  std::vector<Fragment> fragments_;
};
