// qvx import dictd INDEX DATA OUT.qvx, qvx import stardict FILE.ifo OUT.qvx:
// dictionaries of other formats as dictionary files.

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/qvx/command.h"
#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/import_dsl.h"
#include "tools/qvx/reflow.h"
#include "tools/qvx/source_info.h"
#include "tools/qvx/syn_file.h"
#include "tools/qvx/utf8_check.h"

namespace qvx {
namespace {

// The whole of a host file (inflated when it is gzip); false with a message.
[[nodiscard]] bool ReadAll(const std::string& path, std::string* text) {
  std::string error;
  auto file = DataFile::Open(path, &error);
  if (!file) {
    Failure(error);
    return false;
  }
  if (!file->ReadAll(text)) {
    Failure(path + ": does not inflate");
    return false;
  }
  return true;
}

// A headword as the reader stores it, repaired when it was not UTF-8.
std::string Headword(std::string raw, ImportStats* stats, bool* repaired) {
  *repaired = RepairUtf8(&raw);
  (void)stats;
  return HeadwordToMarkup(raw);
}

// The name field holds at most 49 bytes, cut on a character boundary.
std::string NameFrom(const std::string& title) {
  if (title.size() <= 49) return title;
  size_t cut = 49;
  while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
  return title.substr(0, cut);
}

// ---- dictd ----------------------------------------------------------------

// A number in the index's base-64 digits; false when text is not one.
bool ParseBase64(std::string_view text, uint64_t* value) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  if (text.empty() || text.size() > 10) return false;
  *value = 0;
  for (char c : text) {
    const char* at = c ? std::strchr(kDigits, c) : nullptr;
    if (!at) return false;
    *value = *value * 64 + static_cast<uint64_t>(at - kDigits);
  }
  return true;
}

std::string FirstLine(const std::string& text) {
  std::string t = text;
  RepairUtf8(&t);
  size_t start = t.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return "";
  size_t end = t.find('\n', start);
  std::string line = t.substr(start, end == std::string::npos ? std::string::npos : end - start);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) {
    line.pop_back();
  }
  return line;
}

int ImportDictd(const std::string& indexPath, const std::string& dataPath, const std::string& out,
                const std::string& userTitle) {
  std::string index;
  {
    auto file = OpenHostRead(indexPath);
    if (!file) return Failure(indexPath + ": cannot open for reading");
    const int64_t length = file->Length();
    index.assign(static_cast<size_t>(length < 0 ? 0 : length), '\0');
    if (length < 0 || !file->Seek(0) || ReadFully(*file, index.data(), length) != length) {
      return Failure(indexPath + ": read failed");
    }
  }
  std::string error;
  auto data = DataFile::Open(dataPath, &error);
  if (!data) return Failure(error);

  int64_t lines = 0;
  for (char c : index) lines += c == '\n';
  ImportStats stats;
  BuildOptions options;
  std::vector<DictionaryEntry> entries;
  entries.reserve(static_cast<size_t>(lines));
  Progress progress("reading", lines);
  int64_t lineNumber = 0, badLines = 0, header = 0;
  std::map<std::string, std::string> database;
  std::string firstBad;
  std::string text;
  for (size_t start = 0; start < index.size();) {
    size_t end = index.find('\n', start);
    if (end == std::string::npos) end = index.size();
    std::string_view line(index.data() + start, end - start);
    start = end + 1;
    ++lineNumber;
    progress.Update(lineNumber);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    ++stats.read;
    const size_t t1 = line.find('\t');
    const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    uint64_t offset = 0, length = 0;
    if (t2 == std::string_view::npos || !ParseBase64(line.substr(t1 + 1, t2 - t1 - 1), &offset) ||
        !ParseBase64(line.substr(t2 + 1, line.find('\t', t2 + 1) - t2 - 1), &length) ||
        !data->Read(offset, length, &text)) {
      if (badLines++ == 0) firstBad = indexPath + ":" + std::to_string(lineNumber);
      continue;
    }
    std::string word(line.substr(0, t1));
    // The database's own entries describe it: its short name is the title.
    if (word.rfind("00-database-", 0) == 0 || word.rfind("00database", 0) == 0) {
      ++header;
      database[word] = text;
      // The text may begin by repeating the entry's own name.
      std::string first = FirstLine(text);
      if (first == word) first = FirstLine(text.substr(std::min(text.size(), text.find(word) + word.size())));
      if ((word == "00-database-short" || word == "00databaseshort") && !first.empty()) {
        options.title = first;
        options.name = NameFrom(first);
      } else if ((word == "00-database-url" || word == "00databaseurl") && !first.empty()) {
        options.about = first;
      }
      continue;
    }
    bool repaired = false;
    DictionaryEntry e;
    e.headword = Headword(word, &stats, &repaired);
    repaired = RepairUtf8(&text) || repaired;
    stats.repaired += repaired;
    e.definition = text;  // reflowed below, once the text's width is known
    e.origin = indexPath + ":" + std::to_string(lineNumber);
    entries.push_back(std::move(e));
  }
  progress.Done();
  if (badLines > 0) {
    stats.notes += "  " + std::to_string(badLines) +
                   " skipped: index line not understood or pointing past the data (first at " +
                   firstBad + ")\n";
  }
  if (header > 0) {
    stats.notes += "  " + std::to_string(header) + " database entries (00-database-*) taken as " +
                   "the header\n";
  }
  ReflowEntries(&entries);
  ApplySourceInfo(DictdSourceInfo(database), userTitle, &options);
  return FinishImport(std::move(entries), std::move(options), out, std::move(stats));
}

