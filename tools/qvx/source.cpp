#include "tools/qvx/source.h"

#include <charconv>

#include "tools/qvx/markup.h"

namespace qvx {
namespace {

const char* const kKeys[] = {"id", "name", "title", "rights", "about", "string1", "string2",
                             "string5"};

// The key of a header line, or empty when the line is not one.
std::string_view HeaderKey(std::string_view line, std::string_view* value) {
  if (line.empty() || line[0] != '#') return {};
  for (const char* key : kKeys) {
    std::string_view k(key);
    if (line.size() >= k.size() + 3 && line.substr(1, k.size()) == k &&
        line.substr(1 + k.size(), 2) == ": ") {
      *value = line.substr(k.size() + 3);
      return k;
    }
  }
  return {};
}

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
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (negative) {
    if (value > 0x80000000u) return false;
    *id = static_cast<int32_t>(-static_cast<int64_t>(value));
  } else {
    if (base == 10 && value > 0x7FFFFFFFu) return false;
    *id = static_cast<int32_t>(value);  // hexadecimal may give the whole 32 bits
  }
  return true;
}

}  // namespace

void SourceReader::Read(std::string_view text, const std::string& fileName) {
  size_t start = 0;
  int lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string where = fileName + ":" + std::to_string(lineNumber);

    std::string_view value;
    std::string_view key = HeaderKey(line, &value);
    if (!key.empty()) {
      bool duplicate = false;
      for (size_t k = 0; k < seenKeys.size(); ++k) {
        if (seenKeys[k] == key) {
          errors.push_back(where + ": header key '" + std::string(key) + "' already given at " +
                           seenWhere[k]);
          duplicate = true;
        }
      }
      if (duplicate) continue;
      seenKeys.emplace_back(key);
      seenWhere.push_back(where);
      std::string v(value);
      if (key == "id") {
        if (!ParseId(value, &options.id)) errors.push_back(where + ": id must be a 32-bit number");
      } else if (key == "name") {
        if (v.size() > 49) errors.push_back(where + ": name is longer than 49 bytes");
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
      errors.push_back(where + (line[0] == '#' ? ": unknown header line (no TAB for an entry)"
                                               : ": no TAB between headword and definition"));
      continue;
    }
    DictionaryEntry entry{std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)), where};
    std::vector<std::string> problems;
    CheckMarkup(entry.headword, EntryPart::kHeadword, &problems);
    CheckMarkup(entry.definition, EntryPart::kDefinition, &problems);
    for (const auto& p : problems) errors.push_back(where + ": " + p);
    entries.push_back(std::move(entry));
  }
}

}  // namespace qvx
