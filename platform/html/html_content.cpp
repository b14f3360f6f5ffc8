/*
 * Turns HTML source into the flat PageContent model and answers questions about it.
 * BuildPageContent cuts and cleans the source, passes it through LimitNesting, has Gumbo parse it
 * and lets a Builder walk the tree. The Builder keeps a stack of frames carrying inherited style
 * and sends its text through EmitUnit, which keeps text, runs and gaps in step; spaces and gaps
 * wait in pending fields until a character follows. StyleAt, CopiedText and WordAt only read the
 * finished content.
 */
#include "platform/html/html_content.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

template <size_t N>
bool InList(const std::string& name, const char* const (&list)[N]) {
  for (const char* entry : list) {
    if (name == entry) return true;
  }
  return false;
}

// Elements that never hold content.
const char* const kVoidElements[] = {"area",  "base",   "basefont", "bgsound", "br",    "col",
                                     "embed", "frame",  "hr",       "image",   "img",   "input",
                                     "keygen", "link",  "meta",     "param",   "source", "track",
                                     "wbr"};
// Elements the next sibling of their kind (or their parent's end) closes, and
// the ones the parser makes whatever the source says.
const char* const kSelfEndingElements[] = {
    "p",     "li",    "dt",    "dd",    "option", "optgroup", "tr", "td", "th", "tbody",
    "thead", "tfoot", "colgroup", "caption", "rb", "rt",      "rp", "rtc", "html", "head",
    "body"};
// Elements whose content is text up to their end tag.
const char* const kRawTextElements[] = {"script",  "style",    "textarea", "title", "xmp",
                                        "iframe",  "noembed",  "noframes"};

// The position of "</name" (any case) at or after from, or npos.
size_t FindEndTag(std::string_view html, size_t from, const std::string& name) {
  for (size_t i = html.find("</", from); i != std::string_view::npos; i = html.find("</", i + 1)) {
    if (i + 2 + name.size() > html.size()) return std::string_view::npos;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) same = AsciiLower(html[i + 2 + k]) == name[k];
    if (same) return i;
  }
  return std::string_view::npos;
}

}  // namespace

