#pragma once
// The MyWord list as the rest of the program sees it: up to 1000 dictionary
// entries, each with the time it was added and a mark, in one of five orders,
// with a goal in days. Positions are 0-based. Where an operation's first
// argument is an unnamed int, every caller passes 0 and it has no effect.
// Operations are listed in their slot order.

#include <cstdint>
#include <string_view>

constexpr int kWordListCapacity = 1000;
constexpr int kWordListNameUnits = 50;  // 49 units and the terminator

// Result codes.
constexpr int kWordListOk = 0;
constexpr int kWordListNotAList = 1;      // LoadList: not the list signature
constexpr int kWordListCannotOpen = 2;    // LoadList
constexpr int kWordListReadFailed = 3;    // LoadList: signature, version or header
constexpr int kWordListSeekFailed = 4;    // LoadList
constexpr int kWordListBadVersion = 5;    // LoadList
constexpr int kWordListCannotWrite = 6;   // StoreList
constexpr int kWordListFull = 8;          // AddWord
constexpr int kWordListEmptyEntry = 9;    // GetWords, GetTimes, GetTimeAt, SetMark, ToggleMark
constexpr int kWordListBadSortOrder = 10; // SortBy, Resort, SetSortOrder, ClearEntries

// Sort order codes.
constexpr int32_t kSortOldestFirst = 1;
constexpr int32_t kSortNewestFirst = 2;
constexpr int32_t kSortByIndex = 4;
constexpr int32_t kSortByIndexDescending = 8;
constexpr int32_t kSortRandom = 16;

class WordList {
 public:
  virtual ~WordList() = default;

  // Does nothing. 0.
  virtual int Reserved() = 0;
  // Replaces header, entries and count by the list file at path. 0, or 1 to 5
  // (a failure leaves an empty list with an all-zero header).
  virtual int LoadList(std::u16string_view path) = 0;
  virtual int LoadList(int, std::u16string_view path) = 0;
  // Writes the list to path. 0, or 6 when it could not be written; a previous
  // file at path is then untouched.
  virtual int StoreList(std::u16string_view path) = 0;
  // Appends entry (added now, unmarked) and re-sorts by the stored order.
  // 0, or 8 and no change when the list is full.
  virtual int AddWord(int32_t entry) = 0;
  // Removes the entries at the four positions (those outside the list, and
  // repeats, are skipped), then re-sorts. The result of Resort.
  virtual int ClearEntries(int, const int32_t positions[4]) = 0;
  // Removes the entry at position; the rest keep their order. Always 0; a
  // position outside the list changes nothing.
  virtual int RemoveAt(int, int32_t position) = 0;
  // The lowest position holding entry with a nonzero time added, or -1.
  virtual int32_t FindWord(int, int32_t entry) = 0;
  // Writes the entry indexes of positions start .. min(start + n, count) - 1
  // to out (room for n). 0; 9 at the first empty entry, leaving what was
  // already written.
  virtual int GetWords(int, int32_t start, int32_t n, int32_t* out) = 0;
  // The entry index at position, or -1 when that entry is empty.
  virtual int32_t GetWordAt(int, int32_t position) = 0;
  // As GetWords, writing times added.
  virtual int GetTimes(int, int32_t start, int32_t n, int32_t* out) = 0;
  // The time added at position, or 9 when that entry is empty.
  virtual int32_t GetTimeAt(int, int32_t position) = 0;
  // The mark byte at position (0 outside the list); no emptiness test.
  virtual int IsMarked(int, int32_t position) = 0;
  // Stores the low 8 bits of value as the mark. 0, or 9 and no change.
  virtual int SetMark(int, int32_t position, int32_t value) = 0;
  // A mark of 0 becomes 1, any other 0. 0, or 9 and no change.
  virtual int ToggleMark(int, int32_t position) = 0;
  // Stores the goal in days, unchecked. 0.
  virtual int SetGoal(int, int32_t days) = 0;
  // The name, zero-terminated within 50 units.
  virtual const char16_t* GetName() = 0;
  virtual int32_t GetVersion() = 0;
  virtual int32_t GetCreated() = 0;
  virtual int32_t GetSpare2() = 0;
  virtual int32_t GetSortOrder(int) = 0;
  virtual int32_t GetSeed() = 0;
  virtual int32_t GetGoal(int) = 0;
  virtual int32_t GetCount(int) = 0;
  // Sets the seed to the current time and returns it; does not sort.
  virtual int32_t NewSeed(int) = 0;
  // Sorts by order and stores it. 0, or 10 and no change for an unknown code.
  virtual int SortBy(int32_t order) = 0;
  // Sorts by the stored order. 0, or 10 when it is unknown.
  virtual int Resort() = 0;
  // Stores order without sorting. 0, or 10 and no change for an unknown code.
  virtual int SetSortOrder(int32_t order) = 0;
};
