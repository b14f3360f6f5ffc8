/*
 * Turns a page's text, styles and pictures into lines of positioned fragments, maps between points
 * and text offsets, and draws the result. Build drives the work: it resolves a font and metrics
 * for each style, has Measure give each UTF-16 unit an advance, then has BreakLines choose the
 * line ends and call FinishLine for each line. The order matters, as each step reads arrays the
 * one before it filled. The lookups and Paint only read those arrays, along with the content and
 * pictures Build was given.
 */
#include "platform/html/html_layout.h"

#include <linebreak.h>

#include <algorithm>
#include <memory>

#include "platform/gfx/draw.h"
#include "platform/gfx/font.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/text.h"

namespace {

// Width of the mark that shows a selected line break at a line's end.
constexpr int kBreakMarkWidth = 4;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// init_linebreak has to run before set_linebreaks_utf16. The static local runs it once, even when
// several threads get here together.
void InitLineBreaking() {
  static const bool done = [] {
    init_linebreak();
    return true;
  }();
  (void)done;
}

}  // namespace

// Searches by height and the four flags, the only parts of a style that reach CreateFont, so
// styles that differ in colour alone share a font. The cache keeps ownership of the handle it
// returns.
HFONT FontCache::Get(int height, const TextStyle& style) {
  for (const Entry& e : entries_) {
    if (e.height == height && e.bold == style.bold && e.italic == style.italic &&
        e.underline == style.underline && e.strike == style.strike) {
      return e.font.Get();
    }
  }
  HFONT font = CreateFont(height, 0, 0, 0, style.bold ? FW_BOLD : FW_NORMAL, style.italic,
                          style.underline, style.strike, DEFAULT_CHARSET, 0, 0, 0,
                          VARIABLE_PITCH | FF_SWISS, u"Tahoma");
  // A failure is not stored, so the next call for the same font tries again.
  if (font) {
    entries_.push_back(
        Entry{height, style.bold, style.italic, style.underline, style.strike, FontHandle(font)});
  }
  return font;
}

void PageLayout::Clear() {
  content_ = nullptr;
  pictures_ = nullptr;
  width_ = height_ = 0;
  resolved_.clear();
  advance_.clear();
  styleOf_.clear();
  pictureOf_.clear();
  lines_.clear();
  fragments_.clear();
}

void PageLayout::Build(const PageContent* content, const std::vector<PagePicture>* pictures,
                       FontCache* fonts, int zoom, int width) {
  Clear();
  content_ = content;
  pictures_ = pictures;
  zoom_ = std::clamp(zoom, 0, kZoomLevels - 1);
  width_ = std::max(0, width);
  const int base = kZoomTextHeight[zoom_];
  resolved_.resize(content->styles.size());
  for (size_t s = 0; s < content->styles.size(); ++s) {
    const TextStyle& style = content->styles[s];
    Resolved& r = resolved_[s];
    // Rounds to the nearest pixel before clamping: at zoom 1 the base is 14, so a scale of 150
    // gives (2100 + 50) / 100 = 21.
    const int height = std::clamp((base * style.scale + 50) / 100, kMinTextHeight, kMaxTextHeight);
    r.font = fonts->Get(height, style);
    r.face = r.font ? r.font->Face() : nullptr;
    if (r.face) {
      r.ascent = r.face->Ascent();
      r.descent = r.face->Descent();
      r.leading = r.face->ExternalLeading();
    } else {
      // Without a face the height is split about four to one, so lines still have a height: 14
      // gives an ascent of 11 and a descent of 3.
      r.ascent = height * 4 / 5;
      r.descent = height - r.ascent;
    }
    r.raise = base * style.raise / 100;
  }
  // Lookups fall back to entry 0 when a style index is out of range, so there has to be one even
  // for content without styles.
  if (resolved_.empty()) resolved_.push_back(Resolved{});
  lineStep_ = std::max(1, resolved_[0].ascent + resolved_[0].descent + resolved_[0].leading);
  if (content->text.empty()) return;
  Measure();
  BreakLines();
}