// The model is kept conservative: an end tag closes an element here only
// when it is the innermost one open, so the depth counted is never below the
// parser's own (misnested end tags leave their elements counted). Inside
// foreign content (svg, math) every start tag counts.
std::string LimitNesting(std::string_view html, int maxDepth) {
  // One pass copies the source to out piece by piece, and each turn consumes at least one
  // character, so the loop ends. The size of open is the depth compared with maxDepth.
  std::string out;
  out.reserve(html.size());
  std::vector<std::string> open;
  // Left-out start tags still waiting for their end tag, by name. With maxDepth 1, a b holding an
  // i keeps the b, counts the i here and swallows its end tag, so only the b pair is left around
  // the text.
  std::unordered_map<std::string, int> dropped;
  int foreign = 0;  // svg and math elements open
  const size_t n = html.size();
  size_t i = 0;
  while (i < n) {
    if (html[i] != '<') {
      const size_t next = std::min(html.find('<', i), n);
      out.append(html.substr(i, next - i));
      i = next;
      continue;
    }
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      const size_t stop = end == std::string_view::npos ? n : end + 3;
      out.append(html.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (i + 1 < n && (html[i + 1] == '!' || html[i + 1] == '?')) {
      const size_t end = html.find('>', i + 2);
      const size_t stop = end == std::string_view::npos ? n : end + 1;
      out.append(html.substr(i, stop - i));
      i = stop;
      continue;
    }
    const bool isEnd = i + 1 < n && html[i + 1] == '/';
    size_t j = i + (isEnd ? 2 : 1);
    // A less-than sign with no letter after it is text. Only that one character is consumed; the
    // rest goes through the loop again.
    if (j >= n || !IsAsciiAlpha(html[j])) {
      out.push_back('<');
      ++i;
      continue;
    }
    std::string name;
    while (j < n && !IsHtmlSpace(html[j]) && html[j] != '/' && html[j] != '>') {
      name.push_back(AsciiLower(html[j]));
      ++j;
    }
    // The tag ends at the first '>' outside a quoted attribute value.
    size_t k = j;
    char quote = 0;
    char last = 0;  // the last character outside spaces, for "=\""
    for (; k < n; ++k) {
      const char c = html[k];
      // Inside a quoted value a greater-than sign does not end the tag. A quote opens a value only
      // after an equals sign (spaces aside), so a stray quote elsewhere cannot swallow the text
      // that follows.
      if (quote) {
        if (c == quote) quote = 0;
        continue;
      }
      if (c == '>') break;
      if ((c == '"' || c == '\'') && last == '=') {
        quote = c;
      }
      if (!IsHtmlSpace(c)) last = c;
    }
    const size_t tagEnd = k < n ? k + 1 : n;
    const bool selfClosed = k < n && k > j && html[k - 1] == '/';
    const std::string_view tag = html.substr(i, tagEnd - i);
    i = tagEnd;
    if (isEnd) {
      // Checked before open: the left-out element was deeper than those listed there, so the next
      // end tag of its name is taken as its own. Written out, it could close an outer element of
      // the same name.
      auto d = dropped.find(name);
      if (d != dropped.end() && d->second > 0) {
        --d->second;
        continue;
      }
      if (!open.empty() && open.back() == name) {
        if (name == "svg" || name == "math") --foreign;
        open.pop_back();
      }
      out.append(tag);
      continue;
    }
    // Inside svg and math the HTML lists do not apply; only a trailing slash keeps a start tag
    // from counting there.
    const bool counted =
        !selfClosed && (foreign > 0 || (!InList(name, kVoidElements) &&
                                        !InList(name, kSelfEndingElements)));
    if (counted && static_cast<int>(open.size()) >= maxDepth) {
      ++dropped[name];
      continue;
    }
    out.append(tag);
    if (!counted) continue;
    open.push_back(name);
    if (name == "svg" || name == "math") ++foreign;
    if (foreign == 0 && name == "plaintext") {
      out.append(html.substr(i));
      break;
    }
    // A less-than sign in a script or title starts no element, so the content is copied
    // unexamined. The copy stops in front of the end tag, which the next turn reads as usual to
    // take the element off open.
    if (foreign == 0 && InList(name, kRawTextElements)) {
      const size_t end = FindEndTag(html, i, name);
      const size_t stop = end == std::string_view::npos ? n : end;
      out.append(html.substr(i, stop - i));
      i = stop;
    }
  }
  return out;
}

void PageContent::Clear() {
  text.clear();
  runs.clear();
  styles.clear();
  images.clear();
  gaps.clear();
}

uint16_t PageContent::StyleAt(uint32_t offset) const {
  // upper_bound finds the first run starting after offset, so the one before it covers offset.
  // With runs at 0 and 5, offset 4 gives the first and 5 the second.
  if (runs.empty()) return 0;
  auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                             [](uint32_t o, const StyleRun& r) { return o < r.start; });
  if (it == runs.begin()) return runs.front().style;
  return std::prev(it)->style;
}

