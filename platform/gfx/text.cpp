#include "platform/gfx/text.h"

#include <algorithm>
#include <vector>

#include "platform/gfx/font_face.h"
#include "platform/gfx/painter.h"

namespace {

// Tab stops of DT_EXPANDTABS, in average character widths.
constexpr int kTabChars = 8;

FontFace* FaceOf(HDC hdc) {
  if (!hdc || !hdc->State().font) return nullptr;
  return hdc->State().font->Face();
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u < 0xDC00; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u < 0xE000; }

// The code point starting at s[i] and how many units it takes (1 or 2). A
// lone surrogate stands for itself.
char32_t Decode(const char16_t* s, int count, int i, int* units) {
  if (IsHigh(s[i]) && i + 1 < count && IsLow(s[i + 1])) {
    *units = 2;
    return 0x10000 + ((static_cast<char32_t>(s[i]) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  }
  *units = 1;
  return s[i];
}

// Advance of every unit: a character's advance on its first unit, 0 on the
// second unit of a pair.
void Advances(FontFace* face, const char16_t* s, int count, std::vector<int>* out) {
  out->assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count;) {
    int units;
    const char32_t code = Decode(s, count, i, &units);
    (*out)[i] = face->Advance(code);
    i += units;
  }
}

int Sum(const int* advances, int count) {
  int total = 0;
  for (int i = 0; i < count; ++i) total += advances[i];
  return total;
}

inline COLORREF Blend(COLORREF under, COLORREF over, unsigned a) {
  const unsigned na = 255 - a;
  const unsigned r = (GetRValue(over) * a + GetRValue(under) * na + 127) / 255;
  const unsigned g = (GetGValue(over) * a + GetGValue(under) * na + 127) / 255;
  const unsigned b = (GetBValue(over) * a + GetBValue(under) * na + 127) / 255;
  return r | g << 8 | b << 16;
}

// Blend(ground, over, a) for every coverage a, for the last few pairs of
// colours used: text is mostly drawn on its own background colour, where a
// pixel is then one table read instead of a blend. Blend gives the ground
// itself for a = 0 and the over colour for a = 255, so the table covers
// those too.
struct BlendTable {
  COLORREF ground = 0;
  COLORREF over = 0;
  COLORREF value[256];
};

const BlendTable& BlendTableFor(COLORREF ground, COLORREF over) {
  constexpr int kTables = 8;
  thread_local BlendTable tables[kTables];
  thread_local int made = 0;
  thread_local int next = 0;
  for (int k = 0; k < made; ++k) {
    if (tables[k].ground == ground && tables[k].over == over) return tables[k];
  }
  BlendTable& t = tables[next];
  next = (next + 1) % kTables;
  made = std::max(made, next == 0 ? kTables : next);
  t.ground = ground;
  t.over = over;
  for (unsigned a = 0; a < 256; ++a) t.value[a] = Blend(ground, over, a);
  return t;
}

struct Run {
  const char16_t* s = nullptr;
  int count = 0;
  const int* advances = nullptr;  // one per unit
  const std::vector<int>* underlined = nullptr;  // unit indices, or null
};

// Draws a run of text with its cell's top-left corner at surface point
// (x, y), in the text colour, inside the context's clip and, when given, the
// surface rectangle `limit`. Draws nothing behind the glyphs.
void RenderRun(HDC hdc, const Painter& painter, FontFace* face, int x, int y, const Run& run,
               const RECT* limit) {
  if (!painter.Valid()) return;
  const COLORREF color = hdc->State().textColor;
  const LOGFONT& description = hdc->State().font->Description();
  const int baseline = y + face->Ascent();
  Surface* target = painter.Target();

  auto paint = [&](const RECT& area, auto&& body) {
    if (limit) {
      RECT cut;
      if (!IntersectRect(&cut, &area, limit)) return;
      painter.ForEachPiece(cut, body);
    } else {
      painter.ForEachPiece(area, body);
    }
  };
  auto bar = [&](int left, int right, int top, int thickness) {
    paint(RECT{left, top, right, top + thickness}, [&](const RECT& p) {
      for (int row = p.top; row < p.bottom; ++row) {
        std::fill(target->Row(row) + p.left, target->Row(row) + p.right, color);
      }
    });
  };

  const BlendTable& blend = BlendTableFor(hdc->State().bkColor & 0xFFFFFF, color);
  const COLORREF ground = blend.ground;
  // The table gives colours of 24 bits, as Blend does; a text colour with
  // more is written as it is, as without the table.
  const bool tabled = (color & 0xFF000000) == 0;
  int pen = x;
  for (int i = 0; i < run.count;) {
    int units;
    const char32_t code = Decode(run.s, run.count, i, &units);
    int advance = 0;
    for (int k = 0; k < units; ++k) advance += run.advances[i + k];
    const FontFace::Glyph& glyph = face->GlyphFor(code);
    if (glyph.width > 0) {
      const int gx = pen + glyph.left;
      const int gy = baseline - glyph.top;
      const uint8_t* image = face->Image(glyph);
      paint(RECT{gx, gy, gx + glyph.width, gy + glyph.rows}, [&](const RECT& p) {
        for (int row = p.top; row < p.bottom; ++row) {
          const uint8_t* coverage = image + static_cast<size_t>(row - gy) * glyph.width;
          COLORREF* d = target->Row(row);
          for (int col = p.left; col < p.right; ++col) {
            const unsigned a = coverage[col - gx];
            if (tabled && d[col] == ground) {
              d[col] = blend.value[a];
            } else if (a == 255) {
              d[col] = color;
            } else if (a != 0) {
              d[col] = Blend(d[col], color, a);
            }
          }
        }
      });
    }
    if (run.underlined &&
        std::find(run.underlined->begin(), run.underlined->end(), i) != run.underlined->end()) {
      bar(pen, pen + advance, baseline + face->UnderlineOffset(), face->UnderlineThickness());
    }
    pen += advance;
    i += units;
  }
  if (description.lfUnderline) {
    bar(x, pen, baseline + face->UnderlineOffset(), face->UnderlineThickness());
  }
  if (description.lfStrikeOut) {
    bar(x, pen, baseline - face->Ascent() / 3, face->UnderlineThickness());
  }
}

// Fills the surface rectangle r with the background colour, within limit.
void FillBackground(HDC hdc, const Painter& painter, RECT r, const RECT* limit) {
  if (limit && !IntersectRect(&r, &r, limit)) return;
  painter.Fill(r, hdc->State().bkColor);
}

}  // namespace

bool GetTextMetrics(HDC hdc, TEXTMETRIC* out) {
  FontFace* face = FaceOf(hdc);
  if (!face || !out) return false;
  const LOGFONT& d = hdc->State().font->Description();
  TEXTMETRIC tm;
  tm.tmHeight = face->Height();
  tm.tmAscent = face->Ascent();
  tm.tmDescent = face->Descent();
  tm.tmInternalLeading = face->InternalLeading();
  tm.tmExternalLeading = face->ExternalLeading();
  tm.tmAveCharWidth = face->AverageWidth();
  tm.tmMaxCharWidth = face->MaxWidth();
  tm.tmWeight = face->IsBold() ? FW_BOLD : FW_NORMAL;
  tm.tmItalic = d.lfItalic ? 1 : 0;
  tm.tmUnderlined = d.lfUnderline ? 1 : 0;
  tm.tmStruckOut = d.lfStrikeOut ? 1 : 0;
  tm.tmPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  tm.tmCharSet = d.lfCharSet;
  *out = tm;
  return true;
}

bool GetTextExtentExPoint(HDC hdc, const char16_t* s, int count, int maxExtent, int* fit,
                          int* dx, SIZE* out) {
  FontFace* face = FaceOf(hdc);
  if (!face || !out || count < 0 || (!s && count > 0)) return false;
  int width = 0;
  int fitted = 0;
  bool fits = true;
  for (int i = 0; i < count;) {
    int units;
    const char32_t code = Decode(s, count, i, &units);
    width += face->Advance(code);
    if (dx) {
      for (int k = 0; k < units; ++k) dx[i + k] = width;
    }
    if (fits && maxExtent >= 0 && width > maxExtent) fits = false;
    if (fits) fitted = i + units;
    i += units;
  }
  if (fit) *fit = maxExtent < 0 ? count : fitted;
  *out = SIZE{width, face->Height()};
  return true;
}

bool GetTextExtentPoint32(HDC hdc, const char16_t* s, int count, SIZE* out) {
  return GetTextExtentExPoint(hdc, s, count, -1, nullptr, nullptr, out);
}

SIZE GetTextExtent(HDC hdc, std::u16string_view s) {
  SIZE size;
  if (!GetTextExtentPoint32(hdc, s.data(), static_cast<int>(s.size()), &size)) return SIZE{};
  return size;
}

bool ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* r, const char16_t* s,
                UINT count, const int* dx) {
  if (!hdc) return false;
  if (!s && count > 0) return false;
  Painter painter(hdc);
  RECT limit{};
  const RECT* limitPtr = nullptr;
  if (r) {
    limit = painter.ToSurface(*r);
    if (options & ETO_OPAQUE) painter.Fill(limit, hdc->State().bkColor);
    if (options & ETO_CLIPPED) limitPtr = &limit;
  }
  if (count == 0) return true;
  FontFace* face = FaceOf(hdc);
  if (!face) return false;
  const int n = static_cast<int>(count);
  std::vector<int> advances;
  if (dx) {
    advances.assign(dx, dx + n);
  } else {
    Advances(face, s, n, &advances);
  }
  const int sx = x + painter.Origin().x;
  const int sy = y + painter.Origin().y;
  if (hdc->State().bkMode == OPAQUE) {
    FillBackground(hdc, painter, RECT{sx, sy, sx + Sum(advances.data(), n), sy + face->Height()},
                   limitPtr);
  }
  Run run;
  run.s = s;
  run.count = n;
  run.advances = advances.data();
  RenderRun(hdc, painter, face, sx, sy, run, limitPtr);
  return true;
}

