/*
 * Turns dictionary text from plain, HTML-like or XDXF sources into a small markup, then writes the
 * collected entries as one dictionary file. The converters feed a MarkupWriter, which holds back
 * spaces and breaks until more output follows. FinishImport drops headwords that do not fit,
 * merges equal entries and numbers homographs through MergeAndNumber, hands the rest to
 * WriteDictionary and prints a summary. Filtering, numbering and writing must run in that order,
 * since numbers lengthen headwords and the writer is given pointers to them.
 */
#include "tools/qvx/import.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/engine/dictionary_format.h"
#include "app/engine/plain_text.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/index_set.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/utf8_check.h"

namespace qvx {
namespace {

// The most definitions an imported dictionary puts in one block.
constexpr int kImportDefinitionsPerBlockMax = 16;

// A character as entry text: the three that markup claims stay escaped.
void AppendCharacter(std::string* out, uint32_t c) {
  if (c == '&') {
    *out += "&amp;";
  } else if (c == '<') {
    *out += "&lt;";
  } else if (c == '>') {
    *out += "&gt;";
  } else {
    AppendUtf8(out, c);
  }
}

// Windows-1252 in 0x80..0x9F; the rest of the bytes above 0x7F are Latin-1.
constexpr uint16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// HTML's Latin-1 names, for U+00A0 up.
const char* const kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedCharacter {
  const char* name;
  uint32_t code;
};
constexpr NamedCharacter kOtherNames[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"hellip", 0x2026},
    {"bull", 0x2022},   {"trade", 0x2122},  {"euro", 0x20AC},   {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"prime", 0x2032},  {"Prime", 0x2033},  {"larr", 0x2190},
    {"rarr", 0x2192},   {"harr", 0x2194},   {"OElig", 0x152},   {"oelig", 0x153},
    {"thinsp", 0x2009}, {"ensp", 0x2002},   {"emsp", 0x2003},   {"minus", 0x2212}};

}  // namespace

// Returns the bytes taken from the ampersand through the semicolon, or 0 when this is no
// reference, in which case code is left alone. The name eacute stands at index 73 of kLatin1Names,
// so its code is 0xA0 + 73 = 0xE9 and the result is 8.
size_t ParseReference(std::string_view text, size_t at, uint32_t* code) {
  const size_t semi = text.find(';', at);
  // The name or number must have 1 to 11 characters, so an ampersand in running text is not paired
  // with a semicolon far behind it.
  if (semi == std::string_view::npos || semi - at > 12 || semi - at < 2) return 0;
  std::string_view body = text.substr(at + 1, semi - at - 1);
  if (body[0] == '#') {
    uint32_t value = 0;
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    for (char c : digits) {
      int v = c >= '0' && c <= '9' ? c - '0'
              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
      if (v < 0) return 0;
      value = value * (hex ? 16 : 10) + static_cast<uint32_t>(v);
      // Testing after each digit stops a long number before it can overflow: the largest value
      // carried on is 0x10FFFF, and 16 times that still fits 32 bits.
      if (value > 0x10FFFF) return 0;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *code = value;
    return semi - at + 1;
  }
  for (int k = 0; k < 96; ++k) {
    if (body == kLatin1Names[k]) {
      *code = 0xA0 + static_cast<uint32_t>(k);
      return semi - at + 1;
    }
  }
  for (const NamedCharacter& n : kOtherNames) {
    if (body == n.name) {
      *code = n.code;
      return semi - at + 1;
    }
  }
  return 0;
}

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Builds markup text, collapsing spaces and breaks as the page would.
class MarkupWriter {
 public:
  // Writes what is pending and then s. An empty s does nothing, so a caller may flush an empty run
  // without disturbing the pending spaces and breaks or the line start.
  void Text(std::string_view s) {
    if (s.empty()) return;
    Flush();
    out_ += s;
    atLineStart_ = false;
    space_ = false;
  }
  void Space() {
    if (!atLineStart_) space_ = true;
  }
  // A break cancels the space before it, and breaks ahead of the first output are ignored. Text a,
  // two breaks, a space and text b give a and b with exactly two breaks and no space between.
  void Break() {
    space_ = false;
    if (out_.empty() && breaks_ == 0) return;  // nothing before it
    ++breaks_;
    atLineStart_ = true;
  }
  // A break that only separates: never two in a row.
  void SoftBreak() {
    if (breaks_ == 0) Break();
  }
  void Tag(const char* tag) {
    Flush();
    out_ += tag;
  }
  std::string Finish() {
    // Trailing breaks and spaces go.
    return std::move(out_);
  }

 private:
  // At most one kind is pending: Break clears the space, and Space does nothing until text follows
  // the break.
  void Flush() {
    if (!out_.empty()) {
      for (; breaks_ > 0; --breaks_) out_ += "<br>";
      if (space_) out_ += ' ';
    }
    breaks_ = 0;
    space_ = false;
  }
  std::string out_;
  int breaks_ = 0;
  bool space_ = false;
  bool atLineStart_ = true;
};

bool BreakingElement(const std::string& n) {
  static const char* const kNames[] = {"p",  "div", "li", "tr", "h1", "h2", "h3",  "h4",
                                       "h5", "h6",  "dd", "dt", "ul", "ol", "table",
                                       "blockquote", "hr", "center", "pre", "dl"};
  for (const char* k : kNames) {
    if (n == k) return true;
  }
  return false;
}

}  // namespace

