// The MyWord list and its file.
//
// List file (".mwl"), little-endian:
//
//   offset  size      field
//   0       4         signature 0x036CBABE (bytes BE BA 6C 03)
//   4       4         version, 1
//   8       4         spare1 (0 in lists made here)
//   12      4         created, seconds since 1970
//   16      4         spare2 (200 in lists made here)
//   20      4         sort order: 1, 2, 4, 8 or 16
//   24      4         seed of the random order
//   28      4         goal, days
//   32      100       name, 50 UTF-16LE units, zero-terminated, zero-padded
//   132     12 x n    entries, n = count (0..1000), each:
//                       +0  4  entry index
//                       +4  4  time added, seconds since 1970 (0: empty)
//                       +8  1  mark (0 or 1 when written here)
//                       +9  3  padding (0 when made here)
//
// Bytes 4..131 are the header, kept exactly as read. There is no count: the
// count is the number of whole entries after the header, at most 1000.

#include "app/engine/file_word_list.h"

#include <cstring>
#include <new>

#include "app/engine/list_random.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_system.h"
#include "platform/sys/little_endian.h"

namespace {

// Keeps a word list in a fixed in-memory table and converts it to and from its little-endian file
// bytes. OpenWordList and CreateWordList build the objects; after that callers address entries by
// position, and positions shift whenever the table is sorted or an entry is removed. The live
// entries fill the first count_ slots, and slots past them are kept blank because sorting runs
// over the whole table. Changes stay in memory until StoreList is called. The sort order and seed
// in the header decide how Resort arranges the table after an addition or a clearing.
constexpr int kFilePrefixBytes = 4 + kWordListHeaderBytes;  // 132

// p points at file byte 4, just past the signature, so each offset here is the file offset less 4:
// the name, at file byte 32, starts at p + 28 and its last byte is p + 127. No value is checked
// here, so a sort order outside the known five survives loading.
void DecodeHeader(const uint8_t* p, WordListHeader* h) {
  h->version = GetInt32(p);
  h->spare1 = GetInt32(p + 4);
  h->created = GetInt32(p + 8);
  h->spare2 = GetInt32(p + 12);
  h->sortOrder = GetInt32(p + 16);
  h->seed = GetInt32(p + 20);
  h->goal = GetInt32(p + 24);
  for (int u = 0; u < kWordListNameUnits; ++u) {
    h->name[u] = static_cast<char16_t>(p[28 + 2 * u] | p[29 + 2 * u] << 8);
  }
}

// Must mirror DecodeHeader offset for offset, since StoreList relies on the pair to reproduce a
// loaded header byte for byte.
void EncodeHeader(const WordListHeader& h, uint8_t* p) {
  PutInt32(p, h.version);
  PutInt32(p + 4, h.spare1);
  PutInt32(p + 8, h.created);
  PutInt32(p + 12, h.spare2);
  PutInt32(p + 16, h.sortOrder);
  PutInt32(p + 20, h.seed);
  PutInt32(p + 24, h.goal);
  for (int u = 0; u < kWordListNameUnits; ++u) {
    p[28 + 2 * u] = static_cast<uint8_t>(h.name[u]);
    p[29 + 2 * u] = static_cast<uint8_t>(h.name[u] >> 8);
  }
}

void DecodeEntry(const uint8_t* p, WordListEntry* e) {
  e->entry = GetInt32(p);
  e->timeAdded = GetInt32(p + 4);
  e->mark = p[8];
  // The padding is carried along rather than dropped, so that storing a loaded entry gives back
  // the same 12 bytes.
  std::memcpy(e->padding, p + 9, 3);
}

void EncodeEntry(const WordListEntry& e, uint8_t* p) {
  PutInt32(p, e.entry);
  PutInt32(p + 4, e.timeAdded);
  p[8] = e.mark;
  std::memcpy(p + 9, e.padding, 3);
}

// Guards SortBy and SetSortOrder. A header from a file does not pass through it, so Resort on a
// loaded order of, say, 0 returns kWordListBadSortOrder and leaves the table as it is.
bool IsSortOrder(int32_t order) {
  return order == kSortOldestFirst || order == kSortNewestFirst || order == kSortByIndex ||
         order == kSortByIndexDescending || order == kSortRandom;
}

// Strict "a before b" for the orders 1, 2, 4 and 8: empty entries last, then
// the order's key.
bool Before(const WordListEntry& a, const WordListEntry& b, int32_t order) {
  bool aEmpty = a.timeAdded == 0;
  bool bEmpty = b.timeAdded == 0;
  // When just one of the two is empty, a comes first exactly when b is the empty one. Two empty
  // entries fall through to the key.
  if (aEmpty != bEmpty) return bEmpty;
  switch (order) {
    case kSortOldestFirst: return a.timeAdded < b.timeAdded;
    case kSortNewestFirst: return a.timeAdded > b.timeAdded;
    case kSortByIndex: return a.entry < b.entry;
    // Serves the descending index order. The random order does not get here, because SortBy sends
    // it to Shuffle, which sorts by index.
    default: return a.entry > b.entry;
  }
}

}  // namespace

