// Writes the binary seed inputs of the fuzz targets into OUT/<target>/:
// dictionaries compiled here, history and word-list files written by their
// own Store operations, and small BMP images of every depth read. Seeds are
// made at build time rather than kept, so they follow the formats as the
// code writes them.
//
//   fuzz_make_seeds OUT

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/dictionary_encoder.h"
#include "app/engine/file_word_list.h"
#include "app/engine/history_store.h"
#include "fuzz/fuzz_support.h"
#include "platform/sys/clock.h"

namespace {

namespace fs = std::filesystem;

// The error from making the folder is not looked at: without the folder the file cannot be opened,
// and the stream's state reports that.
bool Save(const fs::path& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Operation bytes in front of a file, as fuzz::Operations reads them.
std::vector<uint8_t> WithOperations(const std::vector<uint8_t>& ops, const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out;
  // The count is a single byte, so `ops` must hold at most 255 bytes; 256 would be written as 0.
  // Operations {2, 0, 1, 2} come out as 4, 2, 0, 1, 2, then the file.
  out.push_back(static_cast<uint8_t>(ops.size()));
  out.insert(out.end(), ops.begin(), ops.end());
  out.insert(out.end(), file.begin(), file.end());
  return out;
}

std::vector<uint8_t> Dictionary(const std::vector<std::pair<std::string, std::string>>& pairs,
                                int h, int d, const std::string& supplement) {
  std::vector<DictionaryEntry> entries;
  for (const auto& [headword, definition] : pairs) entries.push_back({headword, definition, ""});
  BuildOptions options;
  options.id = 0x51;
  options.name = "Seed";
  options.title = "Seed title";
  options.rights = "(c) nobody";
  options.about = "about";
  options.string1 = "one";
  options.supplement = supplement;
  options.headwordsPerBlock = h;
  options.definitionsPerBlock = d;
  return BuildDictionary(entries, options);
}

// Save stands to the left of && here and in the functions below, so the remaining seeds are still
// written after one fails, while *ok stays false.
void Dictionaries(const fs::path& folder, bool* ok) {
  *ok = Save(folder, "three", Dictionary({{"apple", "a fruit"}, {"bank", "a <b>place</b> for money"},
                                          {"cat", "an animal&#12;"}}, 0, 0, "")) && *ok;
  std::vector<std::pair<std::string, std::string>> many;
  // Nine entries at 2 headwords and 3 definitions to a block need several blocks of each. The
  // references run from &#1; to &#9;, all control characters.
  for (int i = 0; i < 9; ++i) {
    many.push_back({"w" + std::to_string(i) + "<abc>x</abc>",
                    "def " + std::to_string(i) + "<br>&#" + std::to_string(i + 1) + ";&amp;"});
  }
  *ok = Save(folder, "blocks", Dictionary(many, 2, 3, "sup")) && *ok;
  // A definition longer than one inflate pass, with a reference across the
  // first pass's end and a multi-byte character beside it.
  std::string longDefinition(19990, 'x');
  // The reference takes bytes 19990 to 19995 and the three-byte euro sign 19996 to 19998, so
  // changing the run of x before them moves both.
  longDefinition += "&#123;\xE2\x82\xAC";
  longDefinition += std::string(25000, 'y');
  *ok = Save(folder, "long", Dictionary({{"a", "short"}, {"b", longDefinition}, {"c", "after"}}, 0, 0, "")) && *ok;
  *ok = Save(folder, "single", Dictionary({{"<fAAAAAAAAAAAA>x</fabc>\xC3\xA9", "\xE2\x82\xAC"}}, 1, 1, "")) && *ok;
}

void Histories(const fs::path& folder, bool* ok) {
  fuzz::MemoryFiles files;
  HistoryStore history;
  *ok = Save(folder, "empty", WithOperations({2, 0, 1, 2}, [&] {
          // The lambda makes Store run before the file is copied out. Of the operations, 2 walks
          // the empty ring and 0, 1, 2 starts an Add of one unit whose remaining bytes read as 0,
          // so its text is null.
          history.Store(u"h");
          return files.files[u"h"];
        }())) && *ok;
  const char16_t* words[] = {u"apple", u"bank", u"cat"};
  for (int i = 0; i < 23; ++i) history.Add(words[i % 3], i);
  // An iteration is begun and moved one step before storing, so the seed holds a cursor in use.
  history.BeginIteration();
  history.NextText();
  // This replaces the empty file stored above. In the operations, 1, 5 moves position 3 to newest,
  // 2 walks the ring, 6, 70 reads the entry at Count - 5, and 0, 3 starts an Add of three units.
  history.Store(u"h");
  *ok = Save(folder, "full", WithOperations({1, 5, 2, 6, 70, 0, 3, 65, 66, 67, 1, 0, 0, 0, 0, 2},
                                             files.files[u"h"])) && *ok;
}

void WordLists(const fs::path& folder, bool* ok) {
  fuzz::MemoryFiles files;
  // Set before the list is made, and moved by hand before each word, so that nothing taken from
  // the clock depends on when the seeds are built.
  SetClock(1700000000);
  std::unique_ptr<WordList> list = CreateWordList(0, 1, u"", 200, u"My words");
  list->StoreList(u"w");
  *ok = Save(folder, "empty", WithOperations({0, 1, 0, 0, 0, 10, 4}, files.files[u"w"])) && *ok;
  for (int i = 0; i < 12; ++i) {
    AdvanceClock(7);
    // Gives 0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7 and then 0 again: eleven different numbers out of
    // order, and one repeat.
    list->AddWord((i * 37) % 11);
  }
  list->SetMark(0, 3, 1);
  list->SortBy(kSortRandom);
  list->StoreList(u"w");
  *ok = Save(folder, "twelve", WithOperations({1, 2, 3, 4, 5, 4, 0, 12, 6, 8, 1, 7, 2, 9, 11, 4, 12,
                                               13, 16, 0, 0, 0, 2, 130, 15},
                                              files.files[u"w"])) && *ok;
  ClearClock();
}

// A BMP file of width x height at the given depth; pixel bytes are a
// pattern, the palette a grey ramp.
std::vector<uint8_t> Bmp(int width, int height, int bits, bool core) {
  // Depths up to 8 bits have a full palette of 2, 16 or 256 colours; 24 and 32 have none. A
  // palette entry is 3 bytes after the 12-byte core header and 4 after the 40-byte info header.
  const int colours = bits <= 8 ? 1 << bits : 0;
  const int entry = core ? 3 : 4;
  const int header = core ? 12 : 40;
  // Rows are padded to whole 4-byte units: 9 pixels of 1 bit take 4 bytes, 4 pixels of 24 bits
  // take 12.
  const int stride = ((width * bits + 31) / 32) * 4;
  const int offset = 14 + header + colours * entry;
  // A negative height means rows stored top first, so its magnitude gives the size: 3 x -3 at 8
  // bits is 1078 + 4 * 3 = 1090 bytes. Header fields not set below stay 0, which means no
  // compression and a full palette.
  std::vector<uint8_t> b(static_cast<size_t>(offset + stride * (height < 0 ? -height : height)), 0);
  // Writes the low n bytes of v, lowest first, as BMP fields are stored.
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int k = 0; k < n; ++k) b[at + k] = static_cast<uint8_t>(v >> (8 * k));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, static_cast<uint32_t>(b.size()), 4);
  put(10, static_cast<uint32_t>(offset), 4);
  put(14, static_cast<uint32_t>(header), 4);
  // The core header has 16-bit sizes with no sign, so only positive heights suit it; the info
  // header keeps -3 as 0xFFFFFFFD.
  if (core) {
    put(18, static_cast<uint32_t>(width), 2);
    put(20, static_cast<uint32_t>(height), 2);
    put(22, 1, 2);
    put(24, static_cast<uint32_t>(bits), 2);
  } else {
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bits), 2);
  }
  for (int i = 0; i < colours; ++i) {
    // The ramp ends at 255 for every depth: 16 colours step by 17. Without a palette the loop does
    // not run, so the divisor is at least 1.
    const uint8_t grey = static_cast<uint8_t>(i * 255 / (colours - 1));
    for (int k = 0; k < 3; ++k) b[14 + header + i * entry + k] = grey;
  }
  // Row padding gets the pattern too, not only the pixels.
  for (size_t i = static_cast<size_t>(offset); i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 29);
  return b;
}