// ---- StarDict ---------------------------------------------------------------

uint64_t BigEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v = v << 8 | p[k];
  return v;
}

std::string WithoutSuffix(const std::string& path, const std::string& suffix) {
  if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return path.substr(0, path.size() - suffix.size());
  }
  return path;
}

bool HostFileExists(const std::string& path) { return OpenHostRead(path) != nullptr; }

// One field of a data record as markup; false when the reader cannot show
// its kind.
// A plain-text field is given as it is, *plain set, to be reflowed.
bool FieldToMarkup(char type, std::string text, ImportStats* stats, bool* repaired,
                   std::string* markup, bool* plain) {
  *plain = false;
  switch (type) {
    case 'm': case 'l': case 'y':
      *repaired = RepairUtf8(&text) || *repaired;
      *markup = std::move(text);
      *plain = true;
      return true;
    case 't':
      *repaired = RepairUtf8(&text) || *repaired;
      *markup = "[" + PlainToMarkup(text) + "]";
      return true;
    case 'h': case 'g': case 'x': case 'k': {
      *repaired = RepairUtf8(&text) || *repaired;
      *markup = HtmlToMarkup(LinksToBold(text), type != 'h', type == 'x' || type == 'k');
      ++stats->reduced;
      return true;
    }
    default:
      return false;
  }
}

// The .syn's words as entries that lead to their word: its headword in
// bold, then its text. 0, or the exit code of a .syn that does not read.
int AddSynonyms(const std::string& synPath, const std::vector<int64_t>& entryOf,
                std::vector<DictionaryEntry>* entries, ImportStats* stats) {
  if (!HostFileExists(synPath)) return 0;
  std::string bytes;
  if (!ReadAll(synPath, &bytes)) return kExitFailure;
  std::vector<Synonym> synonyms;
  std::string error;
  if (!ParseSyn(bytes, &synonyms, &error)) stats->notes += "  " + synPath + ": " + error + "\n";
  int64_t added = 0, unknown = 0;
  for (Synonym& s : synonyms) {
    if (s.entry >= entryOf.size() || entryOf[s.entry] < 0) {
      ++unknown;
      continue;
    }
    const DictionaryEntry& to = (*entries)[static_cast<size_t>(entryOf[s.entry])];
    bool repaired = false;
    DictionaryEntry e;
    e.headword = Headword(std::move(s.word), stats, &repaired);
    if (e.headword.empty() || e.headword == to.headword) continue;
    std::string shown = to.headword;
    for (auto [from, into] : {std::pair<const char*, const char*>{"&#60;", "&lt;"}, {"&#62;", "&gt;"}}) {
      for (size_t at = shown.find(from); at != std::string::npos; at = shown.find(from, at)) {
        shown.replace(at, 5, into);
      }
    }
    e.definition = "<b>" + shown + "</b><br>" + to.definition;
    e.origin = synPath + ": synonym " + std::to_string(added + unknown + 1);
    entries->push_back(std::move(e));
    ++added;
  }
  if (added > 0) stats->notes += "  " + std::to_string(added) + " synonyms (.syn) as entries that lead to their word\n";
  if (unknown > 0) stats->notes += "  " + std::to_string(unknown) + " synonyms skipped: they name no entry\n";
  return 0;
}