namespace {

constexpr int16_t kFontSizePercent[8] = {100, 63, 86, 100, 113, 150, 200, 300};
constexpr int16_t kHeadingPercent[6] = {200, 150, 117, 100, 83, 67};
constexpr int16_t kMinScale = 40;
constexpr int16_t kMaxScale = 400;
constexpr int16_t kMaxRaise = 400;
constexpr int16_t kHeadingGap = 35;
constexpr int16_t kParagraphGap = 60;
constexpr COLORREF kLinkColor = RGB(0, 0, 238);

struct NamedColor {
  const char* name;
  COLORREF color;
};
const NamedColor kColors[] = {
    {"black", RGB(0, 0, 0)},         {"white", RGB(255, 255, 255)},
    {"red", RGB(255, 0, 0)},         {"green", RGB(0, 128, 0)},
    {"blue", RGB(0, 0, 255)},        {"navy", RGB(0, 0, 128)},
    {"maroon", RGB(128, 0, 0)},      {"gray", RGB(128, 128, 128)},
    {"grey", RGB(128, 128, 128)},    {"silver", RGB(192, 192, 192)},
    {"purple", RGB(128, 0, 128)},    {"teal", RGB(0, 128, 128)},
    {"olive", RGB(128, 128, 0)},     {"lime", RGB(0, 255, 0)},
    {"aqua", RGB(0, 255, 255)},      {"fuchsia", RGB(255, 0, 255)},
    {"yellow", RGB(255, 255, 0)},    {"orange", RGB(255, 165, 0)},
    {"brown", RGB(165, 42, 42)},     {"darkgreen", RGB(0, 100, 0)},
    {"darkblue", RGB(0, 0, 139)},    {"darkred", RGB(139, 0, 0)},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A colour value: "#rrggbb", "rrggbb", "#rgb" or a name. False when unknown.
bool ParseColor(const char* value, COLORREF* out) {
  std::string v;
  for (const char* p = value; *p && v.size() < 32; ++p) {
    if (!IsHtmlSpace(*p)) v.push_back(AsciiLower(*p));
  }
  for (const NamedColor& c : kColors) {
    if (v == c.name) {
      *out = c.color;
      return true;
    }
  }
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  int digits[6];
  if (v.size() != 6 && v.size() != 3) return false;
  for (size_t k = 0; k < v.size(); ++k) {
    digits[k] = HexDigit(v[k]);
    if (digits[k] < 0) return false;
  }
  // Times 17 doubles a hex digit: "#fa0" gives 15 * 17 = 255, 10 * 17 = 170 and 0, the same as
  // "#ffaa00".
  if (v.size() == 3) {
    *out = RGB(static_cast<uint8_t>(digits[0] * 17), static_cast<uint8_t>(digits[1] * 17),
               static_cast<uint8_t>(digits[2] * 17));
  } else {
    *out = RGB(static_cast<uint8_t>(digits[0] * 16 + digits[1]),
               static_cast<uint8_t>(digits[2] * 16 + digits[3]),
               static_cast<uint8_t>(digits[4] * 16 + digits[5]));
  }
  return true;
}

// A font size: "1" ... "7", or "+n" / "-n" from 3. False when not a number.
bool ParseFontSize(const char* value, int* out) {
  const char* p = value;
  while (IsHtmlSpace(*p)) ++p;
  int sign = 0;
  // A sign makes the number relative to 3: "+1" gives 4, while "-4" gives -1, which the clamp
  // raises to 1. Unsigned "9" becomes 7.
  if (*p == '+' || *p == '-') sign = *p++ == '+' ? 1 : -1;
  if (*p < '0' || *p > '9') return false;
  int n = 0;
  while (*p >= '0' && *p <= '9' && n < 100) n = n * 10 + (*p++ - '0');
  *out = std::clamp(sign == 0 ? n : 3 + sign * n, 1, 7);
  return true;
}

// A length attribute in pixels: leading digits, 0 when none.
int ParseLength(const GumboElement& e, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&e.attributes, name);
  if (!a) return 0;
  const char* p = a->value;
  while (IsHtmlSpace(*p)) ++p;
  // Reading stops at the first non-digit, so "50%" is 50 and "-5" is 0. The bound keeps n to five
  // digits, far from overflow.
  int n = 0;
  while (*p >= '0' && *p <= '9' && n < 10000) n = n * 10 + (*p++ - '0');
  return n;
}

// Clamped before the cast, because sizes multiplied over many nested levels could outgrow int16_t.
int16_t Scaled(int value, int percent) {
  return static_cast<int16_t>(std::clamp(value * percent / 100, -32000, 32000));
}

// Fills a PageContent that the caller owns and has cleared. The body style is pushed first because
// Walk starts the root frame with style index 0. The pending fields carry over from element to
// element, so a space ending one element still separates it from the text of the next.
class Builder {
 public:
  explicit Builder(PageContent* out) : out_(out) { out_->styles.push_back(TextStyle{}); }

  void Walk(const GumboNode* root);

 private:
  enum Exit : uint8_t { kExitNone, kExitBlock };

  // One open element: next is the index of the child to visit next, style and pre are what the
  // children inherit, and exit with gapAfter say what Walk does once they are done.
  struct Frame {
    const GumboNode* node;
    size_t next;
    uint16_t style;
    bool pre;
    Exit exit;
    int16_t gapAfter;
    int listNumber;  // the next item's number in an ol, 0 in a ul, -1 outside lists
  };