void Bitmaps(const fs::path& folder, bool* ok) {
  struct Shape {
    const char* name;
    int width, height, bits;
    bool core;
  };
  const Shape shapes[] = {{"mono", 9, 3, 1, false},   {"nibble", 5, 4, 4, false},
                          {"byte", 3, -3, 8, false},  {"rgb", 4, 2, 24, false},
                          {"rgbx", 2, 2, 32, false},  {"core", 3, 2, 8, true}};
  for (const Shape& s : shapes) *ok = Save(folder, s.name, Bmp(s.width, s.height, s.bits, s.core)) && *ok;
  // The same image as resources keep it: the info header first.
  std::vector<uint8_t> dib = Bmp(4, 4, 4, false);
  // Drops the 14-byte file header, leaving 40 bytes of header, 64 of palette and 16 of pixels.
  dib.erase(dib.begin(), dib.begin() + 14);
  *ok = Save(folder, "dib", dib) && *ok;
}

}  // namespace

// Exits with 2 for wrong arguments and 1 when a seed could not be saved; a failure in one group
// does not stop the next.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds OUT\n");
    return 2;
  }
  const fs::path out(argv[1]);
  bool ok = true;
  Dictionaries(out / "dictionary", &ok);
  Histories(out / "history", &ok);
  WordLists(out / "word_list", &ok);
  Bitmaps(out / "bmp", &ok);
  if (!ok) std::fprintf(stderr, "fuzz_make_seeds: cannot write the seeds under %s\n", argv[1]);
  return ok ? 0 : 1;
}