// Text that is already valid is left untouched and gives false. Otherwise the good sequences are
// copied and each stray byte is read alone: 0x93 goes through kCp1252 to U+201C, while 0xE9 stands
// for U+00E9 directly.
bool RepairUtf8(std::string* text) {
  if (FindInvalidUtf8(*text) == std::string_view::npos) return false;
  std::string out;
  out.reserve(text->size() + 16);
  const std::string_view t(*text);
  for (size_t at = 0; at < t.size();) {
    const size_t n = Utf8SequenceLength(t, at);
    if (n > 0) {
      out.append(t.substr(at, n));
      at += n;
      continue;
    }
    const auto b = static_cast<unsigned char>(t[at++]);
    AppendUtf8(&out, b >= 0x80 && b < 0xA0 ? kCp1252[b - 0x80] : b);
  }
  *text = std::move(out);
  return true;
}

std::string PlainToMarkup(std::string_view text, bool literalBreaks) {
  MarkupWriter w;
  std::string run;
  auto flushRun = [&] {
    w.Text(run);
    run.clear();
  };
  for (size_t p = 0; p < text.size(); ++p) {
    const char c = text[p];
    if (c == '\n' || (literalBreaks && c == '\\' && p + 1 < text.size() && text[p + 1] == 'n')) {
      flushRun();
      w.Break();
      if (c == '\\') ++p;
    } else if (c == '\r') {
      // The return of a CR LF pair is skipped so that the pair gives one break, made by the line
      // feed; a lone return is a break itself.
      if (p + 1 < text.size() && text[p + 1] == '\n') continue;
      flushRun();
      w.Break();
    } else if (c == ' ' || c == '\t') {
      flushRun();
      w.Space();
    } else if (c == '&') {
      run += "&amp;";
    } else if (c == '<') {
      run += "&lt;";
    } else if (c == '>') {
      run += "&gt;";
    } else {
      run += c;
    }
  }
  flushRun();
  return w.Finish();
}

