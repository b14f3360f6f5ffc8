/*
 * Turns the text of a dictionary source into options, entries and a list of errors, one line at a
 * time. A line that starts with '#' and a known key sets an option; any other line that is not
 * blank must hold a TAB and becomes an entry, whose headword and definition are then checked.
 * Problems are noted with file and line and reading goes on, so a caller has to look at errors
 * before using the rest. The header keys already seen outlive a call to Read, so a key repeated in
 * a second source is reported as well.
 */
#include "tools/qvx/source.h"

#include <charconv>
#include <tuple>

#include "app/engine/dictionary_format.h"
#include "app/engine/plain_text.h"
#include "tools/qvx/import.h"
#include "tools/qvx/markup.h"
#include "tools/qvx/utf8_check.h"

namespace qvx {
namespace {

// A key added here needs its own branch in Read, whose last else stores whatever is left in
// string5.
const char* const kKeys[] = {"id", "name", "title", "rights", "about", "string1", "string2",
                             "string5"};

// The key of a header line, or empty when the line is not one.
std::string_view HeaderKey(std::string_view line, std::string_view* value) {
  if (line.empty() || line[0] != '#') return {};
  for (const char* key : kKeys) {
    std::string_view k(key);
    // The 3 covers '#', ':' and the space: in "#id: 7" the value starts at byte 5. An empty value
    // still makes a header line.
    if (line.size() >= k.size() + 3 && line.substr(1, k.size()) == k &&
        line.substr(1 + k.size(), 2) == ": ") {
      *value = line.substr(k.size() + 3);
      return k;
    }
  }
  // A '#' line with no known key may still be an entry, so a headword can begin with '#' if the
  // line has a TAB.
  return {};
}

// Takes decimal or 0x hexadecimal, with an optional minus, and leaves *id alone on failure.
// "0xFFFFFFFF" gives -1, while "4294967295" is refused as too large for a decimal.
bool ParseId(std::string_view text, int32_t* id) {
  int base = 10;
  bool negative = false;
  if (!text.empty() && text[0] == '-') negative = true, text.remove_prefix(1);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up, so "12a" and a bare "0x" fail, as does a number over 32 bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (negative) {
    // The magnitude may reach 0x80000000, one more than for positive numbers, so that -2147483648
    // can be written.
    if (value > 0x80000000u) return false;
    *id = static_cast<int32_t>(-static_cast<int64_t>(value));
  } else {
    if (base == 10 && value > 0x7FFFFFFFu) return false;
    *id = static_cast<int32_t>(value);  // hexadecimal may give the whole 32 bits
  }
  return true;
}

// Bytes of the plain text of a raw headword, however long.
size_t PlainHeadwordBytes(const std::string& raw) {
  // Sized by the raw text and not by kHeadwordTextBytes, so the result can show how far a headword
  // goes over that limit.
  std::string plain(raw.size(), '\0');
  bool stopped = false;
  return static_cast<size_t>(StripMarkup(raw.data(), raw.size(), MarkupKind::kHeadword,
                                         plain.data(), static_cast<int>(raw.size()), &stopped));
}

}  // namespace

void SourceReader::Read(std::string_view text, const std::string& fileName) {
  // The first kMaxErrorsPerSource problems of a source are listed, the rest
  // only counted.
  size_t problems = 0;
  auto report = [&](const std::string& message) {
    if (++problems <= kMaxErrorsPerSource) errors.push_back(message);
  };
  // A byte-order mark says only that the text is UTF-8.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so the numbers in messages match the file.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = fileName + ":" + std::to_string(lineNumber);
    if (size_t cr = line.find('\r'); cr != std::string_view::npos) {
      report(where + ": byte " + std::to_string(cr) +
             ": carriage return without a line feed; lines end with LF or CR LF");
      continue;
    }

    std::string_view value;
    std::string_view key = HeaderKey(line, &value);
    if (!key.empty()) {
      bool duplicate = false;
      for (size_t k = 0; k < seenKeys.size(); ++k) {
        if (seenKeys[k] == key) {
          report(where + ": header key '" + std::string(key) + "' already given at " +
                 seenWhere[k]);
          duplicate = true;
        }
      }
      if (duplicate) continue;
      // The key is recorded before its value is checked: a bad value still claims it, and a second
      // line with that key is a duplicate.
      seenKeys.emplace_back(key);
      seenWhere.push_back(where);
      if (size_t bad = FindInvalidUtf8(value); bad != std::string_view::npos) {
        report(where + ": " + std::string(key) + " byte " + std::to_string(bad) +
               ": invalid UTF-8");
        continue;
      }
      std::string v(value);
      if (key == "id") {
        if (!ParseId(value, &options.id)) report(where + ": id must be a 32-bit number");
      } else if (key == "name") {
        // A name that is too long is reported but stored all the same.
        if (v.size() > 49) report(where + ": name is longer than 49 bytes");
        options.name = v;
      } else if (key == "title") {
        options.title = v;
      } else if (key == "rights") {
        options.rights = v;
      } else if (key == "about") {
        options.about = v;
      } else if (key == "string1") {
        options.string1 = v;
      } else if (key == "string2") {
        options.string2 = v;
      } else {
        options.string5 = v;
      }
      continue;
    }
    size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      report(where + (line[0] == '#' ? ": unknown header line (no TAB for an entry)"
                                     : ": no TAB between headword and definition"));
      continue;
    }
    // Only the first TAB splits the line; later ones stay in the definition.
    DictionaryEntry entry{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)), where};
    // Conversion comes before the checks, so byte positions in their messages count in the markup,
    // not in the source line.
    if (plainText) {
      entry.headword = HeadwordToMarkup(entry.headword);
      entry.definition = PlainToMarkup(entry.definition, true);
    }
    std::vector<std::string> found;
    // The tuples point into entry, so this loop has to finish before entry is moved away below.
    for (const auto& [part, name, t] :
         {std::tuple{EntryPart::kHeadword, "headword", &entry.headword},
          std::tuple{EntryPart::kDefinition, "definition", &entry.definition}}) {
      if (size_t bad = FindInvalidUtf8(*t); bad != std::string_view::npos) {
        found.push_back(std::string(name) + " byte " + std::to_string(bad) + ": invalid UTF-8");
      }
      CheckMarkup(*t, part, &found);
    }
    // The reader keeps 199 bytes of a plain headword: two longer ones that
    // begin alike could not be told apart.
    const size_t plain = PlainHeadwordBytes(entry.headword);
    if (plain > kHeadwordTextBytes) {
      found.push_back("headword's plain text is " + std::to_string(plain) +
                      " bytes; the reader keeps " + std::to_string(kHeadwordTextBytes));
    }
    for (const auto& p : found) report(where + ": " + p);
    // An entry with problems is kept too; only errors tells that it is bad.
    entries.push_back(std::move(entry));
  }
  if (problems > kMaxErrorsPerSource) {
    // Pushed directly, since report would drop it as over the limit.
    errors.push_back(fileName + ": " + std::to_string(problems - kMaxErrorsPerSource) +
                     " more problems not shown");
  }
}

}  // namespace qvx
