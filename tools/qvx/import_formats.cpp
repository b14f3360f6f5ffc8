#include "tools/qvx/import_formats.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/engine/dictionary_format.h"

#include "tools/qvx/command.h"
#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/utf8_check.h"

namespace qvx {
namespace {

// An .ifo file is a few lines of text.
constexpr size_t kMaxIfoBytes = 1 << 20;
// An index line holds a headword and two numbers; one over this is not one.
constexpr size_t kMaxIndexLine = kHeadwordBlockBytes + 64;
// A StarDict headword's bytes, however many spaces they collapse to.
constexpr size_t kMaxIdxWord = 1 << 16;
// The database's own entries (00-database-*) are read as far as this.
constexpr uint64_t kMaxHeaderEntry = 1 << 16;

// The held text would pass kMaxImportBytes: the one line that says so.
int TooMuch(const std::string& path) {
  return Failure(path + ": its entries hold more than 2 GiB of text, more than a dictionary " +
                 "file can hold; nothing written");
}

// A headword as the reader stores it, repaired when it was not UTF-8.
std::string Headword(std::string raw, bool* repaired) {
  *repaired = RepairUtf8(&raw);
  return HeadwordToMarkup(raw);
}

// The name field holds at most 49 bytes, cut on a character boundary.
std::string NameFrom(const std::string& title) {
  if (title.size() <= 49) return title;
  size_t cut = 49;
  while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
  return title.substr(0, cut);
}

// What became of the data of one range: the definition made of it (an index
// into ImportSet::definitions) or why there is none, and what was counted
// on the way; each entry pointing at it counts the same.
struct RangeResult {
  int32_t definition = -1;
  bool missing = false;    // past the end of the data, or it does not inflate
  bool nul = false;        // a NUL byte in the definition
  bool huge = false;       // over kMaxDefinitionBytes as markup
  bool repaired = false;
  bool broken = false;     // a StarDict record cut short
  int32_t reduced = 0;
  int32_t skippedFields = 0;
};

// Keeps markup as the definition of range k, or counts why it cannot be one.
// False when the import would then hold too much.
bool Keep(std::string markup, RangeResult* result, ImportSet* set) {
  if (markup.find('\0') != std::string::npos) {
    result->nul = true;
  } else if (markup.size() > kMaxDefinitionBytes) {
    result->huge = true;
  } else {
    // Held to the end: little room for growth.
    if (markup.capacity() > markup.size() + markup.size() / 4 + 32) markup.shrink_to_fit();
    set->heldBytes += static_cast<int64_t>(markup.size());
    result->definition = static_cast<int32_t>(set->definitions.size());
    set->definitions.push_back(std::move(markup));
  }
  return set->heldBytes <= kMaxImportBytes;
}

// Counts what the range of an entry says about it; false when the entry has
// no definition.
bool CountRange(const RangeResult& r, bool headwordRepaired, ImportStats* stats) {
  stats->skippedNul += r.nul;
  stats->skippedHuge += r.huge;
  if (r.definition < 0) return false;
  stats->repaired += r.repaired || headwordRepaired;
  stats->reduced += r.reduced;
  stats->skippedFields += r.skippedFields;
  return true;
}

// The entries as they are read, with the range of each. Only what can go
// into the output is held: an entry without a headword, or with one the
// reader cannot hold, is counted and dropped at once, and so is one equal to
// an earlier entry in both headword and range (the same text).
class Gatherer {
 public:
  enum class Result { kAdded, kDropped, kTooMuch };

  explicit Gatherer(std::string origin)
      : seen_(0, Hash{this}, Equal{this}) {
    set.origin = std::move(origin);
  }
  Gatherer(const Gatherer&) = delete;
  Gatherer& operator=(const Gatherer&) = delete;

  Result Add(std::string_view word, int32_t range, int64_t line, ImportStats* stats) {
    bool repaired = false;
    ImportEntry e;
    e.headword = Headword(std::string(word), &repaired);
    e.line = line;
    if (e.headword.empty()) {
      ++stats->skippedEmpty;
      return Result::kDropped;
    }
    if (e.headword.find('\0') != std::string::npos) {
      ++stats->skippedNul;
      return Result::kDropped;
    }
    if (!HeadwordFits(e.headword)) {
      ++stats->skippedLong;
      return Result::kDropped;
    }
    set.entries.push_back(std::move(e));
    rangeOf.push_back(range);
    if (!seen_.insert(set.entries.size() - 1).second) {
      set.entries.pop_back();
      rangeOf.pop_back();
      ++stats->merged;
      return Result::kDropped;
    }
    headRepaired.push_back(repaired);
    set.heldBytes += static_cast<int64_t>(set.entries.back().headword.size());
    return set.heldBytes > kMaxImportBytes ? Result::kTooMuch : Result::kAdded;
  }