  uint16_t Intern(const TextStyle& style, uint16_t fallback);
  void Enter(const GumboNode* node, const Frame& parent);
  void Text(const char* utf8, uint16_t style, bool pre);

  void EmitUnit(char16_t c, uint16_t style);
  void Visible(char32_t cp, uint16_t style);
  // The space is only noted here; Visible writes it once a character follows. That collapses runs
  // and drops spaces at both ends of a line. The first space of a run sets the style.
  void Space(uint16_t style) {
    if (!atLineStart_ && !pendingSpace_) {
      pendingSpace_ = true;
      spaceStyle_ = style;
    }
  }
  // Unlike BlockEdge, this breaks even at a line start, so two in a row leave an empty line.
  void LineBreak(uint16_t style) {
    pendingSpace_ = false;
    EmitUnit(kLineBreak, style);
    atLineStart_ = true;
  }
  // Breaks the line only if something stands on it, so nested blocks make no empty lines.
  // Adjoining gaps merge into the larger: a heading's 35 and a paragraph's 60 give 60, not 95.
  void BlockEdge(uint16_t style, int16_t gap) {
    pendingSpace_ = false;
    if (!atLineStart_) {
      EmitUnit(kLineBreak, style);
      atLineStart_ = true;
    }
    pendingGap_ = std::max(pendingGap_, gap);
  }

  PageContent* out_;
  std::vector<Frame> stack_;
  bool atLineStart_ = true;
  bool pendingSpace_ = false;
  uint16_t spaceStyle_ = 0;
  int16_t pendingGap_ = 0;
};

// Equal styles share one index, which lets EmitUnit continue a run across elements that look
// alike. Trying the parent's index first spares the scan for tags that change nothing.
uint16_t Builder::Intern(const TextStyle& style, uint16_t fallback) {
  std::vector<TextStyle>& styles = out_->styles;
  if (styles[fallback] == style) return fallback;
  for (size_t k = 0; k < styles.size(); ++k) {
    if (styles[k] == style) return static_cast<uint16_t>(k);
  }
  if (styles.size() >= kMaxStyles) return fallback;
  styles.push_back(style);
  return static_cast<uint16_t>(styles.size() - 1);
}

// The only place that appends to the text, so runs and gaps stay aligned with it. A waiting gap is
// tied to the offset of the line's first unit; before any text it is discarded, so a page does not
// start with extra space.
void Builder::EmitUnit(char16_t c, uint16_t style) {
  std::u16string& text = out_->text;
  const auto offset = static_cast<uint32_t>(text.size());
  if (atLineStart_ && pendingGap_ > 0) {
    if (!text.empty()) out_->gaps.push_back(LineGap{offset, pendingGap_});
    pendingGap_ = 0;
  }
  std::vector<StyleRun>& runs = out_->runs;
  if (runs.empty() || runs.back().style != style) {
    if (!runs.empty() && runs.back().start == offset) {
      runs.back().style = style;
      if (runs.size() > 1 && runs[runs.size() - 2].style == style) runs.pop_back();
    } else {
      runs.push_back(StyleRun{offset, style});
    }
  }
  text.push_back(c);
}

void Builder::Visible(char32_t cp, uint16_t style) {
  if (pendingSpace_) {
    pendingSpace_ = false;
    EmitUnit(u' ', spaceStyle_);
  }
  if (cp >= 0x10000) {
    // Splits the character into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00. Such a character takes two offsets.
    cp -= 0x10000;
    EmitUnit(static_cast<char16_t>(0xD800 + (cp >> 10)), style);
    EmitUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), style);
  } else {
    EmitUnit(static_cast<char16_t>(cp), style);
  }
  // Cleared only after EmitUnit, which must still see the line start to place a waiting gap.
  atLineStart_ = false;
}