void PageLayout::Measure() {
  const std::u16string& text = content_->text;
  const size_t n = text.size();
  advance_.assign(n, 0);
  styleOf_.assign(n, 0);
  const std::vector<StyleRun>& runs = content_->runs;
  for (size_t r = 0; r < runs.size(); ++r) {
    const size_t end = r + 1 < runs.size() ? runs[r + 1].start : n;
    for (size_t k = runs[r].start; k < end && k < n; ++k) styleOf_[k] = runs[r].style;
  }
  size_t image = 0;
  for (size_t k = 0; k < n; ++k) {
    const char16_t c = text[k];
    const Resolved& r = resolved_[styleOf_[k] < resolved_.size() ? styleOf_[k] : 0];
    if (c == kLineBreak) continue;
    if (c == kObjectChar) {
      // The nth kObjectChar belongs to the nth image. An entry is pushed even when there is no
      // picture for it, as -1 with zero width, to keep pictureOf_ in step with the images.
      int32_t index = -1;
      if (image < content_->images.size() && pictures_ && image < pictures_->size()) {
        index = static_cast<int32_t>(image);
        advance_[k] = (*pictures_)[image].width;
      }
      ++image;
      pictureOf_.push_back(index);
      continue;
    }
    if (!r.face) continue;
    if (IsHigh(c) && k + 1 < n && IsLow(text[k + 1])) {
      // The high unit carries the whole advance and the low one keeps 0, so sums over units stay
      // right. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t cp = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[k + 1] - 0xDC00);
      advance_[k] = r.face->Advance(cp);
      ++k;
      continue;
    }
    advance_[k] = r.face->Advance((IsHigh(c) || IsLow(c)) ? char32_t{0xFFFD} : char32_t{c});
  }
}

// Fills lines greedily, one unbreakable segment at a time. [lineStart, pos) is the text already
// placed on the open line and x its width, counted from the left margin.
void PageLayout::BreakLines() {
  InitLineBreaking();
  const std::u16string& text = content_->text;
  const auto n = static_cast<uint32_t>(text.size());
  // Pictures break as letters do.
  std::vector<utf16_t> units(text.begin(), text.end());
  for (utf16_t& u : units) {
    if (u == kObjectChar) u = 'a';
  }
  std::vector<char> breaks(n);
  set_linebreaks_utf16(units.data(), n, "en", breaks.data());
  const int avail = std::max(1, width_ - kPageMarginLeft - kPageMarginRight);
  int y = kPageMarginTop;
  uint32_t lineStart = 0;
  uint32_t pos = 0;
  int x = 0;
  while (pos < n) {
    // The next unbreakable segment [pos, e).
    uint32_t e = pos;
    int w = 0;
    while (e < n) {
      w += advance_[e];
      ++e;
      if (breaks[e - 1] == LINEBREAK_MUSTBREAK || breaks[e - 1] == LINEBREAK_ALLOWBREAK) break;
    }
    uint32_t body = e;  // the segment without its ending spaces and line break
    int trail = 0;
    while (body > pos && (text[body - 1] == u' ' || text[body - 1] == kLineBreak)) {
      trail += advance_[--body];
    }
    const bool must = breaks[e - 1] == LINEBREAK_MUSTBREAK;
    // Ending spaces do not count and may hang past the margin. With avail 114 and x 80, a segment
    // of 40 that includes a 4 pixel space needs 116 and does not fit. pos stays put, so the
    // segment is gathered again for the new line.
    if (pos != lineStart && x + w - trail > avail) {
      FinishLine(lineStart, pos, &y);
      lineStart = pos;
      x = 0;
      continue;
    }
    if (pos == lineStart && w - trail > avail) {
      // A word wider than the line: as many characters as fit on each line.
      uint32_t k = pos;
      int used = 0;
      while (k < body) {
        const uint32_t step = (IsHigh(text[k]) && k + 1 < body && IsLow(text[k + 1])) ? 2 : 1;
        const int a = advance_[k] + (step == 2 ? advance_[k + 1] : 0);
        // The test on k gives each line at least one character, even one wider than avail, so no
        // empty line is made. With avail 94 and characters of 10, nine fit and the tenth starts
        // the next line.
        if (k > lineStart && used + a > avail) {
          FinishLine(lineStart, k, &y);
          lineStart = k;
          used = 0;
        }
        used += a;
        k += step;
      }
      x = used + trail;
    } else {
      x += w;
    }
    pos = e;
    if (must) {
      FinishLine(lineStart, e, &y);
      lineStart = e;
      x = 0;
    }
  }
  if (lineStart < n) FinishLine(lineStart, n, &y);
  height_ = y + kPageMarginBottom;
}

