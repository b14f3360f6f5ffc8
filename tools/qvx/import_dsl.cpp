/*
 * Turns a DSL source into dictionary entries. ImportDsl reads the whole file into memory,
 * DslToUtf8 settles its encoding, and ParseDsl drops comments and cuts the text into cards,
 * unindented headword lines followed by indented body lines. DslHeadwords expands a card's
 * headword lines into forms, and DslBodyToMarkup renders its body once for them all. The forms of
 * a card therefore stand side by side with equal definitions, which ImportDsl relies on to store
 * the text once. Decoding has to come first, since the later steps look for single ASCII bytes.
 */
#include "tools/qvx/import_dsl.h"

#include <cstdlib>
#include <cstring>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/import_gather.h"
#include "tools/qvx/source_info.h"

namespace qvx {
namespace {

// Works on single bytes: those of a longer UTF-8 sequence are never one of these three, so text
// may be passed through byte by byte.
void Escape(std::string* out, char c) {
  if (c == '&') {
    *out += "&amp;";
  } else if (c == '<') {
    *out += "&lt;";
  } else if (c == '>') {
    *out += "&gt;";
  } else {
    *out += c;
  }
}

std::string Utf16ToUtf8(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size() / 2 + b.size() / 8);
  auto unit = [&](size_t at) -> uint32_t {
    const auto hi = static_cast<unsigned char>(b[bigEndian ? at : at + 1]);
    const auto lo = static_cast<unsigned char>(b[bigEndian ? at + 1 : at]);
    return static_cast<uint32_t>(hi) << 8 | lo;
  };
  // An odd byte at the end makes no unit and is dropped.
  for (size_t p = 0; p + 1 < b.size(); p += 2) {
    uint32_t c = unit(p);
    // A high surrogate needs a whole unit after it. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = 0x1F600. If the next unit is no low surrogate, only the first becomes U+FFFD, and the next
    // is read again by itself.
    if (c >= 0xD800 && c <= 0xDBFF && p + 3 < b.size()) {
      const uint32_t d = unit(p + 2);
      if (d >= 0xDC00 && d <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        p += 2;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    // NUL characters are dropped here, so text that came as UTF-16 never meets the NUL test in
    // ImportDsl.
    if (c == 0) continue;
    AppendUtf8(&out, static_cast<char32_t>(c));
  }
  return out;
}

// The value of a header line: the text between its quotes, or after the key.
std::string HeaderValue(std::string_view line) {
  const size_t space = line.find_first_of(" \t");
  if (space == std::string_view::npos) return "";
  std::string_view v = line.substr(space);
  const size_t a = v.find('"'), z = v.rfind('"');
  // First quote to last, so quotes inside the value stay. A lone quote has z == a and is left to
  // the unquoted case.
  if (a != std::string_view::npos && z > a) return std::string(v.substr(a + 1, z - a - 1));
  const size_t s = v.find_first_not_of(" \t");
  return s == std::string_view::npos ? "" : std::string(v.substr(s));
}

// Text with the source's {{comments}} left out.
std::string WithoutComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size();) {
    // An escaped pair is copied whole, backslash included: the later steps still need it, and an
    // escaped brace cannot open a comment.
    if (text[p] == '\\' && p + 1 < text.size()) {
      out.append(text.substr(p, 2));
      p += 2;
    } else if (text.compare(p, 2, "{{") == 0) {
      // Comments do not nest: the first "}}" ends one, and one never closed takes the rest of the
      // text.
      const size_t end = text.find("}}", p + 2);
      p = end == std::string_view::npos ? text.size() : end + 2;
    } else {
      out += text[p++];
    }
  }
  return out;
}

// A headword line as shown: its markings and escapes gone, spaces as one.
std::string ShownText(std::string_view line) {
  std::string out;
  for (size_t p = 0; p < line.size(); ++p) {
    char c = line[p];
    if (c == '\\' && p + 1 < line.size()) {
      // An escaped character skips the test for markings, so "\(" shows a parenthesis. Text inside
      // braces or parentheses is kept here, whereas DslHeadwords leaves out what stands in braces.
      c = line[++p];
    } else if (c == '{' || c == '}' || c == '(' || c == ')') {
      continue;
    }
    if ((c == ' ' || c == '\t') && (out.empty() || out.back() == ' ')) continue;
    out += c == '\t' ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

// A byte order mark decides if there is one; otherwise the NUL count does, and what is left is
// taken as UTF-8 and repaired.
std::string DslToUtf8(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return Utf16ToUtf8(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    return Utf16ToUtf8(bytes.substr(2), true);
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // No mark: UTF-16 shows itself by the NUL half of its ASCII characters.
  size_t evenNul = 0, oddNul = 0;
  const size_t probe = std::min<size_t>(bytes.size(), 4096);
  for (size_t p = 0; p < probe; ++p) {
    if (bytes[p] == '\0') ++(p % 2 ? oddNul : evenNul);
  }
  // NULs at odd offsets mean the high byte comes second, so little-endian. Plain ASCII as UTF-16
  // has 2048 NULs in a probe of 4096 bytes, well over the limit of 512.
  if (oddNul > probe / 8) return Utf16ToUtf8(bytes, false);
  if (evenNul > probe / 8) return Utf16ToUtf8(bytes, true);
  std::string text(bytes);
  RepairUtf8(&text);
  return text;
}

// Gives one or two forms for a line: with its optional parts and, if it has some, without.
// "colo(u)r" gives "colour" and "color"; "{the }bank" gives "bank" alone.
std::vector<std::string> DslHeadwords(std::string_view line) {
  // Shown and indexed text, with the optional parts marked.
  std::string full, bare;
  bool optional = false, unsorted = false, hasOptional = false;
  for (size_t p = 0; p < line.size(); ++p) {
    char c = line[p];
    // The escaped character is taken as text, yet still belongs to the braces or parentheses
    // around it.
    if (c == '\\' && p + 1 < line.size()) {
      c = line[++p];
    } else if (c == '{') {
      unsorted = true;
      continue;
    } else if (c == '}') {
      unsorted = false;
      continue;
    } else if (c == '(') {
      optional = hasOptional = true;
      continue;
    } else if (c == ')') {
      optional = false;
      continue;
    }
    if (unsorted) continue;
    full += c;
    if (!optional) bare += c;
  }
  std::vector<std::string> forms;
  for (std::string* f : {&full, &bare}) {
    std::string h = HeadwordToMarkup(*f);
    // A form may be empty or repeat the first: "(a)" yields only "a", and a line wholly in braces
    // yields none.
    if (!h.empty() && (forms.empty() || forms[0] != h)) forms.push_back(std::move(h));
    if (!hasOptional) break;
  }
  return forms;
}

// One pass over the body, with counters for the open styles. The headword goes in as it stands for
// each "~", so the caller must have escaped it. media is added to, not reset, and so sums over all
// cards.
std::string DslBodyToMarkup(std::string_view body, std::string_view headword, int64_t* media) {
  std::string out;
  // Counted because several tags share a style: in "[i]a[p]b[/p]c[/i]" only the outermost pair
  // writes, giving "<i>abc</i>". A closing tag with nothing open is ignored.
  int open[3] = {0, 0, 0};  // b, i, u
  const char* const kOpen[3] = {"<b>", "<i>", "<u>"};
  const char* const kClose[3] = {"</b>", "</i>", "</u>"};
  int small = 0;      // [ex] inside [ex]
  std::string pair;   // "sup" or "sub" while one is open
  int reference = 0;  // inside [ref] or <<...>>
  auto style = [&](int s, bool on) {
    if (on) {
      if (open[s]++ == 0) out += kOpen[s];
    } else if (open[s] > 0 && --open[s] == 0) {
      out += kClose[s];
    }
  };
  // True until the line has shown something. It drops leading blanks, keeps a line without content
  // from adding a second break, and lets [m] set a margin.
  bool lineStart = true;
  for (size_t p = 0; p < body.size();) {
    const char c = body[p];
    if (c == '\n') {
      // Each line of a body is a paragraph of its own.
      while (!out.empty() && out.back() == ' ') out.pop_back();
      if (!out.empty() && !lineStart) out += "<br>";
      lineStart = true;
      ++p;
      continue;
    }
    // Handled before all other markings, so "\[" and "\~" are plain text. An escaped space is also
    // written where a bare one would be dropped.
    if (c == '\\' && p + 1 < body.size()) {
      Escape(&out, body[p + 1]);
      lineStart = false;
      p += 2;
      continue;
    }
    if (c == '~') {
      out += headword;
      lineStart = false;
      ++p;
      continue;
    }
    // Bold as well, through the same counter as [b] and [ref]. Only "<<" raises reference, so a
    // ">>" with none open stays text.
    if (c == '<' && body.compare(p, 2, "<<") == 0) {
      style(0, true);
      ++reference;
      p += 2;
      continue;
    }
    if (c == '>' && body.compare(p, 2, ">>") == 0 && reference > 0) {
      style(0, false);
      --reference;
      p += 2;
      continue;
    }
    if (c == '[') {
      const size_t close = body.find(']', p + 1);
      // A bracket without its partner within 80 bytes is no tag but a character of the text.
      if (close == std::string_view::npos || close - p > 80) {
        out += '[';
        ++p;
        lineStart = false;
        continue;
      }
      std::string_view tag = body.substr(p + 1, close - p - 1);
      p = close + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      // What follows the first space is an attribute and does not count for the name.
      const std::string_view name = tag.substr(0, tag.find(' '));
      if (name == "b") {
        style(0, !closing);
      } else if (name == "i" || name == "p" || name == "com") {
        style(1, !closing);
      } else if (name == "u") {
        style(2, !closing);
      } else if (name == "ref") {
        style(0, !closing);
      } else if (name == "ex") {
        if (!closing && small++ == 0) out += "<font size=\"2\">";
        if (closing && small > 0 && --small == 0) out += "</font>";
      } else if (name == "sup" || name == "sub") {
        // Only one of the two can be open, since the reader does not nest them:
        // "[sup]a[sub]b[/sub]c[/sup]" becomes "<sup>abc</sup>".
        if (!closing && pair.empty()) {
          pair = std::string(name);
          out += "<" + pair + ">";
        } else if (closing && pair == name) {
          out += "</" + pair + ">";
          pair.clear();
        }
      } else if (name == "br") {
        out += "<br>";
      } else if (name == "s" && !closing) {
        // A sound or a picture: its file name goes too.
        const size_t end = body.find("[/s]", p);
        // The 4 is the length of "[/s]". Without a closing tag the rest of the body is dropped.
        p = end == std::string_view::npos ? body.size() : end + 4;
        ++*media;
      } else if (!closing && name.size() >= 1 && name[0] == 'm' &&
                 (name.size() == 1 || (name.size() == 2 && name[1] >= '0' && name[1] <= '9'))) {
        // A paragraph's margin: two no-break spaces a level past the first.
        const int level = name.size() == 2 ? name[1] - '0' : 1;
        // [m3] writes four no-break spaces, while [m], [m0] and [m1] write none. lineStart stays
        // set, so blanks after the tag are still dropped.
        if (lineStart) {
          for (int k = 1; k < level; ++k) out += "\xC2\xA0\xC2\xA0";
        }
      }
      // Every other tag ([c], [trn], [t], [lang], [*], [url], ['], [/m]) is
      // dropped and its text kept.
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!lineStart && !out.empty() && out.back() != ' ') out += ' ';
      ++p;
      continue;
    }
    Escape(&out, c);
    lineStart = false;
    ++p;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (out.size() >= 4 && out.compare(out.size() - 4, 4, "<br>") == 0) out.resize(out.size() - 4);
  // Tags left open are closed after the trimming above, which would not find a trailing break
  // behind a closing tag.
  if (!pair.empty()) out += "</" + pair + ">";
  if (small > 0) out += "</font>";
  for (int k = 2; k >= 0; --k) {
    if (open[k] > 0) out += kClose[k];
  }
  return out;
}

// Goes line by line: headword lines gather in heads, indented ones in body, and finish turns the
// two into entries.
DslSource ParseDsl(std::string_view text, const std::string& origin) {
  DslSource src;
  const std::string clean = WithoutComments(text);
  std::string_view t(clean);
  std::vector<std::string> heads;
  std::string body;
  int64_t headLine = 0;
  // Does nothing without a headword. A card whose headwords yield no form is still counted but
  // gives no entry.
  auto finish = [&] {
    if (!heads.empty()) {
      ++src.cards;
      std::vector<std::string> forms;
      for (const std::string& h : heads) {
        for (std::string& f : DslHeadwords(h)) forms.push_back(std::move(f));
      }
      if (!forms.empty()) {
        // "~" is the first headword as written, without its markings.
        std::string tilde;
        for (char c : ShownText(heads[0])) Escape(&tilde, c);
        const std::string markup = DslBodyToMarkup(body, tilde, &src.media);
        for (size_t k = 0; k < forms.size(); ++k) {
          bool seen = false;
          // Two headword lines may expand to the same form; only the first is kept.
          for (size_t j = 0; j < k; ++j) seen = seen || forms[j] == forms[k];
          if (seen) continue;
          DictionaryEntry e;
          e.headword = forms[k];
          e.definition = markup;
          // ImportDsl reads the line number back from behind the last colon, so it must stay at
          // the end.
          e.origin = origin + ":" + std::to_string(headLine);
          src.entries.push_back(std::move(e));
        }
      }
    }
    heads.clear();
    body.clear();
  };
  int64_t lineNumber = 0;
  bool inHeader = true;
  for (size_t start = 0; start < t.size();) {
    size_t stop = t.find('\n', start);
    if (stop == std::string_view::npos) stop = t.size();
    std::string_view line = t.substr(start, stop - start);
    start = stop + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only lines before the first card are header lines; later a "#" in the first column starts a
    // headword.
    if (inHeader && StartsWith(line, "#")) {
      const std::string_view key = line.substr(0, line.find_first_of(" \t"));
      if (key == "#NAME") src.name = HeaderValue(line);
      if (key == "#INDEX_LANGUAGE") src.indexLanguage = HeaderValue(line);
      if (key == "#CONTENTS_LANGUAGE") src.contentsLanguage = HeaderValue(line);
      continue;
    }
    const size_t content = line.find_first_not_of(" \t");
    if (content == std::string_view::npos) continue;  // between cards, or in one
    inHeader = false;
    if (content == 0) {
      // An unindented line after a body begins a new card; before any body it is one more headword
      // of the same card.
      if (!body.empty()) finish();
      if (heads.empty()) headLine = lineNumber;
      heads.emplace_back(line);
    } else if (!heads.empty()) {
      if (!body.empty()) body += '\n';
      body.append(line.substr(content));
    }
  }
  finish();
  return src;
}

int ImportDsl(const std::string& path, const std::string& out, const std::string& userTitle) {
  std::string error;
  auto file = ByteStream::Open(path, &error);
  if (!file) return Failure(error);
  std::string bytes, piece;
  for (;;) {
    const ByteStream::Result r = file->Next(&piece);
    if (r == ByteStream::Result::kEnd) break;
    if (r == ByteStream::Result::kDamaged) {
      return Failure(path + (file->gzip() ? ": does not inflate" : ": read failed"));
    }
    // Tested before appending, so the buffer never grows past the limit.
    if (bytes.size() + piece.size() > static_cast<uint64_t>(kMaxImportBytes)) {
      return Failure(path + ": over 2 GiB of text, more than a dictionary file can hold; nothing written");
    }
    bytes += piece;
  }
  const std::string text = DslToUtf8(bytes);
  // The raw bytes are let go before parsing, which makes further copies of the text.
  bytes.clear();
  bytes.shrink_to_fit();
  DslSource src = ParseDsl(text, path);
  if (src.cards == 0) return Failure(path + ": no card (a headword line and its indented body) in it");
  ImportStats stats;
  stats.read = src.cards;
  stats.skippedFields = src.media;
  // Three cards with five entries make 2 further headwords.
  const int64_t forms = static_cast<int64_t>(src.entries.size()) - src.cards;
  if (forms > 0) {
    stats.notes += "  " + std::to_string(forms) +
                   " further headwords of a card (its other lines and optional parts) as entries\n";
  }
  SourceInfo info;
  info.title = src.name;
  if (!src.indexLanguage.empty() || !src.contentsLanguage.empty()) {
    info.about = src.name + "\n" + src.indexLanguage + " - " + src.contentsLanguage;
  }
  BuildOptions options;
  ApplySourceInfo(info, userTitle, &options);
  // The forms of a card share its text.
  ImportSet set;
  set.origin = path + ":";
  for (DictionaryEntry& e : src.entries) {
    if (e.definition.size() > kMaxDefinitionBytes) {
      ++stats.skippedHuge;
      continue;
    }
    // A NUL can still be here when the source was read as UTF-8.
    if (e.definition.find('\0') != std::string::npos || e.headword.find('\0') != std::string::npos) {
      ++stats.skippedNul;
      continue;
    }
    // Comparing with the last definition is enough, as the forms of a card are neighbours. It must
    // be compared before the move, and only text really stored counts towards heldBytes.
    if (set.definitions.empty() || set.definitions.back() != e.definition) {
      set.heldBytes += static_cast<int64_t>(e.definition.size());
      set.definitions.push_back(std::move(e.definition));
    }
    ImportEntry entry;
    entry.headword = std::move(e.headword);
    entry.definition = static_cast<int32_t>(set.definitions.size() - 1);
    // The last colon is the right one even when the path has its own: "C:/a.dsl:12" gives 12.
    entry.line = std::atoll(e.origin.c_str() + e.origin.rfind(':') + 1);
    set.heldBytes += static_cast<int64_t>(entry.headword.size());
    if (set.heldBytes > kMaxImportBytes) return TooMuch(path);
    set.entries.push_back(std::move(entry));
  }
  // Frees the entries, with the definition copies that were not moved out, before encoding starts.
  std::vector<DictionaryEntry>().swap(src.entries);
  return FinishImport(std::move(set), std::move(options), out, std::move(stats));
}

}  // namespace qvx
