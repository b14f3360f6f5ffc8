// qvx mywords FILE [--dictionary FILE.qvx] [--csv]: a MyWord list file in
// readable form, or as CSV.

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/file_word_list.h"
#include "platform/sys/file_system.h"
#include "platform/sys/little_endian.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

// The version field a list file holds (file bytes 4..7), read apart from the
// list: a list that refuses the file keeps none of its header. False when
// the file has no whole version field.
bool ReadFileVersion(const std::string& path, int32_t* version) {
  // Both the signature bytes and the version must be there: a file of 7 bytes gives false and
  // leaves *version untouched.
  std::unique_ptr<ReadFile> file = CurrentFileSystem().OpenRead(PathFromHost(path));
  uint8_t bytes[8];
  if (!file || ReadFully(*file, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) {
    return false;
  }
  *version = GetInt32(bytes + 4);
  return true;
}

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string FormatTime(int32_t seconds) {
  // The 32-bit count is widened to time_t because gmtime_r takes a pointer to one. 86400 gives
  // "1970-01-02 00:00:00", which is 19 characters and a terminator, well within the buffer.
  std::time_t t = seconds;
  std::tm tm{};
  if (gmtime_r(&t, &tm) == nullptr) return std::to_string(seconds);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// A value with no case here still gets a word. The caller prints the number beside it, so an
// unknown order can still be told from another.
const char* OrderName(int32_t order) {
  switch (order) {
    case kSortOldestFirst: return "oldest first";
    case kSortNewestFirst: return "newest first";
    case kSortByIndex: return "alphabetical";
    case kSortByIndexDescending: return "reverse alphabetical";
    case kSortRandom: return "random";
    default: return "unrecognised";
  }
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text) {
  // Text with none of these characters goes out as it is. Otherwise it is wrapped in quotes and
  // each inner quote is doubled, so 6" wide becomes "6"" wide".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The entry number comes from the list file, which may have been made with another dictionary, so
// it is checked against this one before the headword is read. With 100 entries, 99 is the last
// accepted and 100 gives the placeholder. The pointer must not be null; callers test for a
// dictionary first.
std::string HeadwordOf(FileDictionary* d, int32_t entry) {
  if (entry < 0 || entry >= d->GetCount()) return "(no such entry)";
  return ToUtf8(d->GetHeadwordText(entry));
}

int RunMyWords(const Command& self, const CommandArgs& args) {
  const bool withDictionary = args.Has("--dictionary");
  // With a single path it is the option's value that is lacking, and this says so more plainly
  // than ExpectArguments would. With no path at all, ExpectArguments reports the missing FILE.
  if (withDictionary && args.texts.size() == 1) {
    return UsageError(self, "--dictionary takes a dictionary file (FILE.qvx), and none was given");
  }
  if (int bad = ExpectArguments(self, args.texts,
                                withDictionary ? std::vector<std::string>{"FILE", "FILE.qvx"}
                                               : std::vector<std::string>{"FILE"})) {
    return bad;
  }
  std::string listPath = args.texts[0];
  std::string dictionaryPath = withDictionary ? args.texts[1] : std::string();

  auto list = std::make_unique<FileWordList>();
  int rc = list->LoadList(PathFromHost(listPath));
  if (rc == kWordListNotAList && withDictionary) {
    // Options come without their positions: the dictionary may have been
    // named first. Only a list file carries the list signature.
    auto other = std::make_unique<FileWordList>();
    // For "--dictionary a.qvx words.mwl" the texts are a.qvx, then words.mwl, so the first load
    // fails and this one succeeds. The paths are swapped along with the list because the later
    // messages and OpenDictionary use them. If this load fails too, nothing changes and the error
    // names the first path.
    if (other->LoadList(PathFromHost(dictionaryPath)) == kWordListOk) {
      std::swap(listPath, dictionaryPath);
      list = std::move(other);
      rc = kWordListOk;
    }
  }
  // Every case but kWordListOk returns, so the code below can count on a loaded list.
  switch (rc) {
    case kWordListOk: break;
    case kWordListNotAList: return Failure(listPath + ": not a MyWord list file");
    case kWordListCannotOpen: return Failure(listPath + ": no such file or not readable");
    case kWordListBadVersion: {
      int32_t version = 0;
      if (!ReadFileVersion(listPath, &version)) {
        return Failure(listPath + ": MyWord list file cut short");
      }
      return Failure(listPath + ": MyWord list version " + std::to_string(version) +
                     " is not supported");
    }
    default: return Failure(listPath + ": MyWord list file cut short");
  }

  // Opened only once the list has been accepted, so a bad list is reported before a bad
  // dictionary. A null pointer from here on means that entries are shown by number alone.
  std::unique_ptr<FileDictionary> dictionary;
  if (withDictionary) {
    dictionary = OpenDictionary(dictionaryPath);
    if (!dictionary) return kExitFailure;
  }

  const WordListHeader& h = list->Header();
  const int32_t count = list->GetCount(0);
  std::string out;
  if (args.Has("--csv")) {
    out += dictionary ? "headword,added,marked\r\n" : "entry,added,marked\r\n";
    for (int32_t p = 0; p < count; ++p) {
      const WordListEntry& e = list->EntryAt(p);
      if (e.timeAdded == 0) continue;  // an empty entry holds no word
      // A marked entry 12 added at 86400 gives "12,1970-01-02 00:00:00,yes" without a dictionary.
      // The time is UTC here too, though the row doesn't say so.
      out += CsvField(dictionary ? HeadwordOf(dictionary.get(), e.entry) : std::to_string(e.entry));
      out += "," + FormatTime(e.timeAdded) + "," + (e.mark ? "yes" : "no") + "\r\n";
    }
    WriteOut(out);
    return kExitOk;
  }

  out += "name: " + ToUtf8(list->GetName()) + "\n";
  out += "version: " + std::to_string(h.version) + "\n";
  out += "spare1: " + std::to_string(h.spare1) + "\n";
  out += "created: " + FormatTime(h.created) + " UTC (" + std::to_string(h.created) + ")\n";
  out += "spare2: " + std::to_string(h.spare2) + "\n";
  out += "sort-order: " + std::to_string(h.sortOrder) + " (" + OrderName(h.sortOrder) + ")\n";
  out += "seed: " + std::to_string(h.seed) + "\n";
  out += "goal: " + std::to_string(h.goal) + " days\n";
  out += "count: " + std::to_string(count) + "\n";
  for (int32_t p = 0; p < count; ++p) {
    const WordListEntry& e = list->EntryAt(p);
    // The fixed part needs at most 61 characters, even with ten-digit numbers. The headword has no
    // such bound, so it is appended to a std::string below and never formatted into this buffer.
    char line[96];
    // Unlike the CSV form, this one keeps empty entries, so the rows agree with the printed count
    // and the first column stays the position in the list.
    if (e.timeAdded == 0) {
      std::snprintf(line, sizeof line, "%4d  entry %-7d  (empty entry)\n", static_cast<int>(p),
                    static_cast<int>(e.entry));
      out += line;
      continue;
    }
    std::snprintf(line, sizeof line, "%4d  entry %-7d  added %s UTC", static_cast<int>(p),
                  static_cast<int>(e.entry), FormatTime(e.timeAdded).c_str());
    std::string text = line;
    // The blanks are as wide as "  marked" (8 characters), which keeps the headwords in one
    // column. Without a dictionary nothing follows, so an unmarked line gets no padding.
    if (e.mark || dictionary) text += e.mark ? "  marked" : "        ";
    if (dictionary) text += "  " + HeadwordOf(dictionary.get(), e.entry);
    out += text + '\n';
  }
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar(
    {"mywords", "FILE [--dictionary FILE.qvx] [--csv]",
     "Prints a MyWord list file (.mwl): its header, then its entries.\n"
     "The header fields are the name, version, spares, creation time, sort order, "
     "seed, goal and count; each entry follows on a line of its own with its "
     "entry index, the date it was added (UTC) and its mark, and with "
     "--dictionary its headword too.\n"
     "--csv writes the list as CSV instead: the headword (or the entry index "
     "without a dictionary), the date added and whether it is marked (yes or no); "
     "empty entries are left out.",
     {"--dictionary", "--csv"},
     &RunMyWords});

}  // namespace
}  // namespace qvx