// Appends the line [start, end) and moves *y to its bottom. The first pass sets x positions and
// gathers heights; the second sets each fragment's top, which needs the final baseline. Calls must
// go down the page in text order, as the lookups search lines_ by start and top.
void PageLayout::FinishLine(uint32_t start, uint32_t end, int* y) {
  const std::u16string& text = content_->text;
  const std::vector<LineGap>& gaps = content_->gaps;
  // A gap counts only when it sits exactly at the line's start, and the search needs gaps sorted
  // by offset. The space goes above the line, outside its height: 50 percent at zoom 1 adds 7.
  auto gap = std::lower_bound(gaps.begin(), gaps.end(), start,
                              [](const LineGap& g, uint32_t o) { return g.offset < o; });
  if (gap != gaps.end() && gap->offset == start) {
    *y += kZoomTextHeight[zoom_] * gap->percent / 100;
  }
  Line line{*y, 0, 0, start, end, static_cast<uint32_t>(fragments_.size()), 0};
  int x = kPageMarginLeft;
  int textAscent = 0, textDescent = 0;  // unshifted, for the middle of the line
  int ascent = 0, descent = 0, leading = 0;
  bool hasText = false;
  // Pictures are placed once the middle is known; remember their fragments.
  std::vector<size_t> pictureFragments;
  uint32_t k = start;
  // The index of the first picture of the line among the content's images.
  size_t image = static_cast<size_t>(
      std::lower_bound(content_->images.begin(), content_->images.end(), start,
                       [](const ImageRef& i, uint32_t o) { return i.offset < o; }) -
      content_->images.begin());
  while (k < end) {
    const char16_t c = text[k];
    if (c == kLineBreak) {
      ++k;
      continue;
    }
    const uint16_t style = styleOf_[k];
    if (c == kObjectChar) {
      const int32_t picture = image < pictureOf_.size() ? pictureOf_[image] : -1;
      ++image;
      fragments_.push_back(Fragment{k, k + 1, x, advance_[k], 0, style, picture});
      pictureFragments.push_back(fragments_.size() - 1);
      x += advance_[k];
      ++k;
      continue;
    }
    uint32_t b = k;
    int w = 0;
    // A fragment has one style, so a single ExtTextOut call can draw it. Line breaks belong to no
    // fragment.
    while (b < end && styleOf_[b] == style && text[b] != kLineBreak && text[b] != kObjectChar) {
      w += advance_[b++];
    }
    const Resolved& r = resolved_[style < resolved_.size() ? style : 0];
    hasText = true;
    textAscent = std::max(textAscent, r.ascent);
    textDescent = std::max(textDescent, r.descent);
    // Raised text reaches higher and less deep: ascent 11, descent 3 and raise 2 need 13 above the
    // baseline and 1 below.
    ascent = std::max(ascent, r.ascent + r.raise);
    descent = std::max(descent, r.descent - r.raise);
    leading = std::max(leading, r.leading);
    fragments_.push_back(Fragment{k, b, x, w, 0, style, -1});
    x += w;
    k = b;
  }
  // A line of only pictures or only a break takes its metrics from the style at its start.
  if (!hasText) {
    const uint16_t style = start < styleOf_.size() ? styleOf_[start] : 0;
    const Resolved& r = resolved_[style < resolved_.size() ? style : 0];
    textAscent = ascent = r.ascent;
    textDescent = descent = r.descent;
    leading = r.leading;
  }
  const int middle = (textAscent - textDescent) / 2;
  for (size_t f : pictureFragments) {
    const int32_t picture = fragments_[f].picture;
    const int h = picture >= 0 ? (*pictures_)[picture].height : 0;
    // Half the picture, rounded up, goes above the middle. Text with ascent 11 and descent 3 has
    // its middle at 4, so a picture 20 high reaches 14 above the baseline and 6 below.
    const int above = middle + (h + 1) / 2;
    ascent = std::max(ascent, above);
    descent = std::max(descent, h - above);
  }
  line.baseline = ascent;
  line.height = std::max(1, ascent + descent + leading);
  line.fragmentEnd = static_cast<uint32_t>(fragments_.size());
  for (uint32_t f = line.fragmentBegin; f < line.fragmentEnd; ++f) {
    Fragment& frag = fragments_[f];
    if (frag.picture >= 0 || text[frag.start] == kObjectChar) {
      const int h = frag.picture >= 0 ? (*pictures_)[frag.picture].height : 0;
      frag.top = line.baseline - (middle + (h + 1) / 2);
    } else {
      const Resolved& r = resolved_[frag.style < resolved_.size() ? frag.style : 0];
      frag.top = line.baseline - r.ascent - r.raise;
    }
  }
  lines_.push_back(line);
  *y += line.height;
}

// Finds the last line starting at or before offset, so an offset where two lines meet belongs to
// the later one.
size_t PageLayout::LineOf(uint32_t offset) const {
  if (lines_.empty()) return 0;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                             [](uint32_t o, const Line& l) { return o < l.start; });
  if (it == lines_.begin()) return 0;
  return static_cast<size_t>(std::prev(it) - lines_.begin());
}

// Adds up advances from the start of the fragment holding offset. An offset past the last
// fragment, or on the ending line break, gives the right edge of the line's content.
int PageLayout::XOf(size_t index, uint32_t offset) const {
  if (index >= lines_.size()) return kPageMarginLeft;
  const Line& line = lines_[index];
  int x = kPageMarginLeft;
  for (uint32_t f = line.fragmentBegin; f < line.fragmentEnd; ++f) {
    const Fragment& frag = fragments_[f];
    if (offset <= frag.start) return frag.x;
    if (offset < frag.end) {
      int cx = frag.x;
      for (uint32_t k = frag.start; k < offset; ++k) cx += advance_[k];
      return cx;
    }
    x = frag.x + frag.width;
  }
  return x;
}