void Builder::Text(const char* utf8, uint16_t style, bool pre) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8);
  while (*p) {
    // Decode one character; anything malformed is U+FFFD for one byte.
    char32_t cp = *p;
    int length = 1;
    if (cp >= 0x80) {
      int extra = 0;
      if ((cp & 0xE0) == 0xC0) {
        extra = 1;
        cp &= 0x1F;
      } else if ((cp & 0xF0) == 0xE0) {
        extra = 2;
        cp &= 0x0F;
      } else if ((cp & 0xF8) == 0xF0) {
        extra = 3;
        cp &= 0x07;
      } else {
        extra = -1;
      }
      bool ok = extra > 0;
      for (int k = 1; ok && k <= extra; ++k) {
        // The terminating zero is no continuation byte either, so a sequence cut short fails here
        // and p stays within the string.
        if ((p[k] & 0xC0) != 0x80) {
          ok = false;
        } else {
          cp = (cp << 6) | (p[k] & 0x3F);
        }
      }
      if (ok) {
        length = 1 + extra;
        // The least value that needs each length, which catches overlong forms: C0 80 decodes to
        // 0, below 0x80, and both bytes become one U+FFFD. Surrogates and values past U+10FFFF are
        // replaced the same way.
        static constexpr char32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
      } else {
        cp = 0xFFFD;
      }
    }
    p += length;
    if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f') {
      // In pre, only a line feed breaks the line, so CR LF gives one break; a tab becomes a single
      // space.
      if (!pre) {
        Space(style);
      } else if (cp == '\n') {
        LineBreak(style);
      } else if (cp != '\r') {
        Visible(u' ', style);
      }
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) continue;
    if (cp == kObjectChar) cp = 0xFFFD;  // the mark of a picture stands for pictures only
    Visible(cp, style);
  }
}

// Opens one element: derives its style, writes any line edge, marker or picture, and pushes a
// frame so that Walk visits the children. Returning without a push skips the whole subtree. parent
// refers into stack_, so it must not be read after the push_back.
void Builder::Enter(const GumboNode* node, const Frame& parent) {
  const GumboElement& e = node->v.element;
  Frame frame{node, 0, parent.style, parent.pre, kExitNone, 0, parent.listNumber};
  TextStyle style = out_->styles[parent.style];
  const int parentScale = style.scale;
  switch (e.tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
      return;  // not shown
    case GUMBO_TAG_B:
    case GUMBO_TAG_STRONG:
      style.bold = true;
      break;
    case GUMBO_TAG_I:
    case GUMBO_TAG_EM:
    case GUMBO_TAG_CITE:
    case GUMBO_TAG_DFN:
    case GUMBO_TAG_VAR:
      style.italic = true;
      break;
    case GUMBO_TAG_U:
    case GUMBO_TAG_INS:
      style.underline = true;
      break;
    case GUMBO_TAG_S:
    case GUMBO_TAG_STRIKE:
    case GUMBO_TAG_DEL:
      style.strike = true;
      break;
    case GUMBO_TAG_A:
      if (gumbo_get_attribute(&e.attributes, "href")) {
        style.underline = true;
        style.color = kLinkColor;
      }
      break;
    case GUMBO_TAG_BIG:
      style.scale = Scaled(parentScale, 120);
      break;
    case GUMBO_TAG_SMALL:
      style.scale = Scaled(parentScale, 83);
      break;
    case GUMBO_TAG_SUP:
    case GUMBO_TAG_SUB: {
      // Shift and size both follow the parent's scale. A sup in body text is raised 35 at scale
      // 75; a sup inside it adds 75 * 35 / 100 = 26, for a raise of 61 at scale 56.
      const int shift = e.tag == GUMBO_TAG_SUP ? Scaled(parentScale, 35) : -Scaled(parentScale, 20);
      style.raise = static_cast<int16_t>(std::clamp(style.raise + shift, -kMaxRaise + 0, kMaxRaise + 0));
      style.scale = Scaled(parentScale, 75);
      break;
    }
    case GUMBO_TAG_FONT: {
      int size = 0;
      if (const GumboAttribute* a = gumbo_get_attribute(&e.attributes, "size")) {
        if (ParseFontSize(a->value, &size)) style.scale = kFontSizePercent[size];
      }
      COLORREF color;
      if (const GumboAttribute* a = gumbo_get_attribute(&e.attributes, "color")) {
        if (ParseColor(a->value, &color)) style.color = color;
      }
      break;
    }
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
      style.bold = true;
      style.scale = kHeadingPercent[e.tag - GUMBO_TAG_H1];
      BlockEdge(parent.style, kHeadingGap);
      frame.exit = kExitBlock;
      frame.gapAfter = kHeadingGap;
      break;
    case GUMBO_TAG_P:
    case GUMBO_TAG_HR:
      BlockEdge(parent.style, kParagraphGap);
      frame.exit = kExitBlock;
      frame.gapAfter = kParagraphGap;
      break;
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
      frame.pre = true;
      BlockEdge(parent.style, 0);
      frame.exit = kExitBlock;
      break;
    case GUMBO_TAG_UL:
    case GUMBO_TAG_OL:
      frame.listNumber = e.tag == GUMBO_TAG_OL ? 1 : 0;
      BlockEdge(parent.style, 0);
      frame.exit = kExitBlock;
      break;
    case GUMBO_TAG_LI: {
      BlockEdge(parent.style, 0);
      frame.exit = kExitBlock;
      // The count lives in the enclosing frame, which is on top until this item is pushed, so the
      // next sibling finds it raised. An ol starts at 1; 0 in a ul and -1 outside lists give a
      // bullet.
      Frame& list = stack_.back();
      if (list.listNumber > 0) {
        const std::string number = std::to_string(list.listNumber) + ". ";
        if (list.listNumber < 1000000) ++list.listNumber;
        for (char c : number) Visible(static_cast<char32_t>(c), parent.style);
      } else {
        Visible(0x2022, parent.style);
        Visible(u' ', parent.style);
      }
      break;
    }
    case GUMBO_TAG_TH:
      style.bold = true;
      [[fallthrough]];
    case GUMBO_TAG_TD:
      Space(parent.style);
      break;
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_MENU:
      if (e.tag == GUMBO_TAG_ADDRESS) style.italic = true;
      BlockEdge(parent.style, 0);
      frame.exit = kExitBlock;
      break;
    case GUMBO_TAG_BR:
      LineBreak(parent.style);
      return;
    case GUMBO_TAG_IMG: {
      if (out_->images.size() >= kMaxImages) return;
      ImageRef image;
      if (const GumboAttribute* a = gumbo_get_attribute(&e.attributes, "src")) image.src = a->value;
      image.width = ParseLength(e, "width");
      image.height = ParseLength(e, "height");
      Visible(kObjectChar, parent.style);
      // Taken after Visible, which may write a waiting space first; the picture's mark is the last
      // unit.
      image.offset = static_cast<uint32_t>(out_->text.size() - 1);
      out_->images.push_back(std::move(image));
      return;
    }
    default:
      break;
  }
  if (node->type == GUMBO_NODE_TEMPLATE) return;
  frame.style = Intern(style, parent.style);
  stack_.push_back(frame);
}

