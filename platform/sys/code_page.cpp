/*
 * Converts UTF-16 to and from Windows-1252, writes it as UTF-8, and folds case. One table for
 * bytes 0x80..0x9F serves both directions: widening indexes it and narrowing searches it, while
 * the other bytes equal their units. The two functions that fill a caller's buffer reserve a byte
 * for the closing NUL and write nothing at all when the capacity is 0.
 */
#include "platform/sys/code_page.h"

#include <cstdint>

namespace {

// Bytes 0x80..0x9F of Windows-1252.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a unit, or -1 when the code page has none.
int NarrowUnit(char16_t unit) {
  // Units 0x80..0x9F must go through the table: 0x81 is found there and keeps its number, but 0x80
  // is absent and gives -1, since byte 0x80 stands for U+20AC.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == unit) return 0x80 + i;
  }
  return -1;
}

}  // namespace

char16_t WidenCodePageByte(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

std::u16string WidenCodePage(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\0') break;
    out += WidenCodePageByte(static_cast<unsigned char>(c));
  }
  return out;
}

size_t NarrowCodePage(std::u16string_view text, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  size_t n = 0;
  for (size_t i = 0; i < text.size() && n + 1 < capacity; ++i) {
    if (text[i] == 0) break;
    char16_t unit = text[i];
    // A surrogate pair is one character and narrows to one '?'.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    // For a pair, unit still holds the high surrogate, which the table lacks, so the result is the
    // single '?'.
    int byte = NarrowUnit(unit);
    out[n++] = static_cast<char>(byte < 0 ? '?' : byte);
  }
  out[n] = '\0';
  return n;
}

size_t Utf16ToUtf8Bounded(std::u16string_view text, char* out, size_t capacity, bool* complete) {
  if (complete) *complete = false;
  if (capacity == 0) return 0;
  size_t n = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    uint32_t c = text[i];
    size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // For U+1F600, the units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      units = 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char bytes[4];
    size_t len;
    if (c < 0x80) {
      bytes[0] = static_cast<char>(c);
      len = 1;
    } else if (c < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (c >> 6));
      bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
      len = 2;
    } else if (c < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (c >> 12));
      bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
      len = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (c >> 18));
      bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
      len = 4;
    }
    // Tests the whole sequence plus the NUL before copying a byte, so a character is written
    // entirely or not at all.
    if (n + len + 1 > capacity) break;
    for (size_t k = 0; k < len; ++k) out[n++] = bytes[k];
    // Steps over the low surrogate only once the pair is written; after a break, i still points at
    // the character that did not fit, which the completeness test relies on.
    i += units - 1;
  }
  out[n] = '\0';
  if (complete) *complete = i >= text.size();
  return n;
}

char16_t FoldCaseUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // The range ends at 0xDE, so 0xDF stays as it is.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  return c;
}

std::u16string FoldCase(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldCaseUnit(c);
  return out;
}