// Picks the line by y, then the fragment by x, then walks its advances. A point in the gap above a
// line counts as the line before it.
uint32_t PageLayout::OffsetAt(int x, int y, bool nearest) const {
  if (lines_.empty()) return 0;
  if (y < lines_.front().top) return 0;
  const Line& last = lines_.back();
  if (y >= last.top + last.height) return static_cast<uint32_t>(content_->text.size());
  auto it = std::upper_bound(lines_.begin(), lines_.end(), y,
                             [](int v, const Line& l) { return v < l.top; });
  const Line& line = *std::prev(it);
  for (uint32_t f = line.fragmentBegin; f < line.fragmentEnd; ++f) {
    const Fragment& frag = fragments_[f];
    if (x < frag.x) return frag.start;
    if (x >= frag.x + frag.width) continue;
    int cx = frag.x;
    for (uint32_t k = frag.start; k < frag.end; ++k) {
      const int a = advance_[k];
      if (a == 0 && IsLow(content_->text[k])) continue;
      // With nearest, a character's right half counts as the next offset: for an advance of 7, the
      // first 3 pixels give k.
      if (x < cx + (nearest ? a / 2 : a)) return k;
      cx += a;
    }
    return frag.end;
  }
  uint32_t end = line.end;
  if (end > line.start && content_->text[end - 1] == kLineBreak) --end;
  return end;
}

// The selection is inverted after a line's text and pictures are drawn, so it covers both. Lines
// that cross top or bottom are drawn whole.
void PageLayout::Paint(HDC hdc, int top, int bottom, int scroll, uint32_t selStart,
                       uint32_t selEnd) const {
  DCSaver saver(hdc);
  RECT ground{0, top - scroll, width_, bottom - scroll};
  FillSolidRect(hdc, &ground, kPageGround);
  if (lines_.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  std::unique_ptr<MemoryDC> memory;  // made for the first picture
  BrushHandle frame;                 // made for the first missing one
  const std::u16string& text = content_->text;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), top,
                             [](int v, const Line& l) { return v < l.top + l.height; });
  for (; it != lines_.end() && it->top < bottom; ++it) {
    const Line& line = *it;
    const int lineY = line.top - scroll;
    for (uint32_t f = line.fragmentBegin; f < line.fragmentEnd; ++f) {
      const Fragment& frag = fragments_[f];
      if (text[frag.start] == kObjectChar) {
        const PagePicture* p = frag.picture >= 0 ? &(*pictures_)[frag.picture] : nullptr;
        if (!p) continue;
        if (p->bitmap) {
          if (!memory) memory = std::make_unique<MemoryDC>(hdc);
          HBITMAP old = SelectObject(*memory, p->bitmap);
          if (old) {
            BitBlt(hdc, frag.x, lineY + frag.top, p->width, p->height, *memory, 0, 0, SRCCOPY);
            // The old bitmap goes back in because GDI allows a bitmap in only one memory DC at a
            // time.
            SelectObject(*memory, old);
          }
        } else {
          if (!frame) frame.Reset(CreateSolidBrush(kMissingPictureFrame));
          RECT box{frag.x, lineY + frag.top, frag.x + p->width, lineY + frag.top + p->height};
          FrameRect(hdc, &box, frame);
        }
        continue;
      }
      const Resolved& r = resolved_[frag.style < resolved_.size() ? frag.style : 0];
      if (!r.font) continue;
      SelectObject(hdc, r.font);
      SetTextColor(hdc, content_->styles[frag.style].color);
      ExtTextOut(hdc, frag.x, lineY + frag.top, 0, nullptr, text.data() + frag.start,
                 frag.end - frag.start, nullptr);
    }
    const uint32_t a = std::max(selStart, line.start);
    const uint32_t b = std::min(selEnd, line.end);
    if (a < b) {
      const size_t index = static_cast<size_t>(it - lines_.begin());
      const bool endsWithBreak = text[line.end - 1] == kLineBreak;
      const uint32_t contentEnd = endsWithBreak ? line.end - 1 : line.end;
      int x0 = XOf(index, a);
      int x1 = XOf(index, std::min(b, contentEnd));
      // The break has no width of its own, so a selected blank line shows as a box from x 3 to 7.
      if (endsWithBreak && b == line.end) x1 += kBreakMarkWidth;
      if (a >= contentEnd) x0 = XOf(index, contentEnd);
      RECT box{x0, lineY, x1, lineY + line.height};
      InvertRect(hdc, &box);
    }
  }
}