bool TextOut(HDC hdc, int x, int y, const char16_t* s, int count) {
  if (count < 0) return false;
  return ExtTextOut(hdc, x, y, 0, nullptr, s, static_cast<UINT>(count), nullptr);
}

// DrawText runs in phases: strip the prefix marks, lay the text out in lines,
// measure the lines, then place and draw each one.
namespace {

struct Line {
  int start = 0;  // into the processed text
  int end = 0;    // exclusive
  int width = 0;
};

// The text with its prefix marks taken out.
struct PlainText {
  std::u16string text;
  std::vector<int> underlined;  // indices into text of the characters to underline
};

// Prefix processing: "&x" underlines x, "&&" is "&", a final "&" goes.
PlainText StripPrefixes(const char16_t* s, int count, bool prefixes) {
  PlainText out;
  out.text.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (prefixes && s[i] == u'&') {
      if (i + 1 >= count) break;
      ++i;
      if (s[i] != u'&') out.underlined.push_back(static_cast<int>(out.text.size()));
    }
    out.text.push_back(s[i]);
  }
  return out;
}

// Breaks text into lines. advances holds every unit's advance on entry; an
// expanded tab's advance, which depends on where its line starts, is stored
// into it as the line is laid out.
class LineLayout {
 public:
  LineLayout(const std::u16string& text, std::vector<int>* advances, UINT format, int width,
             int tabStop)
      : text_(text),
        advances_(*advances),
        single_((format & DT_SINGLELINE) != 0),
        wordBreak_(!single_ && (format & DT_WORDBREAK) != 0),
        expandTabs_((format & DT_EXPANDTABS) != 0),
        width_(width),
        tabStop_(tabStop) {}

