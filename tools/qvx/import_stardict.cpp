// qvx import stardict: a StarDict dictionary (.ifo, .idx and .dict, each
// perhaps gzip) as a dictionary file.

#include "tools/qvx/import_formats.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/engine/dictionary_format.h"
#include "tools/qvx/command.h"
#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/import_gather.h"
#include "tools/qvx/reflow.h"
#include "tools/qvx/source_info.h"

namespace qvx {
namespace {

// An .ifo file is a few lines of text.
constexpr size_t kMaxIfoBytes = 1 << 20;
// A StarDict headword's bytes, however many spaces they collapse to.
constexpr size_t kMaxIdxWord = 1 << 16;

// Shifts the bytes in from the most significant end, so 00 00 01 02 gives 258. The callers ask for
// 4 or 8 bytes, which the 64-bit result holds; unsigned bytes keep values over 0x7F from being
// sign-extended.
uint64_t BigEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) v = v << 8 | p[k];
  return v;
}

// A path must be longer than the suffix to lose it: "d/s.ifo" gives "d/s", while a bare ".ifo"
// comes back whole.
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
    // Tested before the piece is added, so text never grows past limit, however much a small gzip
    // file would inflate to.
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
      // Beside other fields: its lines kept, its references bold.
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = Reflow(text, "", ReflowOptions());
      return true;
    case 't':
      // RepairUtf8 stands left of the || here and in the other cases: with the operands swapped, a
      // field after a repaired one would not be repaired itself.
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = "[" + PlainToMarkup(text) + "]";
      return true;
    // For 'h' a line break in the source is only a space; for the other three it is kept as a
    // break. 'x' and 'k' also have their XDXF tags read. The count is one a field, not one a
    // record.
    case 'h': case 'g': case 'x': case 'k': {
      r->repaired = RepairUtf8(&text) || r->repaired;
      *markup = HtmlToMarkup(LinksToBold(text), type != 'h', type == 'x' || type == 'k');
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
  // With a type sequence the loop runs once for each type, even when the data ends early (the
  // remaining lower-case fields are then empty), and ignores bytes left after the last. Without
  // one it runs until the bytes are used up.
  for (size_t f = 0; at < record.size() || (!sametypes.empty() && f < sametypes.size()); ++f) {
    if (!sametypes.empty() && f >= sametypes.size()) break;
    const char type = sametypes.empty() ? record[at++] : sametypes[f];
    const bool last = !sametypes.empty() && f + 1 == sametypes.size();
    if (type >= 'A' && type <= 'Z') {
      // The last field of a sequence has no size before it, so its length is whatever remains of
      // the record.
      uint64_t len = record.size() - at;
      if (!last) {
        if (record.size() - at < 4) { r->broken = true; break; }
        len = BigEndian(reinterpret_cast<const unsigned char*>(record.data() + at), 4);
        at += 4;
        // Compared with what remains rather than by adding len to at, so a huge size cannot carry
        // at past the end. The fields already turned into markup are still returned.
        if (len > record.size() - at) { r->broken = true; break; }
      }
      at += static_cast<size_t>(len);
      ++r->skippedFields;
      continue;
    }
    // A NUL inside the last field of a sequence stays in its body. Elsewhere the field stops at
    // the first NUL, or at the record's end when there is none.
    size_t end = last ? record.size() : record.find('\0', at);
    if (end == std::string::npos) end = record.size();
    std::string body = record.substr(at, end - at);
    // Steps over the NUL, but stops at the record's size when there was none, so the next substr
    // starts within the record.
    at = end < record.size() ? end + 1 : end;
    std::string markup;
    if (FieldToMarkup(type, std::move(body), r, &markup)) {
      // The break goes only between fields that gave markup, so an empty or skipped field leaves
      // no blank line.
      if (!markup.empty()) definition += (definition.empty() ? "" : "<br>") + markup;
    } else {
      ++r->skippedFields;
    }
  }
  return definition;
}

// The synonyms of a .syn file (records of a NUL-terminated word and the
// 32-bit big-endian number of the .idx record it leads to) as entries that
// read their word's text. 0, or the exit code after a message.
int AddSynonyms(const std::string& synPath, const std::vector<int32_t>& rangeOfRecord,
                Gatherer* gathered, ImportStats* stats) {
  // The .syn file is optional: a dictionary without one is no failure.
  if (!HostFileExists(synPath)) return 0;
  std::string error;
  auto syn = ByteStream::Open(synPath, &error);
  if (!syn) return Failure(error);
  RecordReader records(*syn, '\0', 4, kMaxIdxWord);
  int64_t added = 0, unknown = 0, number = 0;
  for (;;) {
    std::string_view word, numbers;
    const RecordReader::Result r = records.Next(&word, &numbers);
    if (r == RecordReader::Result::kEnd) break;
    if (r == RecordReader::Result::kDamaged) return Failure(synPath + ": does not inflate");
    // Unlike a cut .idx, this does not fail the import: the synonyms before the cut are kept.
    // After five whole records the note names synonym 6.
    if (r == RecordReader::Result::kCutShort) {
      stats->notes += "  " + synPath + ": synonym " + std::to_string(number + 1) + " is cut short\n";
      break;
    }
    ++number;
    if (r == RecordReader::Result::kTooLong) {
      ++unknown;
      continue;
    }
    const uint64_t record = BigEndian(reinterpret_cast<const unsigned char*>(numbers.data()), 4);
    // The size test must come first, as the number is read from the file and may be anything. A
    // range of -1 marks an .idx record that was itself skipped.
    if (record >= rangeOfRecord.size() || rangeOfRecord[record] < 0) {
      ++unknown;
      continue;
    }
    // The synonym shares its word's range, and so its one definition. The line given is the
    // one-based .idx record number, as for the word itself.
    const Gatherer::Result g = gathered->Add(word, rangeOfRecord[record],
                                             static_cast<int64_t>(record) + 1, stats);
    if (g == Gatherer::Result::kTooMuch) return TooMuch(synPath);
    added += g == Gatherer::Result::kAdded;
  }
  stats->trailingBytes += syn->trailingBytes();
  if (added > 0) {
    stats->notes += "  " + std::to_string(added) + " synonyms (.syn) as entries of their word's text\n";
  }
  if (unknown > 0) {
    stats->notes += "  " + std::to_string(unknown) + " synonyms skipped: no entry of theirs was read\n";
  }
  return 0;
}

}  // namespace