// Walks the input once, gathering plain characters in run and flushing them before anything else
// goes to the writer, which keeps text and tags in order. Style and line elements are mapped to a
// few output tags; other tags vanish but their text stays, save that of script and style.
std::string HtmlToMarkup(std::string_view html, bool breakOnNewline, bool xdxf) {
  MarkupWriter w;
  std::string run;
  auto flushRun = [&] {
    w.Text(run);
    run.clear();
  };
  // Depth counters let nested bold elements give one pair of tags: strong inside b raises the
  // count to 2, and the closing tag is written when it falls back to 0. A closing tag with nothing
  // open is ignored.
  int open[3] = {0, 0, 0};  // b, i, u
  const char* const kOpen[3] = {"<b>", "<i>", "<u>"};
  const char* const kClose[3] = {"</b>", "</i>", "</u>"};
  std::string pair;  // "sup" or "sub" while one is open
  for (size_t p = 0; p < html.size();) {
    const char c = html[p];
    if (c == '<') {
      if (html.substr(p, 4) == "<!--") {
        const size_t end = html.find("-->", p + 4);
        p = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const size_t lt = p;
      const size_t end = html.find('>', p + 1);
      if (end == std::string_view::npos) {
        run += "&lt;";
        ++p;
        continue;
      }
      std::string_view tag = html.substr(p + 1, end - p - 1);
      p = end + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      std::string name;
      for (char t : tag) {
        if (!(std::isalnum(static_cast<unsigned char>(t)) || t == '-' || t == ':')) break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
      }
      if (name.empty()) {
        // Not a tag after all ("a < b"): the text stays.
        run += "&lt;";
        // p already stands behind the next closing bracket, so it goes back to just after the
        // opening one; otherwise the text between would be lost.
        p = lt + 1;
        continue;
      }
      // The contents are code, not text, and are skipped up to the closing tag in any letter case.
      // Without one the rest of the input goes too.
      if (!closing && (name == "script" || name == "style")) {
        const std::string closer = "</" + name;
        size_t stop = p;
        for (;;) {
          stop = html.find("</", stop);
          if (stop == std::string_view::npos) break;
          std::string low;
          for (size_t k = stop; k < stop + closer.size() && k < html.size(); ++k) {
            low += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
          }
          if (low == closer) break;
          stop += 2;
        }
        const size_t gt = stop == std::string_view::npos ? stop : html.find('>', stop);
        p = gt == std::string_view::npos ? html.size() : gt + 1;
        continue;
      }
      int style = -1;
      if (name == "b" || name == "strong" || (xdxf && name == "k")) style = 0;
      if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn" ||
          (xdxf && name == "ex")) {
        style = 1;
      }
      if (name == "u" || name == "ins") style = 2;
      if (style >= 0) {
        flushRun();
        if (!closing) {
          if (open[style]++ == 0) w.Tag(kOpen[style]);
        } else if (open[style] > 0 && --open[style] == 0) {
          w.Tag(kClose[style]);
        }
      } else if (name == "br") {
        flushRun();
        w.Break();
      } else if (BreakingElement(name) && !(xdxf && name == "tr")) {
        flushRun();
        w.SoftBreak();
      } else if (name == "sup" || name == "sub") {
        flushRun();
        // One raised or lowered span is open at a time: others opened inside it are ignored, and
        // so are closing tags that do not match pair.
        if (!closing && pair.empty()) {
          pair = name;
          w.Tag(name == "sup" ? "<sup>" : "<sub>");
        } else if (closing && pair == name) {
          w.Tag(name == "sup" ? "</sup>" : "</sub>");
          pair.clear();
        }
      }
      continue;
    }
    if (c == '&') {
      uint32_t code = 0;
      // The character is decoded and then escaped again if markup claims it, so the numeric
      // reference 60 comes out as the named one, lt. An ampersand that starts no reference is
      // escaped itself.
      if (size_t n = ParseReference(html, p, &code)) {
        if (code == 0xA0) {
          run += "\xC2\xA0";
        } else {
          AppendCharacter(&run, code);
        }
        p += n;
      } else {
        run += "&amp;";
        ++p;
      }
      continue;
    }
    if (c == '>') {
      run += "&gt;";
      ++p;
      continue;
    }
    if (IsSpace(c)) {
      flushRun();
      // With breakOnNewline a carriage return is dropped, so that CR LF gives a break and nothing
      // more; without it both act as spaces.
      if (c == '\n' && breakOnNewline) {
        w.Break();
      } else if (c != '\r' || !breakOnNewline) {
        w.Space();
      }
      ++p;
      continue;
    }
    run += c;
    ++p;
  }
  flushRun();
  // Input may end with elements still open, so they are closed here, the styles in the reverse of
  // the order b, i, u. A counter above 1 still needs a single closing tag, since one opening tag
  // was written.
  if (!pair.empty()) w.Tag(pair == "sup" ? "</sup>" : "</sub>");
  for (int k = 2; k >= 0; --k) {
    if (open[k] > 0) w.Tag(kClose[k]);
  }
  return w.Finish();
}