  // Every line of the text; at least one, even for an empty text.
  std::vector<Line> Lines() {
    const int length = static_cast<int>(text_.size());
    if (single_) {
      LayParagraph(0, length);
      return std::move(lines_);
    }
    // CR, LF and CR LF end a paragraph.
    int begin = 0;
    for (int i = 0; i <= length; ++i) {
      if (i == length || text_[i] == u'\r' || text_[i] == u'\n') {
        LayParagraph(begin, i);
        if (i < length && text_[i] == u'\r' && i + 1 < length && text_[i + 1] == u'\n') ++i;
        begin = i + 1;
      }
    }
    return std::move(lines_);
  }

 private:
  int AdvanceAt(int i, int x) const {
    if (expandTabs_ && text_[i] == u'\t') return tabStop_ - x % tabStop_;
    return advances_[i];
  }

  // Lays text[begin, end) out in as many lines as word breaking needs.
  void LayParagraph(int begin, int end) {
    int lineStart = begin;
    while (true) {
      const int next = LayLine(lineStart, end);
      if (next < 0 || next >= end) return;
      lineStart = next;
    }
  }

  // Lays out one line from lineStart and adds it. Returns where the next line
  // starts after a word break, or -1 when the paragraph ended on this line.
  int LayLine(int lineStart, int end) {
    int width = 0;
    int lastSpace = -1;
    int widthAtSpace = 0;
    for (int i = lineStart; i < end; ++i) {
      const int adv = AdvanceAt(i, width);
      if (wordBreak_ && width + adv > width_ && i > lineStart) {
        return BreakLine(lineStart, end, i, width, lastSpace, widthAtSpace);
      }
      if (text_[i] == u' ') {
        lastSpace = i;
        widthAtSpace = width;
      }
      if (expandTabs_ && text_[i] == u'\t') advances_[i] = adv;
      width += adv;
    }
    lines_.push_back(Line{lineStart, end, width});
    return -1;
  }