// Walks the tree depth-first with its own stack instead of recursion. Each turn visits the next
// child of the top frame or, with none left, closes that frame. Enter may reallocate the stack, so
// top must not be used after it.
void Builder::Walk(const GumboNode* root) {
  stack_.push_back(Frame{root, 0, 0, false, kExitNone, 0, -1});
  while (!stack_.empty()) {
    Frame& top = stack_.back();
    const GumboVector* children = nullptr;
    if (top.node->type == GUMBO_NODE_DOCUMENT) {
      children = &top.node->v.document.children;
    } else if (top.node->type == GUMBO_NODE_ELEMENT) {
      children = &top.node->v.element.children;
    }
    if (!children || top.next >= children->length) {
      const Frame done = top;
      stack_.pop_back();
      if (done.exit == kExitBlock) BlockEdge(done.style, done.gapAfter);
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children->data[top.next++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
        Text(child->v.text.text, top.style, top.pre);
        break;
      case GUMBO_NODE_ELEMENT:
        Enter(child, top);
        break;
      default:
        break;  // comments, templates
    }
  }
}

// The parser's memory is checked by the nesting limit and the source size;
// it records no errors.
GumboOutput* Parse(const std::string& source, GumboOptions* options) {
  *options = kGumboDefaultOptions;
  options->max_errors = 0;
  return gumbo_parse_with_options(options, source.data(), source.size());
}

}  // namespace