// Works in passes that depend on each other: the .ifo gives the types and the offset width, the
// .idx gives entries and data ranges, the .syn adds entries to those ranges, then the ranges are
// read and each entry takes the definition of its range. The output path is used only by
// FinishImport at the end, so an earlier return leaves it alone.
int ImportStardict(const std::string& ifoPath, const std::string& out, const std::string& userTitle) {
  ImportStats stats;
  std::string ifo;
  if (!ReadSmall(ifoPath, kMaxIfoBytes, &ifo, &stats)) return kExitFailure;
  const char kMagic[] = "StarDict's dict ifo file";
  // Only the start of the file is compared, without the terminating NUL, so a line ending of
  // either kind may follow.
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
    // Split at the first '=', so a value may hold more of them, as a website's may. Lines without
    // one are passed over, and a repeated key takes its last value.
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
  // The plain file wins when both are there. With neither, the plain name stays and is the one the
  // error gives.
  if (!HostFileExists(idxPath) && HostFileExists(base + ".idx.gz")) idxPath = base + ".idx.gz";
  std::string dictPath = base + ".dict";
  if (!HostFileExists(dictPath) && HostFileExists(base + ".dict.dz")) dictPath = base + ".dict.dz";
  std::string error;
  auto idx = ByteStream::Open(idxPath, &error);
  if (!idx) return Failure(error);
  auto data = DataFile::Open(dictPath, &error);
  if (!data) return Failure(error);

  BuildOptions options;
  ApplySourceInfo(StardictSourceInfo(bookname, description, copyright, website), userTitle, &options);
  Gatherer gathered(idxPath + ": entry ");
  ImportSet& set = gathered.set;
  DataRanges ranges;
  Progress progress("reading", wordcount > 0 ? wordcount : 0);
  // After each word come the offset and a 32-bit size: 8 bytes in all, or 12 with 64-bit offsets.
  const size_t numberBytes = offsetBits / 8 + 4;
  RecordReader records(*idx, '\0', numberBytes, kMaxIdxWord);
  int64_t pastTheEnd = 0;
  std::vector<int32_t> rangeOfRecord;  // each .idx record's range, or -1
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
    // Every whole record gets a place here, skipped or not, because the .syn file refers to
    // records by number; leaving one out would shift all later synonyms to the wrong word.
    rangeOfRecord.push_back(-1);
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
    // Skipped before its range is added, so the oversized data is never asked for.
    if (size > kMaxDefinitionBytes) {
      ++stats.skippedHuge;
      continue;
    }
    if (gathered.set.entries.size() >= INT32_MAX) {
      return Failure(idxPath + ": more entries than a dictionary holds");
    }
    // Set before the headword is judged: when Gatherer drops the word, say for its length, a
    // synonym can still lead to its text.
    rangeOfRecord.back() = ranges.Add(offset, size);
    if (gathered.Add(word, rangeOfRecord.back(), stats.read, &stats) ==
        Gatherer::Result::kTooMuch) {
      return TooMuch(idxPath);
    }
  }
  progress.Done();
  stats.trailingBytes += idx->trailingBytes();
  if (int bad = AddSynonyms(base + ".syn", rangeOfRecord, &gathered, &stats)) return bad;

  std::vector<RangeResult> results(ranges.size());
  // A dictionary of plain text alone is reflowed into paragraphs.
  const bool plainOnly = sametypes.size() == 1 && std::strchr("mly", sametypes[0]) != nullptr;
  // Made only now because its constructor looks up the first entry of each range, so the entries
  // must be complete. It refers to results, which must not be resized from here on.
  RangeReflow reflow(&gathered, &results);
  Progress reading("reading the data", static_cast<int64_t>(ranges.size()));
  int64_t done = 0;
  const bool fits = ranges.ReadAll(*data, [&](int32_t k, std::string* record) {
    reading.Update(++done);
    RangeResult& r = results[static_cast<size_t>(k)];
    if (record == nullptr) {
      r.missing = true;
      return true;
    }
    if (plainOnly) return reflow.Add(k, record);
    return Keep(RecordToMarkup(*record, sametypes, &r), &r, &set);
  });
  reading.Done();
  // The queue may still hold text after the last range is read; Finish must run before the loop
  // below looks at results.
  if (!fits || !reflow.Finish()) return TooMuch(dictPath);
  stats.trailingBytes += data->trailingBytes();

  int64_t badRecords = pastTheEnd;
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const RangeResult& r = results[static_cast<size_t>(gathered.rangeOf[i])];
    // Counted for each entry, so one bad range read by three entries adds three.
    badRecords += r.missing || r.broken;
    if (CountRange(r, gathered.headRepaired[i], &stats)) set.entries[i].definition = r.definition;
  }
  // Frees what the loop above needed before the dictionary is built. Release empties rangeOf, so
  // it cannot move ahead of that loop.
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
