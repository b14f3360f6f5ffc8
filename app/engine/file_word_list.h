#pragma once
// The one WordList implementation: a fixed table of 1000 entries inside the
// object, read from and written to a list file (layout in file_word_list.cpp).

#include <memory>
#include <string_view>

#include "app/engine/word_list.h"

constexpr uint32_t kWordListSignature = 0x036CBABE;
constexpr int kWordListHeaderBytes = 128;  // file bytes 4..131
constexpr int kWordListEntryBytes = 12;

// One entry, as in the file. timeAdded 0 marks an empty entry.
struct WordListEntry {
  int32_t entry = 0;
  int32_t timeAdded = 0;
  uint8_t mark = 0;
  uint8_t padding[3] = {};
};

// The header, field by field; stored exactly as read.
struct WordListHeader {
  int32_t version = 0;
  int32_t spare1 = 0;
  int32_t created = 0;
  int32_t spare2 = 0;
  int32_t sortOrder = 0;
  int32_t seed = 0;
  int32_t goal = 0;
  char16_t name[kWordListNameUnits] = {};
};

class FileWordList : public virtual WordList {
 public:
  // An empty list with an all-zero header.
  FileWordList() = default;
  FileWordList(const FileWordList&) = delete;
  FileWordList& operator=(const FileWordList&) = delete;

  int Reserved() override;
  int LoadList(std::u16string_view path) override;
  int LoadList(int, std::u16string_view path) override;
  int StoreList(std::u16string_view path) override;
  int AddWord(int32_t entry) override;
  int ClearEntries(int, const int32_t positions[4]) override;
  int RemoveAt(int, int32_t position) override;
  int32_t FindWord(int, int32_t entry) override;
  int GetWords(int, int32_t start, int32_t n, int32_t* out) override;
  int32_t GetWordAt(int, int32_t position) override;
  int GetTimes(int, int32_t start, int32_t n, int32_t* out) override;
  int32_t GetTimeAt(int, int32_t position) override;
  int IsMarked(int, int32_t position) override;
  int SetMark(int, int32_t position, int32_t value) override;
  int ToggleMark(int, int32_t position) override;
  int SetGoal(int, int32_t days) override;
  const char16_t* GetName() override;
  int32_t GetVersion() override;
  int32_t GetCreated() override;
  int32_t GetSpare2() override;
  int32_t GetSortOrder(int) override;
  int32_t GetSeed() override;
  int32_t GetGoal(int) override;
  int32_t GetCount(int) override;
  int32_t NewSeed(int) override;
  int SortBy(int32_t order) override;
  int Resort() override;
  int SetSortOrder(int32_t order) override;

  // The header and the raw table, for tools and tests.
  const WordListHeader& Header() const { return header_; }
  // REQUIRES: 0 <= position < kWordListCapacity.
  const WordListEntry& EntryAt(int32_t position) const { return table_[position]; }

 private:
  friend std::unique_ptr<WordList> CreateWordList(int32_t, int32_t, std::u16string_view, int32_t,
                                                  const char16_t*);
  void Clear();
  void SetHeader(const WordListHeader& header);
  bool IsEmptyAt(int32_t position) const;
  void SortTable(int32_t order);
  void Shuffle();

  WordListHeader header_;
  char16_t name_[kWordListNameUnits] = {};  // the header's name, bounded to 49 units
  WordListEntry table_[kWordListCapacity];
  int32_t count_ = 0;
};

// The list in the file at path, or null when no usable list file is there:
// missing, unreadable, shorter than 8 bytes, another signature, a version
// other than 1, or a file that then fails to load.
std::unique_ptr<WordList> OpenWordList(std::u16string_view path);
// A new empty list (nothing is written; path is not used): version 1, the two
// spares as given, created and seed the current time, ordered by index, goal
// 30, name cut to 49 units (null reads as empty). Null when version is not 1.
std::unique_ptr<WordList> CreateWordList(int32_t spare1, int32_t version, std::u16string_view path,
                                         int32_t spare2, const char16_t* name);
