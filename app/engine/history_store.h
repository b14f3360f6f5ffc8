#pragma once
// The last entries shown on the Lookup page, oldest to newest, each with the
// headword text it was shown under: a fixed ring of slots saved whole to one
// file.

#include <cstdint>
#include <string_view>

constexpr int kHistorySlots = 20;
constexpr int kHistoryTextUnits = 200;   // 199 units and the terminator
constexpr int kHistoryFileBytes = 8104;  // 24-byte header and 20 slots of 404
constexpr uint32_t kHistorySignature = 0xFADEBABE;
constexpr int32_t kHistoryVersion = 1;

class HistoryStore {
 public:
  struct Slot {
    int32_t entry = 0;
    char16_t text[kHistoryTextUnits] = {};
  };

  // Result of Load, in the order the checks are made.
  enum LoadResult {
    kLoaded = 0,
    kNoFile = 1,        // missing or unreadable
    kForeign = 2,       // shorter than a signature, or another signature
    kOtherVersion = 4,  // the signature, but a version other than 1
    kWrongSize = 5,     // signature and version, but not kHistoryFileBytes long
    kInconsistent = 3,  // head, tail, cursor and count do not describe a ring
  };

  // An empty store (cursor 0), then loaded from path when the file is usable.
  explicit HistoryStore(std::u16string_view path);
  // An empty store with no file behind it.
  HistoryStore() = default;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  // Empties the store, then reads the file at path. Only a file of exactly
  // kHistoryFileBytes whose fields describe a ring loads; anything but kLoaded
  // leaves the store empty. Whatever the file holds, every slot's text ends
  // in a zero unit afterwards. A store that Store wrote always loads again.
  [[nodiscard]] LoadResult Load(std::u16string_view path);
  // Writes the whole store to path. 0 when written; 1 when the file cannot be
  // created or written, in which case a previous file at path is untouched.
  int Store(std::u16string_view path) const;

  // 0; the next NextText returns the newest entry's text.
  int BeginIteration();
  // The text at the cursor, which then steps toward older; null when the
  // iteration is over or the store is empty.
  const char16_t* NextText();
  // Logical position (0 = oldest) that the next NextText reads, or -1 when
  // the iteration is over or the store is empty.
  int32_t IterationPosition() const;
  // Logical position of the oldest entry with this index, or -1.
  int32_t FindEntry(int32_t entry) const;
  // 0; text (cut to 199 units; null reads as empty) and entry become the
  // newest entry. A full store drops its oldest entry and ends any iteration.
  // The first entry of an empty store leaves a cursor of -1 alone and puts
  // any other on the new entry, so the cursor always names an entry or -1.
  int Add(const char16_t* text, int32_t entry);
  // 0; the entry at logical position p becomes the newest and those after it
  // move one place toward the oldest. A p outside 0..count-1 changes nothing.
  int MoveToNewest(int32_t p);
  // The entry index at logical position p, or -1 when p is not in 0..count-1.
  int32_t EntryAt(int32_t p) const;

  // The raw ring, for tools and tests.
  int32_t Head() const { return head_; }
  int32_t Tail() const { return tail_; }
  int32_t Cursor() const { return cursor_; }
  int32_t Count() const { return count_; }
  // REQUIRES: 0 <= s < kHistorySlots.
  const Slot& SlotAt(int s) const { return slots_[s]; }

 private:
  void Clear();
  static void PutText(Slot* slot, const char16_t* text, int n);

  int32_t head_ = 0;
  int32_t tail_ = 0;
  int32_t cursor_ = 0;
  int32_t count_ = 0;
  Slot slots_[kHistorySlots];
};