  // Ends the line that unit i no longer fits on: at i when it is a space,
  // else after the last space, else between characters (a surrogate pair
  // kept together). Spaces at the break are not drawn. Returns where the
  // next line starts.
  int BreakLine(int lineStart, int end, int i, int width, int lastSpace, int widthAtSpace) {
    int cut;
    int cutWidth;
    if (text_[i] == u' ') {
      cut = i;
      cutWidth = width;
    } else if (lastSpace > lineStart) {
      cut = lastSpace;
      cutWidth = widthAtSpace;
    } else {
      cut = i;
      cutWidth = width;
      if (IsLow(text_[i]) && cut - 1 > lineStart) {
        --cut;
        cutWidth -= advances_[cut];
      }
    }
    int lineEnd = cut;
    while (lineEnd > lineStart && text_[lineEnd - 1] == u' ') {
      --lineEnd;
      cutWidth -= advances_[lineEnd];
    }
    lines_.push_back(Line{lineStart, lineEnd, cutWidth});
    int next = cut;
    while (next < end && text_[next] == u' ') ++next;
    return next;
  }

  const std::u16string& text_;
  std::vector<int>& advances_;
  const bool single_;
  const bool wordBreak_;
  const bool expandTabs_;
  const int width_;
  const int tabStop_;
  std::vector<Line> lines_;
};

// Where the first line's cell starts: r's top, or for a single line centred
// or at the bottom of r.
int FirstLineTop(const RECT& r, UINT format, int lineHeight) {
  if (!(format & DT_SINGLELINE)) return r.top;
  if (format & DT_VCENTER) return r.top + (RectHeight(r) - lineHeight) / 2;
  if (format & DT_BOTTOM) return r.bottom - lineHeight;
  return r.top;
}

// Draws the lines from y down, each aligned in r and, unless DT_NOCLIP,
// clipped to it. Returns the y below the last line.
int DrawLines(HDC hdc, FontFace* face, const PlainText& plain, const std::vector<int>& advances,
              const std::vector<Line>& lines, const RECT& r, UINT format, int y, int lineHeight,
              int cellHeight) {
  Painter painter(hdc);
  const RECT limit = painter.ToSurface(r);
  const RECT* limitPtr = (format & DT_NOCLIP) ? nullptr : &limit;
  std::vector<int> lineUnderlined;
  for (const Line& line : lines) {
    int x = r.left;
    if (format & DT_CENTER) {
      x = r.left + (RectWidth(r) - line.width) / 2;
    } else if (format & DT_RIGHT) {
      x = r.right - line.width;
    }
    const int sx = x + painter.Origin().x;
    const int sy = y + painter.Origin().y;
    if (hdc->State().bkMode == OPAQUE) {
      FillBackground(hdc, painter, RECT{sx, sy, sx + line.width, sy + cellHeight}, limitPtr);
    }
    lineUnderlined.clear();
    for (int u : plain.underlined) {
      if (u >= line.start && u < line.end) lineUnderlined.push_back(u - line.start);
    }
    Run run;
    run.s = plain.text.data() + line.start;
    run.count = line.end - line.start;
    run.advances = advances.data() + line.start;
    run.underlined = lineUnderlined.empty() ? nullptr : &lineUnderlined;
    RenderRun(hdc, painter, face, sx, sy, run, limitPtr);
    y += lineHeight;
  }
  return y;
}

}  // namespace

int DrawText(HDC hdc, const char16_t* s, int count, RECT* r, UINT format) {
  FontFace* face = FaceOf(hdc);
  if (!face || !r) return 0;
  if (!s) count = 0;
  if (count < 0) {
    count = 0;
    while (s[count] != u'\0') ++count;
  }

  const PlainText plain = StripPrefixes(s, count, !(format & DT_NOPREFIX));
  std::vector<int> advances;
  Advances(face, plain.text.data(), static_cast<int>(plain.text.size()), &advances);
  const int tabStop = std::max(1, kTabChars * face->AverageWidth());
  const std::vector<Line> lines =
      LineLayout(plain.text, &advances, format, RectWidth(*r), tabStop).Lines();

  TEXTMETRIC tm;
  GetTextMetrics(hdc, &tm);
  const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    r->right = r->left + widest;
    r->bottom = r->top + total;
    return total;
  }

  const int top = FirstLineTop(*r, format, lineHeight);
  const int bottom = DrawLines(hdc, face, plain, advances, lines, *r, format, top, lineHeight,
                               tm.tmHeight);
  const bool vertical = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM));
  return vertical ? bottom - r->top : total;
}
