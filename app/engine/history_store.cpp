// The search history ring and its file.
//
// History file, little-endian, exactly kHistoryFileBytes (8,104) bytes:
//
//   offset  size   item
//   0       4      signature 0xFADEBABE (bytes BE BA DE FA)
//   4       4      version, 1
//   8       4      head    slot of the oldest entry
//   12      4      tail    slot of the newest entry
//   16      4      cursor  slot the next NextText reads, or -1
//   20      4      count   entries, 0..20
//   24      8080   20 slots in slot order, 404 bytes each:
//                    +0    4    entry index
//                    +4    400  text, 200 UTF-16LE units, zero-padded
//
// Logical position p (0 = oldest) lives in slot (head + p) mod 20; when count
// is 0, head equals tail, else tail = (head + count - 1) mod 20. The cursor
// is -1 or, in a store with entries, the slot of one of them. A file of any
// other length, or whose fields break that, is not used.

#include "app/engine/history_store.h"

#include <cstring>

#include "platform/sys/file_system.h"
#include "platform/sys/little_endian.h"

namespace {

constexpr int kHeaderBytes = 24;
constexpr int kSlotBytes = 4 + 2 * kHistoryTextUnits;
static_assert(kHeaderBytes + kHistorySlots * kSlotBytes == kHistoryFileBytes);

int32_t Wrap(int32_t s) { return ((s % kHistorySlots) + kHistorySlots) % kHistorySlots; }

// Units before the terminator, at most 199.
int TextUnits(const char16_t* text) {
  int n = 0;
  while (n < kHistoryTextUnits - 1 && text[n] != 0) ++n;
  return n;
}

}  // namespace

HistoryStore::HistoryStore(std::u16string_view path) {
  // A file that does not load leaves the store empty, which is all the
  // constructor promises.
  static_cast<void>(Load(path));
}

void HistoryStore::Clear() {
  head_ = tail_ = cursor_ = count_ = 0;
  for (Slot& s : slots_) s = Slot();
}

HistoryStore::LoadResult HistoryStore::Load(std::u16string_view path) {
  Clear();
  std::unique_ptr<ReadFile> file = CurrentFileSystem().OpenRead(path);
  if (!file) return kNoFile;
  // One byte more than a history holds, to tell a longer file.
  uint8_t bytes[kHistoryFileBytes + 1] = {};
  const int64_t got = ReadFully(*file, bytes, kHistoryFileBytes + 1);
  if (got < 0) return kNoFile;
  if (got < 4 || static_cast<uint32_t>(GetInt32(bytes)) != kHistorySignature) return kForeign;
  if (got < 8) return kWrongSize;
  if (GetInt32(bytes + 4) != kHistoryVersion) return kOtherVersion;
  // A cut file would load with zero-filled slots as if they were entries.
  if (got != kHistoryFileBytes) return kWrongSize;
  int32_t head = GetInt32(bytes + 8);
  int32_t tail = GetInt32(bytes + 12);
  int32_t cursor = GetInt32(bytes + 16);
  int32_t count = GetInt32(bytes + 20);
  bool inRange = count >= 0 && count <= kHistorySlots && head >= 0 && head < kHistorySlots &&
                 tail >= 0 && tail < kHistorySlots && cursor >= -1 && cursor < kHistorySlots;
  if (!inRange || tail != (count == 0 ? head : (head + count - 1) % kHistorySlots)) {
    return kInconsistent;
  }
  // A cursor of a non-empty store stands on one of its entries, or is -1;
  // one on an empty slot would walk through slots that hold nothing.
  if (count > 0 && cursor != -1 && Wrap(cursor - head) >= count) return kInconsistent;
  head_ = head;
  tail_ = tail;
  cursor_ = cursor;
  count_ = count;
  for (int s = 0; s < kHistorySlots; ++s) {
    const uint8_t* p = bytes + kHeaderBytes + s * kSlotBytes;
    slots_[s].entry = GetInt32(p);
    for (int u = 0; u < kHistoryTextUnits; ++u) {
      slots_[s].text[u] = static_cast<char16_t>(p[4 + 2 * u] | p[5 + 2 * u] << 8);
    }
    slots_[s].text[kHistoryTextUnits - 1] = 0;
  }
  return kLoaded;
}