// Runs of white space become one space and go at both ends, since a space is written when a
// further character follows. Ampersands pass unchanged, so a reference already in the headword
// stays a reference.
std::string HeadwordToMarkup(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    if (c == '<') {
      out += "&#60;";
    } else if (c == '>') {
      out += "&#62;";
    } else {
      out += c;
    }
  }
  return out;
}

// The step is a hundredth of the total but at least 1, so a total of 5000 redraws about every 50,
// and one below 100 does not give a step of 0.
Progress::Progress(const char* label, int64_t total)
    : label_(label), total_(total), step_(total / 100 > 0 ? total / 100 : 1),
      terminal_(isatty(STDERR_FILENO) == 1) {}

void Progress::Update(int64_t done) {
  if (!terminal_ || done < next_) return;
  next_ = done + step_;
  std::fprintf(stderr, "\r%s: %lld of %lld", label_, static_cast<long long>(done),
               static_cast<long long>(total_));
  std::fflush(stderr);
  shown_ = true;
}

void Progress::Done() {
  if (!terminal_) return;
  std::fprintf(stderr, "\r%s: %lld of %lld\n", label_, static_cast<long long>(total_),
               static_cast<long long>(total_));
  shown_ = false;
}

namespace {

// Bytes of the plain text of a raw headword that fits a headword block.
size_t PlainBytes(const std::string& raw) {
  char plain[kHeadwordBlockBytes + 8];
  bool stopped = false;
  return static_cast<size_t>(StripMarkup(raw.data(), raw.size(), MarkupKind::kHeadword, plain,
                                         static_cast<int>(sizeof plain), &stopped));
}


// A comma goes where a multiple of three digits is left: for 1234567 that is before index 1, with
// 6 left, and before index 4, with 3 left.
std::string Thousands(int64_t n) {
  std::string digits = std::to_string(n);
  std::string out;
  for (size_t k = 0; k < digits.size(); ++k) {
    if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
    out += digits[k];
  }
  return out;
}


// Merges and numbers the entries whose headwords are headwords[i] and whose
// definitions are definitions[i] (definitionHash[i] the hash of its text;
// equal pointers are equal texts). Returns which entries were merged into an
// earlier one; the others' headwords gain their numbers.
std::vector<bool> MergeAndNumber(const std::vector<std::string*>& headwords,
                                 const std::vector<const std::string*>& definitions,
                                 const std::vector<size_t>& definitionHash, ImportStats* stats) {
  const size_t n = headwords.size();
  std::vector<bool> merged(n, false);
  std::vector<size_t> headwordHash(n);
  // Headwords are hashed once, while they are still without numbers. Joined with the definition's
  // hash this finds equal entries, and alone it groups entries by headword.
  for (size_t i = 0; i < n; ++i) headwordHash[i] = std::hash<std::string_view>{}(*headwords[i]);
  auto hash = [&](size_t i) { return headwordHash[i] * 1000003u ^ definitionHash[i]; };
  auto equal = [&](size_t a, size_t b) {
    return *headwords[a] == *headwords[b] &&
           (definitions[a] == definitions[b] || *definitions[a] == *definitions[b]);
  };
  auto sameHeadword = [&](size_t a, size_t b) { return *headwords[a] == *headwords[b]; };
  // The group of each kept entry (its headword), and how many each holds.
  std::vector<uint32_t> group(n, 0);
  std::vector<uint32_t> size;
  {
    IndexSet seen(n);
    IndexSet groups(n);  // each group by the first kept entry of its headword
    for (size_t i = 0; i < n; ++i) {
      // Insert gives back the index of an equal earlier entry, or i when there is none, so the
      // first of several equal entries is the one kept.
      if (seen.Insert(i, hash(i), equal) != i) {
        merged[i] = true;
        ++stats->merged;
        continue;
      }
      const size_t first = groups.Insert(i, headwordHash[i], sameHeadword);
      if (first == i) {
        group[i] = static_cast<uint32_t>(size.size());
        size.push_back(0);
      } else {
        group[i] = group[first];
      }
      ++size[group[i]];
    }
  }
  // Numbering waits until the sets are finished, because their comparisons read the headwords that
  // it changes. If a headword has three entries and the second repeats the first, the first gets 1
  // and the third 2; a headword kept once gets no number.
  std::vector<uint32_t> numbered(size.size(), 0);
  for (size_t i = 0; i < n; ++i) {
    if (merged[i] || size[group[i]] < 2) continue;
    *headwords[i] += "<sup>" + std::to_string(++numbered[group[i]]) + "</sup>";
    ++stats->homographs;
  }
  return merged;
}

}  // namespace

