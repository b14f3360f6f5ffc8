#pragma once
// A page's content as the layout sees it: the text the page shows, in UTF-16,
// a style for every run of it, its pictures and the extra space above some
// lines. Built from HTML source by BuildPageContent.
//
// The text holds
//  - the characters the page shows, whitespace collapsed as browsers do: a
//    run of spaces, tabs and line ends is one space, and a line neither
//    starts nor ends with one (inside <pre> every space stays);
//  - kLineBreak where a line must end: a <br>, and the edges of blocks
//    (headings, paragraphs, divisions, list items);
//  - kObjectChar where a picture stands, one for each entry of `images`, in
//    order.
// Offsets into the text (uint32_t) are the positions of the caret and the
// selection: 0 ... text.size().
//
// What the tags do:
//   b strong                bold
//   i em cite dfn var       italic
//   u ins                   underlined (a with href too, and blue)
//   s strike del            struck through
//   big small               one size step larger / smaller
//   sup sub                 three quarters of the size, raised / lowered
//   font                    size (1 ... 7, or +n / -n from 3), color (#rrggbb,
//                           #rgb or a colour name); face is accepted and
//                           ignored (every face is Tahoma)
//   h1 ... h6               bold block, sizes 200 % ... 67 %, space below
//   p                       block with space above and below
//   div center blockquote ul ol dl dt dd table tr caption pre address and
//   the sectioning tags     block
//   li                      block starting with a bullet (numbers in ol)
//   td th                   a space before each cell after the first; th bold
//   br                      line break; hr: block edge with space
//   img                     a picture (src, width, height)
//   head title script style template select iframe object  not shown
// Any other tag shows its content. Character references are decoded by the
// parser; malformed UTF-8 shows as U+FFFD; control characters are dropped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/color.h"

constexpr char16_t kLineBreak = u'\n';
constexpr char16_t kObjectChar = 0xFFFC;

// Source beyond this many bytes is not read (a page of the dictionary is at
// most about 21 KB).
constexpr size_t kMaxSourceBytes = 1024 * 1024;
// Start tags nested deeper than this are left out before parsing: the parser
// takes time growing with the square of the depth.
constexpr int kMaxNesting = 48;
// Distinct styles of one page; text asking for more keeps its parent's style.
constexpr size_t kMaxStyles = 512;
// Pictures of one page; further img tags are left out.
constexpr size_t kMaxImages = 8192;

struct TextStyle {
  int16_t scale = 100;  // size, percent of the body text
  int16_t raise = 0;    // baseline shift upwards, percent of the body text
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  COLORREF color = RGB(0, 0, 0);

  bool operator==(const TextStyle&) const = default;
};

struct StyleRun {
  uint32_t start;  // first offset of the run
  uint16_t style;  // index into PageContent::styles
};

struct ImageRef {
  uint32_t offset = 0;  // of its kObjectChar
  std::string src;      // as written, UTF-8
  int width = 0;        // the width and height attributes, 0 when absent
  int height = 0;
};

struct LineGap {
  uint32_t offset;  // the line starting here
  int16_t percent;  // space above it, percent of the body text height
};

struct PageContent {
  std::u16string text;
  std::vector<StyleRun> runs;     // by start; the first starts at 0
  std::vector<TextStyle> styles;  // styles[0] is the body text
  std::vector<ImageRef> images;   // by offset
  std::vector<LineGap> gaps;      // by offset

  void Clear();
  // The style index of the character at offset (the last run's for the end).
  uint16_t StyleAt(uint32_t offset) const;
};

// Parses html (any bytes; the first kMaxSourceBytes are read) into *out.
// Never fails: the worst input gives an empty page.
void BuildPageContent(std::string_view html, PageContent* out);

// The source with every start tag that would open an element deeper than
// maxDepth left out, with its end tag. Elements that close themselves (br,
// img, ...) or are closed by their next sibling (p, li, td, ...) do not count.
std::string LimitNesting(std::string_view html, int maxDepth);

// The text of [start, end) as it goes to the clipboard: line breaks as CR LF,
// pictures left out. Offsets are cut to the text.
std::u16string CopiedText(const PageContent& content, uint32_t start, uint32_t end);

// The word at offset (the character there, or else the one before it):
// letters, digits and marks, with apostrophes, hyphens and full stops that
// join two of them, and a final full stop when the word holds one already
// ("U.S.", "e.g."). Sets [*start, *end); empty (both offset) when there is
// no word there.
void WordAt(const PageContent& content, uint32_t offset, uint32_t* start, uint32_t* end);
