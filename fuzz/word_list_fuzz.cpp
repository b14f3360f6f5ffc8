// A word-list file: LoadList and OpenWordList, the list's operations as the
// input's operation bytes ask, then StoreList and a reload that must give
// the same list.

#include <cstring>

#include "app/engine/file_word_list.h"
#include "fuzz/fuzz_support.h"
#include "platform/sys/clock.h"

namespace {

// Each input is split in two: the bytes that File() hands over become the stored list, and later
// reads from the same ops object choose the operations and their arguments. A failed load doesn't
// end the run, since the operations then work on the list that load left empty. Only a list that
// loaded is stored and reloaded at the end. The clock is set before the first load and cleared on
// the way out, so one input meets the same starting time on each run.
constexpr char16_t kPath[] = u"\\words.mwl";
constexpr char16_t kCopy[] = u"\\copy.mwl";
// Spare slots past the capacity, so a write beyond a full-length request lands in out and is
// noticed.
constexpr int kGuard = 8;
constexpr int kMaxOperations = 40;

// The padding bytes count too, so a store and reload must carry them through unchanged.
bool SameEntry(const WordListEntry& a, const WordListEntry& b) {
  return a.entry == b.entry && a.timeAdded == b.timeAdded && a.mark == b.mark &&
         std::memcmp(a.padding, b.padding, 3) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Operations ops(data, size);
  fuzz::MemoryFiles fs;
  fs.files[kPath] = ops.File();
  SetClock(1700000000);

  FileWordList list;
  const int loaded = list.LoadList(kPath);
  FUZZ_CHECK(loaded >= kWordListOk && loaded <= kWordListBadVersion);
  if (loaded != kWordListOk) FUZZ_CHECK(list.GetCount(0) == 0);
  std::unique_ptr<WordList> opened = OpenWordList(kPath);
  FUZZ_CHECK((opened != nullptr) == (loaded == kWordListOk));
  if (opened) FUZZ_CHECK(opened->GetCount(0) == list.GetCount(0));
  FUZZ_CHECK(list.GetCount(0) >= 0 && list.GetCount(0) <= kWordListCapacity);

  // Every change re-sorts the whole table, so a run is kept to a few dozen
  // operations.
  int32_t out[kWordListCapacity + kGuard];
  for (int step = 0; step < kMaxOperations && ops.More(); ++step) {
    // Taken before the operation, so AddWord may report a full list only if it was full
    // beforehand.
    const int32_t count = list.GetCount(0);
    switch (ops.Byte() % 16) {
      case 0: {
        const int r = list.AddWord(static_cast<int32_t>(ops.Word()));
        FUZZ_CHECK(r == kWordListOk || (r == kWordListFull && count == kWordListCapacity));
        break;
      }
      case 1: {
        int32_t positions[4];
        for (int32_t& p : positions) p = ops.Position(count);
        list.ClearEntries(0, positions);
        break;
      }
      case 2:
        list.RemoveAt(0, ops.Position(count));
        break;
      case 3: {
        const int32_t p = list.FindWord(0, static_cast<int32_t>(ops.Word()));
        FUZZ_CHECK(p >= -1 && p < count);
        break;
      }
      case 4:
      case 5: {
        const int32_t start = ops.Position(count);
        // The remainder keeps its sign, so n stays within plus or minus the capacity and a
        // negative length is passed on as it is.
        const int32_t n = ops.Position(kWordListCapacity) % (kWordListCapacity + 1);
        for (int32_t& v : out) v = 0x5A5A5A5A;
        if (ops.Byte() & 1) list.GetWords(0, start, n, out);
        else list.GetTimes(0, start, n, out);
        const int32_t room = n > 0 ? n : 0;
        // With n = 5 the check starts at out[5]; with n = -3 room is 0 and no slot may change.
        for (int k = room; k < kWordListCapacity + kGuard; ++k) FUZZ_CHECK(out[k] == 0x5A5A5A5A);
        break;
      }
      case 6:
        list.GetWordAt(0, ops.Position(count));
        list.GetTimeAt(0, ops.Position(count));
        list.IsMarked(0, ops.Position(count));
        break;
      case 7:
        list.SetMark(0, ops.Position(count), static_cast<int32_t>(ops.Word()));
        break;
      case 8:
        list.ToggleMark(0, ops.Position(count));
        break;
      case 9:
        list.SetGoal(0, static_cast<int32_t>(ops.Word()));
        break;
      case 10:
      case 11:
        // Exactly one bit from 1 to 32 is set: a byte of 11 gives 1 << 5, which is 32.
        list.SortBy(static_cast<int32_t>(1u << (ops.Byte() % 6)));
        break;
      case 12:
        list.Resort();
        break;
      case 13:
        list.SetSortOrder(static_cast<int32_t>(ops.Word()));
        break;
      case 14:
        list.NewSeed(0);
        AdvanceClock(ops.Byte());
        break;
      default: {
        const char16_t* name = list.GetName();
        int units = 0;
        while (units < kWordListNameUnits && name[units] != 0) ++units;
        // The name must have its terminator within kWordListNameUnits units.
        FUZZ_CHECK(units < kWordListNameUnits);
        break;
      }
    }
    FUZZ_CHECK(list.GetCount(0) >= 0 && list.GetCount(0) <= kWordListCapacity);
  }

  if (loaded == kWordListOk) {
    FUZZ_CHECK(list.StoreList(kCopy) == kWordListOk);
    FileWordList again;
    FUZZ_CHECK(again.LoadList(kCopy) == kWordListOk);
    FUZZ_CHECK(again.GetCount(0) == list.GetCount(0));
    FUZZ_CHECK(std::memcmp(&again.Header(), &list.Header(), sizeof(WordListHeader)) == 0);
    // Entries are compared by position, so the reload must also keep their order.
    for (int32_t p = 0; p < list.GetCount(0); ++p) FUZZ_CHECK(SameEntry(again.EntryAt(p), list.EntryAt(p)));
  }
  ClearClock();
  return 0;
}