// The raw length is tested first, which also bounds what PlainBytes is given. Both limits count:
// markup can make a headword too long as stored though its plain text is short.
bool HeadwordFits(const std::string& raw) {
  return raw.size() + 1 <= static_cast<size_t>(kHeadwordBlockBytes) &&
         PlainBytes(raw) <= static_cast<size_t>(kHeadwordTextBytes);
}

// The vectors hold pointers into entries, so entries must not grow or shrink until MergeAndNumber
// has returned. The merged entries are then squeezed out in place, with the order of the rest
// kept.
void NumberHomographs(std::vector<DictionaryEntry>* entries, ImportStats* stats) {
  std::vector<std::string*> headwords;
  std::vector<const std::string*> definitions;
  std::vector<size_t> hashes;
  headwords.reserve(entries->size());
  definitions.reserve(entries->size());
  hashes.reserve(entries->size());
  for (DictionaryEntry& e : *entries) {
    headwords.push_back(&e.headword);
    definitions.push_back(&e.definition);
    hashes.push_back(std::hash<std::string_view>{}(e.definition));
  }
  const std::vector<bool> merged = MergeAndNumber(headwords, definitions, hashes, stats);
  size_t kept = 0;
  for (size_t i = 0; i < entries->size(); ++i) {
    if (merged[i]) continue;
    if (kept != i) (*entries)[kept] = std::move((*entries)[i]);
    ++kept;
  }
  entries->resize(kept);
}

