/*
 * Finds one key in the registry text and copies its string values into a map for later lookups.
 * OpenForReading loads the file and passes it to OpenInText, which scans every line and gathers
 * values while the current section is the wanted key. Key paths go through KeyName and value names
 * through FoldCase both when stored or read and when asked for; a change to one side alone would
 * stop names from matching. The key stays usable after its text is gone.
 */
#include "platform/sys/registry.h"


#include "platform/sys/code_page.h"
#include "platform/sys/file_system.h"

namespace {

// Folded "ROOT\key\path" with runs of backslashes and trailing ones removed.
std::u16string KeyName(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\\' && (out.empty() || out.back() == u'\\')) continue;
    out += FoldCaseUnit(c);
  }
  while (!out.empty() && out.back() == u'\\') out.pop_back();
  return out;
}

std::u16string_view RootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::kLocalMachine:
      return u"HKEY_LOCAL_MACHINE";
  }
  return u"";
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Reads a quoted string at the start of *s (which it advances past the
// closing quote). False when there is no well-formed one.
bool ReadQuoted(std::string_view* s, std::string* out) {
  if (s->empty() || s->front() != '"') return false;
  out->clear();
  size_t i = 1;
  while (i < s->size()) {
    char c = (*s)[i];
    if (c == '"') {
      s->remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      if (i + 1 >= s->size()) return false;
      char next = (*s)[i + 1];
      // On failure *s has not moved, but *out may hold the part read so far.
      if (next != '\\' && next != '"') return false;
      *out += next;
      i += 2;
      continue;
    }
    *out += c;
    ++i;
  }
  return false;
}

}  // namespace

std::unique_ptr<RegistryKey> RegistryKey::OpenInText(std::string_view text, RegistryRoot root,
                                                     std::u16string_view subKey) {
  // An empty subKey leaves a trailing backslash, which KeyName strips, so the root itself is then
  // wanted.
  std::u16string wanted = KeyName(std::u16string(RootName(root)) + u"\\" + std::u16string(subKey));
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  std::unique_ptr<RegistryKey> key;
  bool inKey = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') {
        // A malformed header still ends the section, or the values below it would join the key
        // above. A lone "[" also stops here, so the length taken below cannot go negative.
        inKey = false;
        continue;
      }
      inKey = KeyName(FromUtf8(line.substr(1, line.size() - 2))) == wanted;
      // A header met again adds to the same key. inKey is true only once key exists, which the
      // store below relies on.
      if (inKey && !key) key.reset(new RegistryKey);
      continue;
    }
    if (!inKey) continue;
    std::string name;
    std::string value;
    if (!ReadQuoted(&line, &name)) continue;
    line = Trim(line);
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    line = Trim(line);
    // Anything but blanks after the closing quote voids the line.
    if (!ReadQuoted(&line, &value) || !Trim(line).empty()) continue;
    key->values_[FoldCase(FromUtf8(name))] = FromUtf8(value);
  }
  return key;
}

std::unique_ptr<RegistryKey> RegistryKey::OpenForReading(RegistryRoot root,
                                                         std::u16string_view subKey) {
  auto file = CurrentFileSystem().OpenRead(kRegistryFilePath);
  if (!file) return nullptr;
  int64_t length = file->Length();
  // Checked before the string is sized, since a negative length would turn into a huge one.
  if (length < 0 || length > kRegistryFileLimit) return nullptr;
  std::string text(static_cast<size_t>(length), '\0');
  if (!file->Seek(0)) return nullptr;
  int64_t got = file->Read(text.data(), length);
  if (got < 0) return nullptr;
  // A read may give fewer bytes than asked; the zero-filled rest is cut off so it is not parsed.
  text.resize(static_cast<size_t>(got));
  return OpenInText(text, root, subKey);
}

RegistryResult RegistryKey::QueryString(std::u16string_view name, char16_t* buffer,
                                        size_t capacityUnits) const {
  if (capacityUnits == 0) return RegistryResult::kTooLong;
  // Set before the lookup so that both failures below leave the empty string.
  buffer[0] = 0;
  auto it = values_.find(FoldCase(name));
  if (it == values_.end()) return RegistryResult::kMissing;
  // The stored text may hold a zero unit; what precedes it is the value.
  std::u16string_view value(it->second.c_str());
  // The terminator needs a unit: "abcd" fits 5 units, not 4.
  if (value.size() + 1 > capacityUnits) return RegistryResult::kTooLong;
  value.copy(buffer, value.size());
  buffer[value.size()] = 0;
  return RegistryResult::kOk;
}

bool RegistryKey::QueryString(std::u16string_view name, std::u16string* value) const {
  auto it = values_.find(FoldCase(name));
  // *value keeps its old content when the name is missing.
  if (it == values_.end()) return false;
  *value = std::u16string(it->second.c_str());
  return true;
}
