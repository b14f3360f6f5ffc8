#include "tools/qvx/markup.h"

#include <cctype>

namespace qvx {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

// True when the first '>' of rest is its byte want - 1.
bool TagHasLength(std::string_view rest, size_t want) {
  return rest.find('>') == want - 1;
}

// Length of a reference at the start of rest ("&#123;" or "&name;"), or 0.
size_t ReferenceLength(std::string_view rest, bool named) {
  size_t p = 1;
  if (p < rest.size() && rest[p] == '#') {
    ++p;
    size_t digits = p;
    while (p < rest.size() && IsDigit(rest[p])) ++p;
    if (p == digits) return 0;
  } else {
    if (!named) return 0;
    size_t name = p;
    while (p < rest.size() && IsAlnum(rest[p])) ++p;
    if (p == name) return 0;
  }
  return p < rest.size() && rest[p] == ';' ? p + 1 : 0;
}

}  // namespace

bool CheckMarkup(std::string_view text, EntryPart part, std::vector<std::string>* problems) {
  const bool headword = part == EntryPart::kHeadword;
  const std::string where = headword ? "headword" : "definition";
  size_t before = problems->size();
  auto report = [&](size_t at, const std::string& what) {
    problems->push_back(where + " byte " + std::to_string(at) + ": " + what);
  };
  bool inside = false;
  std::string openName;
  size_t openAt = 0;
  size_t p = 0;
  while (p < text.size()) {
    const char ch = text[p];
    std::string_view rest = text.substr(p);
    if (ch == '\0') {
      report(p, "NUL byte");
      ++p;
    } else if (ch == '<') {
      const char c1 = rest.size() > 1 ? rest[1] : '\0';
      const char c2 = rest.size() > 2 ? rest[2] : '\0';
      size_t want = 0;
      const char* name = nullptr;
      bool pairTag = false;
      if (c1 == 'f') {
        want = 15, name = "font tag";
      } else if (c1 == '/' && c2 == 'f') {
        want = 7, name = "closing font tag";
      } else if (!headword && c1 == 'b' && c2 == 'r') {
        want = 4, name = "line break <br>";
      } else if (!headword && (c1 == 'b' || c1 == 'i' || c1 == 'u')) {
        want = 3, name = "bold, italic or underline tag";
      } else if (!headword && c1 == '/' && (c2 == 'b' || c2 == 'i' || c2 == 'u')) {
        want = 4, name = "closing bold, italic or underline tag";
      } else {
        pairTag = true;
      }
      if (!pairTag) {
        if (!TagHasLength(rest, want)) {
          report(p, std::string(name) + " must be exactly " + std::to_string(want) + " bytes");
          p += 1;
        } else if (rest.substr(0, want).find('\0') != std::string_view::npos) {
          // The stream ends an entry at its first NUL, so one inside a tag
          // would split the entry; it is reported where it stands.
          p += 1;
        } else {
          p += want;
        }
        continue;
      }
      if (!inside) {
        if (c1 == '/') {
          report(p, "closing tag without an opening tag");
          p += 1;
        } else if (!TagHasLength(rest, 5) || !IsAlnum(rest[1]) || !IsAlnum(rest[2]) ||
                   !IsAlnum(rest[3])) {
          report(p, "tag must be a three-letter name, exactly 5 bytes (\"<abc>\")");
          p += 1;
        } else {
          inside = true;
          openName = std::string(rest.substr(1, 3));
          openAt = p;
          p += 5;
        }
      } else {
        if (c1 != '/') {
          report(p, "tag opened inside <" + openName + ">; three-letter tags do not nest");
          p += 1;
        } else if (!TagHasLength(rest, 6) || rest.substr(2, 3) != openName) {
          report(p, "closing tag must be exactly \"</" + openName + ">\"");
          p += 1;
        } else {
          inside = false;
          p += 6;
        }
      }
    } else if (ch == '&') {
      // A headword's readers copy '&' as it stands, so a lone one is a plain
      // character there; "&#" must still be a whole numeric reference. The
      // definition readers skip from '&' to the next ';', so there every '&'
      // must begin a reference.
      const bool numeric = rest.size() > 1 && rest[1] == '#';
      size_t length = ReferenceLength(rest, !headword);
      if (length == 0 && headword && !numeric) {
        p += 1;
      } else if (length == 0) {
        report(p, headword ? "\"&#\" must begin a numeric reference (\"&#123;\")"
                           : "'&' must begin a reference (\"&#123;\" or \"&name;\")");
        p += 1;
      } else {
        p += length;
      }
    } else {
      ++p;
    }
  }
  if (inside) report(openAt, "tag <" + openName + "> is not closed");
  return problems->size() == before;
}

}  // namespace qvx