int FinishImport(ImportSet set, BuildOptions options, const std::string& out, ImportStats stats) {
  std::vector<ImportEntry>& entries = set.entries;
  // What the reader cannot hold goes first, so that it is never numbered.
  size_t fit = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    ImportEntry& e = entries[i];
    if (e.definition < 0) continue;  // counted where it was read
    if (e.headword.empty()) {
      ++stats.skippedEmpty;
    } else if (e.headword.find('\0') != std::string::npos) {
      ++stats.skippedNul;
    } else if (!HeadwordFits(e.headword)) {
      ++stats.skippedLong;
    } else {
      // Moving an entry onto itself could empty its strings, so the move is left out while nothing
      // has been dropped.
      if (fit != i) entries[fit] = std::move(e);
      ++fit;
    }
  }
  entries.resize(fit);
  {
    // Several entries may refer to one definition, so the hash is worked out once per definition
    // and looked up by index.
    std::vector<size_t> definitionHash(set.definitions.size());
    for (size_t k = 0; k < set.definitions.size(); ++k) {
      definitionHash[k] = std::hash<std::string_view>{}(set.definitions[k]);
    }
    std::vector<std::string*> headwords;
    std::vector<const std::string*> definitions;
    std::vector<size_t> hashes;
    headwords.reserve(entries.size());
    definitions.reserve(entries.size());
    hashes.reserve(entries.size());
    for (ImportEntry& e : entries) {
      headwords.push_back(&e.headword);
      definitions.push_back(&set.definitions[static_cast<size_t>(e.definition)]);
      hashes.push_back(definitionHash[static_cast<size_t>(e.definition)]);
    }
    const std::vector<bool> merged = MergeAndNumber(headwords, definitions, hashes, &stats);
    // A number may take a headword just past the limit.
    size_t kept = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (merged[i]) continue;
      if (HeadwordFits(entries[i].headword)) {
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
      } else {
        ++stats.skippedLong;
      }
    }
    entries.resize(kept);
  }
  if (entries.empty()) return Failure(out + ": no entry to write");

  const int64_t written = static_cast<int64_t>(entries.size());
  if (isatty(STDERR_FILENO) == 1) {
    std::fprintf(stderr, "compressing %s entries\n", Thousands(written).c_str());
  }
  options.shareIdenticalBlocks = true;
  options.separateDefinitionBlocks = true;
  options.definitionLevel = 9;
  // At most 16 definitions a block: a lookup inflates one block, and a
  // dictionary of many short definitions (WordNet's fit 44 a block) reads
  // each word about a third faster for a file some 9 percent larger.
  options.definitionsPerBlockMax = kImportDefinitionsPerBlockMax;
  // refs and origin use the same indexes and refer to entries and set.definitions, so neither may
  // change before WriteDictionary returns.
  std::vector<EntryRef> refs;
  refs.reserve(entries.size());
  for (const ImportEntry& e : entries) {
    refs.push_back({&e.headword, &set.definitions[static_cast<size_t>(e.definition)]});
  }
  auto origin = [&](size_t i) { return set.origin + std::to_string(entries[i].line); };
  BuildReport report;
  int64_t fileBytes = -1;
  std::string error;
  const bool replaced = ReplaceOutputWith(
      out,
      [&](const auto& sink) {
        fileBytes = WriteDictionary(refs, options, origin, sink, &report);
        return fileBytes >= 0;
      },
      &error);
  size_t shown = 0;
  for (const auto& w : report.warnings) {
    // shown goes on counting past 20, so that with 23 warnings the line below can say 3 more.
    if (++shown <= 20) std::fprintf(stderr, "warning: %s\n", w.c_str());
  }
  if (shown > 20) std::fprintf(stderr, "warning: %zu more not shown\n", shown - 20);
  for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  // With no message in error, the lines printed from the report have to explain the failure, so
  // just the exit code is returned.
  if (!replaced) return error.empty() ? kExitFailure : Failure(error);

  std::string s = out + ": " + Thousands(written) + " entries from " + Thousands(stats.read) +
                  " read\n";
  auto line = [&](int64_t n, const char* what) {
    if (n > 0) s += "  " + Thousands(n) + " " + what + "\n";
  };
  line(stats.homographs, "numbered as homographs (headword<sup>N</sup>)");
  line(stats.merged, "merged: same headword and text as an earlier entry");
  line(stats.skippedLong, "skipped: headword over 199 bytes of plain text");
  line(stats.skippedEmpty, "skipped: no headword");
  line(stats.skippedNul, "skipped: a NUL byte in the headword or the definition");
  line(stats.skippedHuge, "skipped: definition over 1 MiB, more than the reader's page shows");
  line(stats.repaired, "repaired: bytes that were not UTF-8 read as Windows-1252");
  line(stats.reduced, "with markup the reader does not show reduced to text");
  line(stats.skippedFields, "data fields the reader cannot show left out (pictures, sounds, ...)");
  if (stats.trailingBytes > 0) {
    s += "  " + Thousands(stats.trailingBytes) + " bytes after the end of the gzip data ignored\n";
  }
  s += stats.notes;
  s += "  file " + Thousands(fileBytes) + " bytes; H " +
       std::to_string(report.headwordsPerBlock) + " headwords a block, D " +
       std::to_string(report.definitionsPerBlock) + " definitions a block";
  if (report.sharedDefinitionBlocks > 0) {
    s += "; " + Thousands(report.sharedDefinitionBlocks) + " definition blocks shared";
  }
  s += "\n";
  WriteOut(s);
  return kExitOk;
}

}  // namespace qvx