int ImportStardict(const std::string& ifoPath, const std::string& out, const std::string& userTitle) {
  std::string ifo;
  if (!ReadAll(ifoPath, &ifo)) return kExitFailure;
  const char kMagic[] = "StarDict's dict ifo file";
  if (ifo.compare(0, sizeof kMagic - 1, kMagic) != 0) {
    return Failure(ifoPath + ": not a .ifo file (its first line is not \"" + kMagic + "\")");
  }
  std::string bookname, sametypes, description, website, copyright;
  int offsetBits = 32;
  int64_t wordcount = -1;
  for (size_t start = 0; start < ifo.size();) {
    size_t end = ifo.find('\n', start);
    if (end == std::string::npos) end = ifo.size();
    std::string line = ifo.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "bookname") bookname = value;
    if (key == "sametypesequence") sametypes = value;
    if (key == "description") description = value;
    if (key == "website") website = value;
    if (key == "copyright") copyright = value;
    if (key == "wordcount") wordcount = std::atoll(value.c_str());
    if (key == "idxoffsetbits" && value == "64") offsetBits = 64;
  }
  const std::string base = WithoutSuffix(ifoPath, ".ifo");
  std::string idxPath = base + ".idx";
  if (!HostFileExists(idxPath) && HostFileExists(base + ".idx.gz")) idxPath = base + ".idx.gz";
  std::string dictPath = base + ".dict";
  if (!HostFileExists(dictPath) && HostFileExists(base + ".dict.dz")) dictPath = base + ".dict.dz";
  std::string idx;
  if (!ReadAll(idxPath, &idx)) return kExitFailure;
  std::string error;
  auto data = DataFile::Open(dictPath, &error);
  if (!data) return Failure(error);

  ImportStats stats;
  BuildOptions options;
  RepairUtf8(&bookname);
  options.title = bookname;
  options.name = NameFrom(bookname);
  options.about = website;
  ApplySourceInfo(StardictSourceInfo(bookname, description, copyright, website), userTitle, &options);
  std::vector<int64_t> entryOf;  // the entry made of each .idx record, or -1
  std::vector<size_t> plainEntries;
  std::vector<DictionaryEntry> entries;
  Progress progress("reading", wordcount > 0 ? wordcount : 0);
  const size_t numberBytes = offsetBits / 8 + 4;
  std::string record;
  int64_t badRecords = 0;
  for (size_t p = 0; p < idx.size();) {
    const size_t nul = idx.find('\0', p);
    if (nul == std::string::npos || idx.size() - (nul + 1) < numberBytes) {
      return Failure(idxPath + ": entry " + std::to_string(stats.read + 1) + " is cut short");
    }
    std::string word = idx.substr(p, nul - p);
    const auto* n = reinterpret_cast<const unsigned char*>(idx.data() + nul + 1);
    const uint64_t offset = BigEndian(n, offsetBits / 8);
    const uint64_t size = BigEndian(n + offsetBits / 8, 4);
    p = nul + 1 + numberBytes;
    ++stats.read;
    progress.Update(stats.read);
    entryOf.push_back(-1);
    if (!data->Read(offset, size, &record)) {
      ++badRecords;
      continue;
    }
    // Fields: with a type sequence, its types in order and no type bytes,
    // the last field running to the record's end; without one, a type byte
    // before each. Lower-case types end with a NUL, upper-case ones are a
    // 32-bit big-endian size and the bytes.
    std::vector<std::string> parts;
    std::vector<bool> plainParts;
    bool repaired = false, broken = false;
    size_t at = 0;
    for (size_t f = 0; at < record.size() || (!sametypes.empty() && f < sametypes.size()); ++f) {
      if (!sametypes.empty() && f >= sametypes.size()) break;
      const char type = sametypes.empty() ? record[at++] : sametypes[f];
      const bool last = !sametypes.empty() && f + 1 == sametypes.size();
      std::string body;
      if (type >= 'A' && type <= 'Z') {
        uint64_t len = record.size() - at;
        if (!last) {
          if (record.size() - at < 4) { broken = true; break; }
          len = BigEndian(reinterpret_cast<const unsigned char*>(record.data() + at), 4);
          at += 4;
          if (len > record.size() - at) { broken = true; break; }
        }
        at += static_cast<size_t>(len);
        ++stats.skippedFields;
        continue;
      }
      size_t end = last ? record.size() : record.find('\0', at);
      if (end == std::string::npos) end = record.size();
      body = record.substr(at, end - at);
      at = end < record.size() ? end + 1 : end;
      std::string markup;
      bool plain = false;
      if (FieldToMarkup(type, std::move(body), &stats, &repaired, &markup, &plain)) {
        if (!markup.empty()) {
          parts.push_back(std::move(markup));
          plainParts.push_back(plain);
        }
      } else {
        ++stats.skippedFields;
      }
    }
    if (broken) ++badRecords;
    DictionaryEntry e;
    bool headRepaired = false;
    e.headword = Headword(word, &stats, &headRepaired);
    stats.repaired += repaired || headRepaired;
    if (parts.size() == 1 && plainParts[0]) {
      e.definition = std::move(parts[0]);  // reflowed below, once the width is known
      plainEntries.push_back(entries.size());
    } else {
      for (size_t k = 0; k < parts.size(); ++k) {
        if (plainParts[k]) parts[k] = Reflow(parts[k], e.headword, ReflowOptions());
        e.definition += (k ? "<br>" : "") + parts[k];
      }
    }
    e.origin = idxPath + ": entry " + std::to_string(stats.read);
    entryOf.back() = static_cast<int64_t>(entries.size());
    entries.push_back(std::move(e));
  }
  progress.Done();
  if (badRecords > 0) {
    stats.notes += "  " + std::to_string(badRecords) +
                   " with a data record past the end of the data or cut short (kept as far as read)\n";
  }
  if (wordcount >= 0 && wordcount != stats.read) {
    stats.notes += "  note: the .ifo gives wordcount=" + std::to_string(wordcount) + "\n";
  }
  {
    std::vector<DictionaryEntry> plain;
    plain.reserve(plainEntries.size());
    for (size_t k : plainEntries) plain.push_back(std::move(entries[k]));
    ReflowEntries(&plain);
    for (size_t k = 0; k < plainEntries.size(); ++k) entries[plainEntries[k]] = std::move(plain[k]);
  }
  if (int bad = AddSynonyms(base + ".syn", entryOf, &entries, &stats)) return bad;
  return FinishImport(std::move(entries), std::move(options), out, std::move(stats));
}

