// A history file: Load, then the ring's operations as the input's operation
// bytes ask, then Store and Load again, which must give the same ring.

#include "app/engine/history_store.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr char16_t kPath[] = u"\\history.dat";
constexpr char16_t kCopy[] = u"\\copy.dat";

// Tail is the last slot in use, not the one after it: with Head at 2 and Count 3 it is 4, modulo
// kHistorySlots. An empty ring has Tail equal to Head, as a ring of one entry has, so only Count
// tells them apart. The last unit must be 0 in unused slots too.
void CheckRing(const HistoryStore& h) {
  FUZZ_CHECK(h.Count() >= 0 && h.Count() <= kHistorySlots);
  FUZZ_CHECK(h.Head() >= 0 && h.Head() < kHistorySlots);
  FUZZ_CHECK(h.Tail() >= 0 && h.Tail() < kHistorySlots);
  FUZZ_CHECK(h.Cursor() >= -1 && h.Cursor() < kHistorySlots);
  FUZZ_CHECK(h.Tail() == (h.Count() == 0 ? h.Head() : (h.Head() + h.Count() - 1) % kHistorySlots));
  for (int s = 0; s < kHistorySlots; ++s) FUZZ_CHECK(h.SlotAt(s).text[kHistoryTextUnits - 1] == 0);
}

// The scan is bounded, so a text with no terminator fails the check instead of being read past its
// slot.
void CheckText(const char16_t* text) {
  int n = 0;
  while (n < kHistoryTextUnits && text[n] != 0) ++n;
  FUZZ_CHECK(n < kHistoryTextUnits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Operations ops(data, size);
  fuzz::MemoryFiles fs;
  fs.files[kPath] = ops.File();
  HistoryStore history;
  const HistoryStore::LoadResult loaded = history.Load(kPath);
  // A failed load must leave the ring empty; the run goes on with it, so operations are tried on
  // an empty ring too.
  FUZZ_CHECK(loaded == HistoryStore::kLoaded || history.Count() == 0);
  // Only a whole file loads.
  FUZZ_CHECK(loaded != HistoryStore::kLoaded || ops.File().size() == kHistoryFileBytes);
  CheckRing(history);

  char16_t text[kHistoryTextUnits + 40];
  while (ops.More()) {
    switch (ops.Byte() % 8) {
      case 0: {
        // At most kHistoryTextUnits + 29, so the terminator still fits in `text`, while some texts
        // are longer than a slot holds.
        const int units = ops.Byte() % (kHistoryTextUnits + 30);
        // Units are 0x40 to 0x7F at even places and 0x140 to 0x17F at odd ones; none is 0, so the
        // text is exactly `units` long.
        for (int u = 0; u < units; ++u) text[u] = static_cast<char16_t>(0x40 + ops.Byte() % 0x40 + 0x100 * (u & 1));
        text[units] = 0;
        history.Add(ops.Byte() & 1 ? text : nullptr, static_cast<int32_t>(ops.Word()));
        break;
      }
      case 1:
        // The position may lie outside the ring: with Count 5, byte 0x00 gives -2 and byte 0x40
        // gives 6.
        history.MoveToNewest(ops.Position(history.Count()));
        break;
      case 2: {
        history.BeginIteration();
        int seen = 0;
        // Checking `seen` inside the loop stops an iteration that would go round the ring forever.
        while (const char16_t* t = history.NextText()) {
          CheckText(t);
          FUZZ_CHECK(++seen <= history.Count());
        }
        FUZZ_CHECK(seen == history.Count());
        FUZZ_CHECK(history.IterationPosition() == -1);
        break;
      }
      // One step from wherever earlier operations left the cursor, so adds and moves can fall in
      // the middle of an iteration.
      case 3:
        if (const char16_t* t = history.NextText()) CheckText(t);
        break;
      case 4: {
        const int32_t p = history.IterationPosition();
        FUZZ_CHECK(p >= -1 && p < history.Count());
        break;
      }
      case 5: {
        const int32_t p = history.FindEntry(static_cast<int32_t>(ops.Word()));
        FUZZ_CHECK(p >= -1 && p < history.Count());
        break;
      }
      case 6: {
        const int32_t p = ops.Position(history.Count());
        // Entry numbers may repeat, so FindEntry may answer with an earlier position than p, but
        // not a later one.
        const int32_t e = history.EntryAt(p);
        if (p < 0 || p >= history.Count()) FUZZ_CHECK(e == -1);
        else FUZZ_CHECK(history.FindEntry(e) >= 0 && history.FindEntry(e) <= p);
        break;
      }
      default:
        history.BeginIteration();
        break;
    }
    CheckRing(history);
  }

  FUZZ_CHECK(history.Store(kCopy) == 0);
  HistoryStore again;
  FUZZ_CHECK(again.Load(kCopy) == HistoryStore::kLoaded);
  // The cursor is part of what the file keeps, so an iteration under way must survive the round
  // trip.
  FUZZ_CHECK(again.Count() == history.Count() && again.Head() == history.Head() &&
             again.Tail() == history.Tail() && again.Cursor() == history.Cursor());
  for (int32_t p = 0; p < history.Count(); ++p) FUZZ_CHECK(again.EntryAt(p) == history.EntryAt(p));
  return 0;
}