void FileWordList::Clear() {
  header_ = WordListHeader();
  std::memset(name_, 0, sizeof name_);
  for (WordListEntry& e : table_) e = WordListEntry();
  count_ = 0;
}

void FileWordList::SetHeader(const WordListHeader& header) {
  header_ = header;
  // A name without a terminator is read as its first 49 units; the header
  // keeps all 50 for StoreList.
  std::memcpy(name_, header_.name, sizeof name_);
  name_[kWordListNameUnits - 1] = 0;
}

// A position outside the list counts as empty, so callers need one test for both cases before they
// touch the table.
bool FileWordList::IsEmptyAt(int32_t position) const {
  return position < 0 || position >= count_ || table_[position].timeAdded == 0;
}

// A stable merge sort over the whole table, so that equal keys keep their
// order and the random order built on it is the same on every build. Works
// in a scratch table on the stack: sorting never allocates.
void FileWordList::SortTable(int32_t order) {
  WordListEntry scratch[kWordListCapacity];
  WordListEntry* from = table_;
  WordListEntry* to = scratch;
  for (int width = 1; width < kWordListCapacity; width *= 2) {
    for (int lo = 0; lo < kWordListCapacity; lo += 2 * width) {
      // Both bounds are clamped to the table's end, as 1000 is not a power of two. At width 8 the
      // last pair starts at 992, so mid and hi are both 1000 and the left run is copied alone.
      int mid = lo + width < kWordListCapacity ? lo + width : kWordListCapacity;
      int hi = lo + 2 * width < kWordListCapacity ? lo + 2 * width : kWordListCapacity;
      // The merge takes from the right run only when its entry is strictly before the left one.
      // Ties therefore go to the left, which is what makes the sort stable.
      int i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = Before(from[j], from[i], order) ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    WordListEntry* t = from;
    from = to;
    to = t;
  }
  // Each pass swaps the two tables, so the result may end in either. With 1000 entries the widths
  // run from 1 to 512, ten passes, and the result is back in table_ without this copy.
  if (from != table_) std::memcpy(table_, from, sizeof table_);
}

// Sorting by index first makes the result depend on the seed and the entries, not on the order
// they stood in before. Each position swaps with one drawn from the whole list, so changing the
// loop or the number of draws would change the order a stored seed gives. An empty list skips the
// loop and so the division by count_.
void FileWordList::Shuffle() {
  ListRandom random(header_.seed);
  SortTable(kSortByIndex);
  for (int32_t i = 0; i < count_; ++i) {
    int32_t j = random.Next() % count_;
    WordListEntry t = table_[i];
    table_[i] = table_[j];
    table_[j] = t;
  }
}

int FileWordList::Reserved() { return 0; }

int FileWordList::LoadList(std::u16string_view path) {
  // Clearing first means that a load failing before the header is decoded leaves an empty list,
  // not the previous one.
  Clear();
  std::unique_ptr<ReadFile> file = CurrentFileSystem().OpenRead(path);
  if (!file) return kWordListCannotOpen;
  uint8_t prefix[8];
  if (ReadFully(*file, prefix, 4) != 4 || ReadFully(*file, prefix + 4, 4) != 4) {
    return kWordListReadFailed;
  }
  if (static_cast<uint32_t>(GetInt32(prefix)) != kWordListSignature) return kWordListNotAList;
  if (GetInt32(prefix + 4) != 1) return kWordListBadVersion;
  // Goes back to the version field, because DecodeHeader expects the 128 header bytes to start
  // there.
  if (!file->Seek(4)) return kWordListSeekFailed;

  // A header cut short is taken as far as it goes; the rest stays zero.
  uint8_t header[kWordListHeaderBytes] = {};
  if (ReadFully(*file, header, kWordListHeaderBytes) <= 0) return kWordListReadFailed;
  WordListHeader decoded;
  DecodeHeader(header, &decoded);
  SetHeader(decoded);

  // Whole entries until the file ends (or fails) or the table is full.
  uint8_t bytes[kWordListEntryBytes];
  // An entry is decoded only once all 12 bytes are in, so a cut-off tail is ignored: a file of 162
  // bytes has 30 after the header and gives two entries.
  while (count_ < kWordListCapacity &&
         ReadFully(*file, bytes, kWordListEntryBytes) == kWordListEntryBytes) {
    DecodeEntry(bytes, &table_[count_]);
    ++count_;
  }
  return kWordListOk;
}

int FileWordList::LoadList(int, std::u16string_view path) { return LoadList(path); }

int FileWordList::StoreList(std::u16string_view path) {
  uint8_t bytes[kFilePrefixBytes + kWordListEntryBytes * kWordListCapacity];
  PutInt32(bytes, static_cast<int32_t>(kWordListSignature));
  EncodeHeader(header_, bytes + 4);
  for (int32_t i = 0; i < count_; ++i) {
    EncodeEntry(table_[i], bytes + kFilePrefixBytes + kWordListEntryBytes * i);
  }
  const int64_t n = kFilePrefixBytes + int64_t{kWordListEntryBytes} * count_;
  // When the file already holds exactly these bytes, the call succeeds without opening it for
  // writing.
  if (FileHolds(CurrentFileSystem(), path, bytes, n)) return kWordListOk;
  std::unique_ptr<WriteFile> file = CurrentFileSystem().OpenReplace(path);
  if (!file) return kWordListCannotWrite;
  if (!file->Write(bytes, n) || !file->Commit()) return kWordListCannotWrite;
  return kWordListOk;
}

// Duplicates are not looked for. The new entry goes into the first free slot and is then sorted
// into place, so callers can't assume it is last. In the random order the whole list is
// rearranged, since the draws are taken modulo the new count.
int FileWordList::AddWord(int32_t entry) {
  if (count_ >= kWordListCapacity) return kWordListFull;
  table_[count_] = WordListEntry();
  table_[count_].entry = entry;
  table_[count_].timeAdded = CurrentTime();
  ++count_;
  Resort();
  return kWordListOk;
}

int FileWordList::ClearEntries(int, const int32_t positions[4]) {
  if (positions != nullptr) {
    // Highest position first, so that the lower ones still name their entries.
    int32_t sorted[4];
    std::memcpy(sorted, positions, sizeof sorted);
    for (int i = 1; i < 4; ++i) {
      for (int k = i; k > 0 && sorted[k - 1] < sorted[k]; --k) {
        int32_t t = sorted[k];
        sorted[k] = sorted[k - 1];
        sorted[k - 1] = t;
      }
    }
    for (int i = 0; i < 4; ++i) {
      // A repeated position must be skipped, because after the first removal another entry has
      // slid into it. For 2, 5, 5, -1 the sorted order is 5, 5, 2, -1: entries 5 and 2 go, the
      // second 5 is skipped and RemoveAt ignores -1.
      if (i > 0 && sorted[i] == sorted[i - 1]) continue;
      RemoveAt(0, sorted[i]);
    }
  }
  return Resort();
}

// Closes the gap and keeps the remaining order without sorting again. A position outside the list
// is ignored and still reported as kWordListOk.
int FileWordList::RemoveAt(int, int32_t position) {
  if (position < 0 || position >= count_) return kWordListOk;
  std::memmove(&table_[position], &table_[position + 1],
               sizeof(WordListEntry) * static_cast<size_t>(count_ - position - 1));
  // The move leaves a copy of the last entry behind. It has to be blanked, or the next SortTable,
  // which covers all slots, could bring it back among the live entries.
  table_[count_ - 1] = WordListEntry();
  --count_;
  return kWordListOk;
}

int32_t FileWordList::FindWord(int, int32_t entry) {
  for (int32_t i = 0; i < count_; ++i) {
    // The time test keeps an empty entry, whose index defaults to 0, from matching a search for
    // entry 0.
    if (table_[i].entry == entry && table_[i].timeAdded != 0) return i;
  }
  return -1;
}

int FileWordList::GetWords(int, int32_t start, int32_t n, int32_t* out) {
  // The sum is made in 64 bits so that a large start plus n can't overflow, and a negative n
  // counts as 0. With 10 entries, start 8 and n 5, two values are written and the result is still
  // kWordListOk, so the caller has to work out the number from the count. Values written before an
  // empty entry is met stay in out.
  int64_t end = int64_t{start} + (n > 0 ? n : 0);
  if (end > count_) end = count_;
  for (int64_t p = start; p < end; ++p) {
    if (IsEmptyAt(static_cast<int32_t>(p))) return kWordListEmptyEntry;
    *out++ = table_[p].entry;
  }
  return kWordListOk;
}

int32_t FileWordList::GetWordAt(int, int32_t position) {
  return IsEmptyAt(position) ? -1 : table_[position].entry;
}

int FileWordList::GetTimes(int, int32_t start, int32_t n, int32_t* out) {
  int64_t end = int64_t{start} + (n > 0 ? n : 0);
  if (end > count_) end = count_;
  for (int64_t p = start; p < end; ++p) {
    if (IsEmptyAt(static_cast<int32_t>(p))) return kWordListEmptyEntry;
    *out++ = table_[p].timeAdded;
  }
  return kWordListOk;
}

int32_t FileWordList::GetTimeAt(int, int32_t position) {
  return IsEmptyAt(position) ? kWordListEmptyEntry : table_[position].timeAdded;
}

int FileWordList::IsMarked(int, int32_t position) {
  // Returns the stored byte, so a mark read from a file may be a value other than 0 or 1. Only the
  // range is tested, not whether the entry is empty.
  return (position < 0 || position >= count_) ? 0 : table_[position].mark;
}

int FileWordList::SetMark(int, int32_t position, int32_t value) {
  if (IsEmptyAt(position)) return kWordListEmptyEntry;
  table_[position].mark = static_cast<uint8_t>(value);
  return kWordListOk;
}

int FileWordList::ToggleMark(int, int32_t position) {
  if (IsEmptyAt(position)) return kWordListEmptyEntry;
  table_[position].mark = table_[position].mark == 0 ? 1 : 0;
  return kWordListOk;
}

int FileWordList::SetGoal(int, int32_t days) {
  header_.goal = days;
  return kWordListOk;
}

const char16_t* FileWordList::GetName() { return name_; }
int32_t FileWordList::GetVersion() { return header_.version; }
int32_t FileWordList::GetCreated() { return header_.created; }
int32_t FileWordList::GetSpare2() { return header_.spare2; }
int32_t FileWordList::GetSortOrder(int) { return header_.sortOrder; }
int32_t FileWordList::GetSeed() { return header_.seed; }
int32_t FileWordList::GetGoal(int) { return header_.goal; }
int32_t FileWordList::GetCount(int) { return count_; }

// Changes the seed alone; the table keeps its order until the next SortBy, Resort, AddWord or
// ClearEntries that uses the random order.
int32_t FileWordList::NewSeed(int) {
  header_.seed = CurrentTime();
  return header_.seed;
}

int FileWordList::SortBy(int32_t order) {
  if (!IsSortOrder(order)) return kWordListBadSortOrder;
  if (order == kSortRandom) {
    Shuffle();
  } else {
    SortTable(order);
  }
  // Recorded only after the order was accepted, so a refused one changes neither the table nor the
  // header.
  header_.sortOrder = order;
  return kWordListOk;
}

int FileWordList::Resort() { return SortBy(header_.sortOrder); }

// Records the order without sorting; the table follows at the next Resort, which AddWord and
// ClearEntries also call.
int FileWordList::SetSortOrder(int32_t order) {
  if (!IsSortOrder(order)) return kWordListBadSortOrder;
  header_.sortOrder = order;
  return kWordListOk;
}

std::unique_ptr<WordList> OpenWordList(std::u16string_view path) {
  FileSystem& fs = CurrentFileSystem();
  if (!fs.Exists(path)) return nullptr;
  {
    // The inner block closes this file before LoadList opens the same path again.
    std::unique_ptr<ReadFile> file = fs.OpenRead(path);
    if (!file) return nullptr;
    uint8_t prefix[8];
    if (ReadFully(*file, prefix, 8) != 8) return nullptr;
    if (static_cast<uint32_t>(GetInt32(prefix)) != kWordListSignature) return nullptr;
    if (GetInt32(prefix + 4) != 1) return nullptr;
  }
  std::unique_ptr<FileWordList> list(new (std::nothrow) FileWordList());
  if (!list || list->LoadList(path) != kWordListOk) return nullptr;
  return list;
}

std::unique_ptr<WordList> CreateWordList(int32_t spare1, int32_t version, std::u16string_view,
                                         int32_t spare2, const char16_t* name) {
  if (version != 1) return nullptr;
  std::unique_ptr<FileWordList> list(new (std::nothrow) FileWordList());
  if (!list) return nullptr;
  WordListHeader header;
  header.version = 1;
  header.spare1 = spare1;
  header.spare2 = spare2;
  header.created = CurrentTime();
  header.seed = header.created;
  header.sortOrder = kSortByIndex;
  header.goal = 30;
  // Stops at 49 units, so the last unit of the header's name stays zero and GetName returns the
  // same text that is stored.
  for (int u = 0; name != nullptr && u < kWordListNameUnits - 1 && name[u] != 0; ++u) {
    header.name[u] = name[u];
  }
  list->SetHeader(header);
  return list;
}