// True when out names one of the inputs, by name or as the same file.
bool IsAnInput(const std::string& out, const std::vector<std::string>& inputs) {
  struct stat o;
  const bool outExists = stat(out.c_str(), &o) == 0;
  for (const std::string& in : inputs) {
    struct stat i;
    if (in == out || (outExists && stat(in.c_str(), &i) == 0 && i.st_dev == o.st_dev &&
                      i.st_ino == o.st_ino)) {
      return true;
    }
  }
  return false;
}

int RunImport(const Command& self, const CommandArgs& args) {
  std::vector<std::string> t = args.texts;
  std::string title;
  if (!TakeTitleOption(&t, &title)) return UsageError(self, "--title takes the dictionary's title");
  if (!t.empty() && t[0] == "dsl") {
    if (int bad = ExpectArguments(self, t, {"dsl", "FILE", "OUT.qvx"}, false, "dsl FILE OUT.qvx")) {
      return bad;
    }
    if (IsAnInput(t[2], {t[1]})) return Failure(t[2] + ": the output is also an input; it is left alone");
    return ImportDsl(t[1], t[2], title);
  }
  const bool dictd = !t.empty() && t[0] == "dictd";
  const bool stardict = !t.empty() && t[0] == "stardict";
  if (t.empty()) return UsageError(self, "import takes a format, dictd, stardict or dsl, first");
  if (!dictd && !stardict) {
    return UsageError(self, "import takes a format, dictd, stardict or dsl, first, not '" + t[0] + "'");
  }
  if (dictd) {
    if (int bad = ExpectArguments(self, t, {"dictd", "INDEX", "DATA", "OUT.qvx"}, false,
                                  "dictd INDEX DATA OUT.qvx")) {
      return bad;
    }
  } else if (int bad = ExpectArguments(self, t, {"stardict", "FILE.ifo", "OUT.qvx"}, false,
                                         "stardict FILE.ifo OUT.qvx")) {
    return bad;
  }
  std::vector<std::string> inputs(t.begin() + 1, t.end() - 1);
  if (stardict) {
    const std::string base = WithoutSuffix(t[1], ".ifo");
    for (const char* suffix : {".idx", ".idx.gz", ".dict", ".dict.dz", ".syn"}) inputs.push_back(base + suffix);
  }
  if (IsAnInput(t.back(), inputs)) {
    return Failure(t.back() + ": the output is also an input; it is left alone");
  }
  return dictd ? ImportDictd(t[1], t[2], t[3], title) : ImportStardict(t[1], t[2], title);
}

const CommandRegistrar kRegistrar(
    {"import", "dictd INDEX DATA OUT.qvx | stardict FILE.ifo OUT.qvx",
     "Imports a dictionary of another format, dictd or StarDict, into OUT.qvx.\n"
     "dictd takes the .index and the .dict or .dict.dz data. StarDict takes the "
     ".ifo, beside its .idx (or .idx.gz) and .dict (or .dict.dz); its plain text, "
     "HTML and markup fields are taken, pictures and sounds left out. Plain text "
     "is escaped and HTML reduced to what the reader shows; entries under one "
     "headword are numbered (bank<sup>1</sup>, bank<sup>2</sup>), and a headword "
     "over 199 bytes is skipped.\n"
     "It prints a summary: the entries, what was skipped, the file's size, H and "
     "D.",
     {},
     &RunImport});

}  // namespace
}  // namespace qvx
