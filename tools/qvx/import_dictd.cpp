// qvx import dictd: a dictd database (.index and .dict or .dict.dz) as a
// dictionary file.

#include "tools/qvx/import_formats.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/engine/dictionary_format.h"
#include "tools/qvx/command.h"
#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/import_gather.h"
#include "tools/qvx/source_info.h"

namespace qvx {
namespace {

// An index line holds a headword and two numbers; one over this is not one.
constexpr size_t kMaxIndexLine = kHeadwordBlockBytes + 64;
// The database's own entries (00-database-*) are read as far as this.
constexpr uint64_t kMaxHeaderEntry = 1 << 16;

// A number in the index's base-64 digits; false when text is not one.
bool ParseBase64(std::string_view text, uint64_t* value) {
  // Each digit's value is its position in this string, the first digit being the most significant:
  // "BA" is 1 * 64 + 0 = 64.
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Ten digits of six bits make 60 bits, so the sum below cannot overflow 64.
  if (text.empty() || text.size() > 10) return false;
  *value = 0;
  for (char c : text) {
    // strchr also finds the string's closing NUL, so a NUL byte would pass as a digit of value 64
    // without the test of c.
    const char* at = c ? std::strchr(kDigits, c) : nullptr;
    if (!at) return false;
    *value = *value * 64 + static_cast<uint64_t>(at - kDigits);
  }
  return true;
}

}  // namespace

// Works in three steps: the index is read whole and each usable line becomes an entry and a byte
// range; the ranges are then read from the data; last, each entry looks up the result of its
// range. Bad lines are counted and skipped, while damage to the index or too much text ends the
// import.
int ImportDictd(const std::string& indexPath, const std::string& dataPath, const std::string& out,
                const std::string& userTitle) {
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
  // The minimum is kept because bad() is called again after the index is read, for ranges that
  // proved missing, and those lines can come before ones already counted.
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
    // A last line that was cut short is still handled below; only then does the loop end.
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
    // With no first TAB, t2 becomes npos too, so the one test below covers both.
    const size_t t2 = t1 == std::string_view::npos ? t1 : line.find('\t', t1 + 1);
    uint64_t offset = 0, length = 0;
    // A fourth field is allowed and ignored. Without one, find gives npos and substr stops at the
    // end of the line.
    if (t2 == std::string_view::npos || !ParseBase64(line.substr(t1 + 1, t2 - t1 - 1), &offset) ||
        !ParseBase64(line.substr(t2 + 1, line.find('\t', t2 + 1) - t2 - 1), &length)) {
      bad(lineNumber);
      continue;
    }
    std::string word(line.substr(0, t1));
    // The database's own entries describe it: its short name is the title.
    if (word.rfind("00-database-", 0) == 0 || word.rfind("00database", 0) == 0) {
      // A header entry skips the checks on position and size below: its length is capped here, and
      // a range that cannot be read shows up as missing later.
      const int32_t k = ranges.Add(offset, std::min(length, kMaxHeaderEntry));
      if (static_cast<size_t>(k) >= headerRange.size()) headerRange.resize(k + 1, false);
      headerRange[k] = true;
      headers.push_back({std::move(word), k, lineNumber});
      continue;
    }
    // Tested before the size, so a line pointing past the data counts as bad, not as huge.
    if (data->PastTheEnd(offset, length)) {
      bad(lineNumber);
      continue;
    }
    // Must come before ranges.Add, or the long text would be read after all.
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
  // Ranges added after the last header entry have no flag yet; without this, headerRange[k] below
  // could run past the end.
  headerRange.resize(ranges.size(), false);
  headerText.resize(ranges.size());
  // The text is reflowed into paragraphs.
  RangeReflow reflow(&gathered, &results);
  Progress reading("reading the data", static_cast<int64_t>(ranges.size()));
  int64_t done = 0;
  const bool fits = ranges.ReadAll(*data, [&](int32_t k, std::string* text) {
    reading.Update(++done);
    RangeResult& r = results[static_cast<size_t>(k)];
    // A null text marks a range that could not be read. Returning true goes on with the others;
    // false would end the reading as too much.
    if (text == nullptr) {
      r.missing = true;
      return true;
    }
    // Copied first, because reflow gets the string itself by pointer.
    if (headerRange[k]) headerText[k] = *text;
    return reflow.Add(k, text);
  });
  reading.Done();
  if (!fits || !reflow.Finish()) return TooMuch(dataPath);
  stats.trailingBytes += data->trailingBytes();

  int64_t headerCount = 0;
  std::map<std::string, std::string> database;
  for (const Header& h : headers) {
    const std::string& text = headerText[static_cast<size_t>(h.range)];
    if (results[static_cast<size_t>(h.range)].missing) {
      bad(h.line);
      continue;
    }
    ++headerCount;
    // When a header word comes twice, the later text replaces the earlier.
    database[h.word] = text;
  }
  ApplySourceInfo(DictdSourceInfo(database), userTitle, &options);
  for (size_t i = 0; i < set.entries.size(); ++i) {
    const RangeResult& r = results[static_cast<size_t>(gathered.rangeOf[i])];
    // Counted by entry, not by range: two lines pointing at one missing range are two bad lines.
    if (r.missing) bad(set.entries[i].line);
    if (CountRange(r, gathered.headRepaired[i], &stats)) set.entries[i].definition = r.definition;
  }
  // Only the entries and their definitions go on.
  ranges = DataRanges();
  // Swapping with an empty vector gives the memory back before encoding; clear() would keep the
  // capacity.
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


}  // namespace qvx
