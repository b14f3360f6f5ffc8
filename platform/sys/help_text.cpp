/*
 * Finds the column count for help output and breaks text to fit it. WrapParagraphs splits at line
 * feeds and hands each piece to WrapText, which counts on its caller having written whatever fills
 * the first `used` columns.
 */
#include "platform/sys/help_text.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

size_t HelpWidth() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    // Trailing text is refused, so "80x" falls through to the terminal; an overflowing number
    // comes back as LONG_MIN or LONG_MAX and fails the range.
    if (end != columns && *end == '\0' && n >= 20 && n <= 1000) return static_cast<size_t>(n);
  }
  struct winsize size;
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) {
    return size.ws_col;
  }
  return 80;
}

std::string WrapText(const std::string& text, size_t width, size_t indent, size_t used) {
  std::string out;
  size_t column = used;
  bool lineEmpty = true;
  size_t at = 0;
  while (at < text.size()) {
    const size_t space = text.find(' ', at);
    const std::string word =
        text.substr(at, space == std::string::npos ? std::string::npos : space - at);
    at = space == std::string::npos ? text.size() : space + 1;
    if (word.empty()) continue;
    size_t columns = 0;  // characters, not bytes
    for (unsigned char c : word) columns += (c & 0xC0) != 0x80;
    // With width 9, indent 2 and column 7, a three-letter word would end at 11 and moves down to
    // end at 5; another ends at 9 and stays. An empty line never breaks, so a long word leaves no
    // blank line before it.
    if (!lineEmpty && column + 1 + columns > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += columns;
    lineEmpty = false;
  }
  return out + "\n";
}

std::string WrapParagraphs(const std::string& text, size_t width, size_t indent) {
  std::string out;
  size_t start = 0;
  // The <= lets empty text, or text ending in a line feed, give a last empty paragraph.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += std::string(indent, ' ') + WrapText(text.substr(start, end - start), width, indent, indent);
    start = end + 1;
  }
  return out;
}