int HistoryStore::Store(std::u16string_view path) const {
  uint8_t bytes[kHistoryFileBytes];
  PutInt32(bytes, static_cast<int32_t>(kHistorySignature));
  PutInt32(bytes + 4, kHistoryVersion);
  PutInt32(bytes + 8, head_);
  PutInt32(bytes + 12, tail_);
  PutInt32(bytes + 16, cursor_);
  PutInt32(bytes + 20, count_);
  for (int s = 0; s < kHistorySlots; ++s) {
    uint8_t* p = bytes + kHeaderBytes + s * kSlotBytes;
    PutInt32(p, slots_[s].entry);
    for (int u = 0; u < kHistoryTextUnits; ++u) {
      p[4 + 2 * u] = static_cast<uint8_t>(slots_[s].text[u]);
      p[5 + 2 * u] = static_cast<uint8_t>(slots_[s].text[u] >> 8);
    }
  }
  if (FileHolds(CurrentFileSystem(), path, bytes, kHistoryFileBytes)) return 0;
  std::unique_ptr<WriteFile> file = CurrentFileSystem().OpenReplace(path);
  if (!file) return 1;
  if (!file->Write(bytes, kHistoryFileBytes) || !file->Commit()) return 1;
  return 0;
}

int HistoryStore::BeginIteration() {
  cursor_ = tail_;
  return 0;
}

const char16_t* HistoryStore::NextText() {
  if (count_ <= 0 || cursor_ == -1) return nullptr;
  int32_t s = cursor_;
  if (s == head_) {
    cursor_ = -1;
  } else {
    cursor_ = s == 0 ? kHistorySlots - 1 : s - 1;
  }
  return slots_[s].text;
}

int32_t HistoryStore::IterationPosition() const {
  // An empty store has nothing left to read, whatever its cursor says, so a
  // walk "while the position is not -1" ends at once.
  if (cursor_ == -1 || count_ <= 0) return -1;
  int32_t p = cursor_ - head_;
  return p < 0 ? p + kHistorySlots : p;
}

int32_t HistoryStore::FindEntry(int32_t entry) const {
  if (count_ == 0) return -1;
  for (int32_t s = head_; s != tail_; s = Wrap(s + 1)) {
    if (slots_[s].entry == entry) return Wrap(s - head_);
  }
  return slots_[tail_].entry == entry ? count_ - 1 : -1;
}

void HistoryStore::PutText(Slot* slot, const char16_t* text, int n) {
  std::memset(slot->text, 0, sizeof slot->text);
  if (n > 0) std::memcpy(slot->text, text, sizeof(char16_t) * static_cast<size_t>(n));
}

int HistoryStore::Add(const char16_t* text, int32_t entry) {
  if (count_ == kHistorySlots) {
    slots_[head_] = Slot();
    head_ = Wrap(head_ + 1);
    count_ = kHistorySlots - 1;
    cursor_ = -1;
  }
  int n = text != nullptr ? TextUnits(text) : 0;
  int32_t s = head_;
  if (count_ != 0) {
    tail_ = Wrap(tail_ + 1);
    s = tail_;
  } else if (cursor_ != -1) {
    // An empty store's cursor stands on nothing; left where it was it could
    // point past the one entry, and the stored file would not load again.
    cursor_ = s;
  }
  PutText(&slots_[s], text, n);
  slots_[s].entry = entry;
  ++count_;
  return 0;
}

int HistoryStore::MoveToNewest(int32_t p) {
  if (p < 0 || p >= count_) return 0;
  int32_t n = Wrap(head_ + p);
  if (n == tail_) return 0;
  // Texts move up to their terminator; the rest of a slot is zeroed.
  Slot kept;
  kept.entry = slots_[n].entry;
  PutText(&kept, slots_[n].text, TextUnits(slots_[n].text));
  while (n != tail_) {
    int32_t m = Wrap(n + 1);
    slots_[n].entry = slots_[m].entry;
    PutText(&slots_[n], slots_[m].text, TextUnits(slots_[m].text));
    n = m;
  }
  slots_[tail_] = kept;
  return 0;
}

int32_t HistoryStore::EntryAt(int32_t p) const {
  if (p < 0 || p >= count_) return -1;
  return slots_[Wrap(head_ + p)].entry;
}