// The order matters: the size cut bounds all later work, and nesting must be limited before the
// parse. source has to outlive the parser's output, whose nodes point into it.
void BuildPageContent(std::string_view html, PageContent* out) {
  out->Clear();
  html = html.substr(0, std::min(html.size(), kMaxSourceBytes));
  // Control characters are dropped here: the parser would show each as
  // U+FFFD.
  std::string clean;
  clean.reserve(html.size());
  for (char c : html) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && !IsHtmlSpace(c)) || u == 0x7F) continue;
    clean.push_back(c);
  }
  const std::string source = LimitNesting(clean, kMaxNesting);
  GumboOptions options;
  GumboOutput* output = Parse(source, &options);
  Builder builder(out);
  if (output) {
    builder.Walk(output->document);
    gumbo_destroy_output(&options, output);
  }
  // A page ends without a line break of its own.
  while (!out->text.empty() && out->text.back() == kLineBreak) {
    // Runs and gaps that began in the removed tail go with it. A paragraph "a" followed by a br
    // gives "a", two breaks and a gap at offset 2; the first pass removes the second break and
    // that gap, the next pass the other break.
    out->text.pop_back();
    while (!out->runs.empty() && out->runs.back().start >= out->text.size() &&
           out->runs.size() > 1) {
      out->runs.pop_back();
    }
    while (!out->gaps.empty() && out->gaps.back().offset >= out->text.size()) out->gaps.pop_back();
  }
  if (out->text.empty()) out->runs.clear();
}

std::u16string CopiedText(const PageContent& content, uint32_t start, uint32_t end) {
  const auto size = static_cast<uint32_t>(content.text.size());
  end = std::min(end, size);
  std::u16string out;
  // A start at or past the cut end gives an empty string.
  for (uint32_t k = start; k < end; ++k) {
    const char16_t c = content.text[k];
    if (c == kObjectChar) continue;
    if (c == kLineBreak) {
      out += u"\r\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

namespace {

// Judges single UTF-16 units. Surrogates fall through to true, so WordAt does not stop between the
// halves of a pair.
bool IsWordUnit(char16_t c) {
  if (c < 0x80) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }
  if (c < 0xC0) return c == 0xAA || c == 0xB2 || c == 0xB3 || c == 0xB5 || c == 0xB9 || c == 0xBA;
  if (c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;  // punctuation, symbols, arrows, shapes
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xFE30 && c <= 0xFE6F) return false;
  if (c >= 0xFF00 && c <= 0xFF0F) return false;
  if (c >= 0xFFF0) return false;
  return true;
}

bool IsJoiner(char16_t c) {
  return c == '\'' || c == '-' || c == '.' || c == 0x2019 || c == 0x2010 || c == 0x2011;
}

}  // namespace

void WordAt(const PageContent& content, uint32_t offset, uint32_t* start, uint32_t* end) {
  const std::u16string& t = content.text;
  const auto n = static_cast<uint32_t>(t.size());
  *start = *end = std::min(offset, n);
  uint32_t p;
  // A caret right behind a word still finds it: in "cat", offset 3 falls back to the character at
  // 2.
  if (offset < n && IsWordUnit(t[offset])) {
    p = offset;
  } else if (offset > 0 && offset <= n && IsWordUnit(t[offset - 1])) {
    p = offset - 1;
  } else {
    return;
  }
  uint32_t s = p;
  // A joiner is crossed only when a word unit lies beyond it, so "don't" is one word while a
  // double hyphen separates two.
  while (s > 0 && (IsWordUnit(t[s - 1]) || (s >= 2 && IsJoiner(t[s - 1]) && IsWordUnit(t[s - 2])))) {
    --s;
  }
  uint32_t e = p + 1;
  while (e < n && (IsWordUnit(t[e]) || (e + 1 < n && IsJoiner(t[e]) && IsWordUnit(t[e + 1])))) {
    ++e;
  }
  // Takes in a final full stop if an earlier one lies inside the word. For "U.S." e stops at 3,
  // the first full stop is at 1, and e becomes 4; for "end." the first is at 3 itself, so it stays
  // out.
  if (e < n && t[e] == '.' && t.find(u'.', s) < e) ++e;
  *start = s;
  *end = e;
}