  // Drops what only reading needed.
  void Release() {
    decltype(seen_)(0, Hash{this}, Equal{this}).swap(seen_);
    std::vector<int32_t>().swap(rangeOf);
  }

  ImportSet set;
  std::vector<int32_t> rangeOf;     // each entry's range
  std::vector<bool> headRepaired;   // each entry's headword was repaired

 private:
  struct Hash {
    const Gatherer* g;
    size_t operator()(size_t i) const {
      return std::hash<std::string>{}(g->set.entries[i].headword) * 1000003u ^
             static_cast<size_t>(g->rangeOf[i]);
    }
  };
  struct Equal {
    const Gatherer* g;
    bool operator()(size_t a, size_t b) const {
      return g->rangeOf[a] == g->rangeOf[b] &&
             g->set.entries[a].headword == g->set.entries[b].headword;
    }
  };
  std::unordered_set<size_t, Hash, Equal> seen_;
};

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

}  // namespace

int ImportDictd(const std::string& indexPath, const std::string& dataPath, const std::string& out) {
  std::string error;
  auto index = ByteStream::Open(indexPath, &error);
  if (!index) return Failure(error);
  auto data = DataFile::Open(dataPath, &error);
  if (!data) return Failure(error);

  ImportStats stats;
  BuildOptions options;
  Gatherer gathered(indexPath + ":");
  ImportSet& set = gathered.set;
  DataRanges ranges;
  struct Header {
    std::string word;
    int32_t range;
    int64_t line;
  };
  std::vector<Header> headers;
  std::vector<bool> headerRange;    // by range: a header entry reads it
  std::vector<std::string> headerText;
  Progress progress("reading", 0);
  int64_t lineNumber = 0, badLines = 0, firstBad = INT64_MAX;
  auto bad = [&](int64_t line) {
    ++badLines;
    firstBad = std::min(firstBad, line);
  };
  RecordReader lines(*index, '\n', 0, kMaxIndexLine);
  for (bool more = true; more;) {
    std::string_view line, tail;
    const RecordReader::Result r = lines.Next(&line, &tail);
    if (r == RecordReader::Result::kEnd) break;
    if (r == RecordReader::Result::kDamaged) return Failure(indexPath + ": does not inflate");
    more = r != RecordReader::Result::kCutShort;
    ++lineNumber;
    progress.Update(lineNumber);
    if (r == RecordReader::Result::kTooLong) {
      ++stats.read;
      bad(lineNumber);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    ++stats.read;
    const size_t t1 = line.find('\t');
    const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    uint64_t offset = 0, length = 0;
    if (t2 == std::string_view::npos || !ParseBase64(line.substr(t1 + 1, t2 - t1 - 1), &offset) ||
        !ParseBase64(line.substr(t2 + 1, line.find('\t', t2 + 1) - t2 - 1), &length)) {
      bad(lineNumber);
      continue;
    }
    std::string word(line.substr(0, t1));
    // The database's own entries describe it: its short name is the title.
    if (word.rfind("00-database-", 0) == 0 || word.rfind("00database", 0) == 0) {
      const int32_t k = ranges.Add(offset, std::min(length, kMaxHeaderEntry));
      if (static_cast<size_t>(k) >= headerRange.size()) headerRange.resize(k + 1, false);
      headerRange[k] = true;
      headers.push_back({std::move(word), k, lineNumber});
      continue;
    }
    if (data->PastTheEnd(offset, length)) {
      bad(lineNumber);
      continue;
    }
    if (length > kMaxDefinitionBytes) {
      ++stats.skippedHuge;
      continue;
    }
    if (gathered.set.entries.size() >= INT32_MAX) {
      return Failure(indexPath + ": more entries than a dictionary holds");
    }
    if (gathered.Add(word, ranges.Add(offset, length), lineNumber, &stats) ==
        Gatherer::Result::kTooMuch) {
      return TooMuch(indexPath);
    }
  }
  progress.Done();
  stats.trailingBytes += index->trailingBytes();

  std::vector<RangeResult> results(ranges.size());
  headerRange.resize(ranges.size(), false);
  headerText.resize(ranges.size());
  Progress reading("reading the data", static_cast<int64_t>(ranges.size()));
  int64_t done = 0;
  const bool fits = ranges.ReadAll(*data, [&](int32_t k, std::string* text) {
    reading.Update(++done);
    RangeResult& r = results[static_cast<size_t>(k)];
    if (text == nullptr) {
      r.missing = true;
      return true;
    }
    if (headerRange[k]) headerText[k] = *text;
    r.repaired = RepairUtf8(text);
    return Keep(PlainToMarkup(*text), &r, &set);
  });
  reading.Done();
  if (!fits) return TooMuch(dataPath);
  stats.trailingBytes += data->trailingBytes();

  int64_t headerCount = 0;
  for (const Header& h : headers) {
    const std::string& text = headerText[static_cast<size_t>(h.range)];
    if (results[static_cast<size_t>(h.range)].missing) {
      bad(h.line);
      continue;
    }
    ++headerCount;
    // The text may begin by repeating the entry's own name.
    std::string first = FirstLine(text);
    if (first == h.word) {
      first = FirstLine(text.substr(std::min(text.size(), text.find(h.word) + h.word.size())));
    }
    if ((h.word == "00-database-short" || h.word == "00databaseshort") && !first.empty()) {
      options.title = first;
      options.name = NameFrom(first);
    } else if ((h.word == "00-database-url" || h.word == "00databaseurl") && !first.empty()) {
      options.about = first;
    }
  }
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const RangeResult& r = results[static_cast<size_t>(gathered.rangeOf[i])];
    if (r.missing) bad(set.entries[i].line);
    if (CountRange(r, gathered.headRepaired[i], &stats)) set.entries[i].definition = r.definition;
  }
  // Only the entries and their definitions go on.
  ranges = DataRanges();
  std::vector<RangeResult>().swap(results);
  gathered.Release();
  std::vector<std::string>().swap(headerText);
  if (badLines > 0) {
    stats.notes += "  " + std::to_string(badLines) +
                   " skipped: index line not understood or pointing past the data (first at " +
                   indexPath + ":" + std::to_string(firstBad) + ")\n";
  }
  if (headerCount > 0) {
    stats.notes += "  " + std::to_string(headerCount) +
                   " database entries (00-database-*) taken as the header\n";
  }
  return FinishImport(std::move(set), std::move(options), out, std::move(stats));
}

namespace {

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

// The whole of a small text file (inflated when it is gzip), at most limit
// bytes; false after printing why not.
[[nodiscard]] bool ReadSmall(const std::string& path, size_t limit, std::string* text,
                             ImportStats* stats) {
  std::string error;
  auto file = ByteStream::Open(path, &error);
  if (!file) {
    Failure(error);
    return false;
  }
  std::string piece;
  for (;;) {
    const ByteStream::Result r = file->Next(&piece);
    if (r == ByteStream::Result::kEnd) break;
    if (r == ByteStream::Result::kDamaged) {
      Failure(path + (file->gzip() ? ": does not inflate" : ": read failed"));
      return false;
    }
    if (text->size() + piece.size() > limit) {
      Failure(path + ": longer than " + std::to_string(limit >> 10) + " KiB" +
              (file->gzip() ? " inflated" : "") + "; not an .ifo file");
      return false;
    }
    *text += piece;
  }
  stats->trailingBytes += file->trailingBytes();
  return true;
}

// One field of a data record as markup; false when the reader cannot show
// its kind.
bool FieldToMarkup(char type, std::string text, RangeResult* r, std::string* markup) {
  switch (type) {
    case 'm': case 'l': case 'y':
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = PlainToMarkup(text);
      return true;
    case 't':
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = "[" + PlainToMarkup(text) + "]";
      return true;
    case 'h': case 'g': case 'x': case 'k': {
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = HtmlToMarkup(text, type != 'h', type == 'x' || type == 'k');
      ++r->reduced;
      return true;
    }
    default:
      return false;
  }
}

// A data record as a definition. Fields: with a type sequence, its types in
// order and no type bytes, the last field running to the record's end;
// without one, a type byte before each. Lower-case types end with a NUL,
// upper-case ones are a 32-bit big-endian size and the bytes.
std::string RecordToMarkup(const std::string& record, const std::string& sametypes,
                           RangeResult* r) {
  std::string definition;
  size_t at = 0;
  for (size_t f = 0; at < record.size() || (!sametypes.empty() && f < sametypes.size()); ++f) {
    if (!sametypes.empty() && f >= sametypes.size()) break;
    const char type = sametypes.empty() ? record[at++] : sametypes[f];
    const bool last = !sametypes.empty() && f + 1 == sametypes.size();
    if (type >= 'A' && type <= 'Z') {
      uint64_t len = record.size() - at;
      if (!last) {
        if (record.size() - at < 4) { r->broken = true; break; }
        len = BigEndian(reinterpret_cast<const unsigned char*>(record.data() + at), 4);
        at += 4;
        if (len > record.size() - at) { r->broken = true; break; }
      }
      at += static_cast<size_t>(len);
      ++r->skippedFields;
      continue;
    }
    size_t end = last ? record.size() : record.find('\0', at);
    if (end == std::string::npos) end = record.size();
    std::string body = record.substr(at, end - at);
    at = end < record.size() ? end + 1 : end;
    std::string markup;
    if (FieldToMarkup(type, std::move(body), r, &markup)) {
      if (!markup.empty()) definition += (definition.empty() ? "" : "<br>") + markup;
    } else {
      ++r->skippedFields;
    }
  }
  return definition;
}

}  // namespace

int ImportStardict(const std::string& ifoPath, const std::string& out) {
  ImportStats stats;
  std::string ifo;
  if (!ReadSmall(ifoPath, kMaxIfoBytes, &ifo, &stats)) return kExitFailure;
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
  std::string error;
  auto idx = ByteStream::Open(idxPath, &error);
  if (!idx) return Failure(error);
  auto data = DataFile::Open(dictPath, &error);
  if (!data) return Failure(error);

  BuildOptions options;
  RepairUtf8(&bookname);
  options.title = bookname;
  options.name = NameFrom(bookname);
  options.about = website;
  Gatherer gathered(idxPath + ": entry ");
  ImportSet& set = gathered.set;
  DataRanges ranges;
  Progress progress("reading", wordcount > 0 ? wordcount : 0);
  const size_t numberBytes = offsetBits / 8 + 4;
  RecordReader records(*idx, '\0', numberBytes, kMaxIdxWord);
  int64_t pastTheEnd = 0;
  for (;;) {
    std::string_view word, numbers;
    const RecordReader::Result r = records.Next(&word, &numbers);
    if (r == RecordReader::Result::kEnd) break;
    if (r == RecordReader::Result::kDamaged) return Failure(idxPath + ": does not inflate");
    if (r == RecordReader::Result::kCutShort) {
      return Failure(idxPath + ": entry " + std::to_string(stats.read + 1) + " is cut short");
    }
    ++stats.read;
    progress.Update(stats.read);
    if (r == RecordReader::Result::kTooLong) {
      ++stats.skippedLong;
      continue;
    }
    const auto* n = reinterpret_cast<const unsigned char*>(numbers.data());
    const uint64_t offset = BigEndian(n, offsetBits / 8);
    const uint64_t size = BigEndian(n + offsetBits / 8, 4);
    if (data->PastTheEnd(offset, size)) {
      ++pastTheEnd;
      continue;
    }
    if (size > kMaxDefinitionBytes) {
      ++stats.skippedHuge;
      continue;
    }
    if (gathered.set.entries.size() >= INT32_MAX) {
      return Failure(idxPath + ": more entries than a dictionary holds");
    }
    if (gathered.Add(word, ranges.Add(offset, size), stats.read, &stats) ==
        Gatherer::Result::kTooMuch) {
      return TooMuch(idxPath);
    }
  }
  progress.Done();
  stats.trailingBytes += idx->trailingBytes();

  std::vector<RangeResult> results(ranges.size());
  Progress reading("reading the data", static_cast<int64_t>(ranges.size()));
  int64_t done = 0;
  const bool fits = ranges.ReadAll(*data, [&](int32_t k, std::string* record) {
    reading.Update(++done);
    RangeResult& r = results[static_cast<size_t>(k)];
    if (record == nullptr) {
      r.missing = true;
      return true;
    }
    return Keep(RecordToMarkup(*record, sametypes, &r), &r, &set);
  });
  reading.Done();
  if (!fits) return TooMuch(dictPath);
  stats.trailingBytes += data->trailingBytes();

  int64_t badRecords = pastTheEnd;
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const RangeResult& r = results[static_cast<size_t>(gathered.rangeOf[i])];
    badRecords += r.missing || r.broken;
    if (CountRange(r, gathered.headRepaired[i], &stats)) set.entries[i].definition = r.definition;
  }
  ranges = DataRanges();
  std::vector<RangeResult>().swap(results);
  gathered.Release();
  if (badRecords > 0) {
    stats.notes += "  " + std::to_string(badRecords) +
                   " with a data record past the end of the data or cut short (kept as far as read)\n";
  }
  if (wordcount >= 0 && wordcount != stats.read) {
    stats.notes += "  note: the .ifo gives wordcount=" + std::to_string(wordcount) + "\n";
  }
  return FinishImport(std::move(set), std::move(options), out, std::move(stats));
}

}  // namespace qvx
