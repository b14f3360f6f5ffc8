// The MyWord list at its capacity: a full repaint of the list control and a
// sort of the list, each over 1,000 entries.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/engine/dictionary_encoder.h"
#include "app/engine/file_word_list.h"
#include "app/mywords/word_list_control.h"
#include "app/pages/page_context.h"
#include "app/resources/strings.h"
#include "platform/controls/static_control.h"
#include "platform/sys/clock.h"
#include "platform/sys/memory_file_system.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// A document whose dictionary and list both hold 1,000 words.
struct FullList {
  FullList() {
    (void)RegisterProgramResources();
    // The clock starts at a fixed value and moves on by 3600 after each word, so no two words are
    // added at the same clock value.
    SetClock(1700000000);
    std::vector<DictionaryEntry> entries;
    for (int i = 0; i < kWordListCapacity; ++i) {
      char word[32];
      std::snprintf(word, sizeof word, "headword number %04d", i);
      entries.push_back({word, std::string("The meaning of ") + word + ".", ""});
    }
    files.fs.files[u"d.qvx"] = BuildDictionary(entries, BuildOptions{});
    if (doc.dictionaries.AddDictionary(0, u"d.qvx") == 0) (void)doc.dictionaries.GetDictionary(0)->Open();
    doc.wordList = CreateWordList(0, 1, u"l.mwl", 200, u"Default List");
    // 7919 shares no factor with 1000, so the products modulo 1000 reach every entry once, in
    // scattered order: 0, 919, 838, 757 and so on.
    for (int i = 0; i < kWordListCapacity; ++i) {
      (void)doc.wordList->AddWord((i * 7919) % kWordListCapacity);
      AdvanceClock(3600);
    }
    // Set before the windows are created and cleared only after the view is destroyed, so the page
    // document is there while they exist.
    SetPageDocument(&doc);
    (void)view.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0);
    (void)list.Create(kStaticClass, u"", WS_VISIBLE | WS_VSCROLL, RECT{21, 1, 235, 230}, &view,
                      4160);
    ProcessPendingMessages();
  }
  ~FullList() {
    DestroyWindow(&view);
    SetPageDocument(nullptr);
  }
  // Declared first, so it is constructed before doc and destroyed after it; the in-memory files
  // outlast the document that uses them.
  ScopedMemoryFiles files;
  DocumentEngine doc;
  Window view;
  WordListControl list;
};

// Built on the first call and shared by both benchmarks, so the scroll position and sort order
// that one leaves are what the next one finds.
FullList& Fixture() {
  static FullList* fixture = new FullList;  // kept to the end of the process
  return *fixture;
}

void BM_FullRepaintOf1000Entries(benchmark::State& state) {
  FullList& f = Fixture();
  SendMessage(&f.list, WM_VSCROLL, 3 /* page down */, 0);
  for (auto _ : state) {
    InvalidateRect(&f.list, nullptr, true);
    // UpdateWindow paints at once instead of leaving the paint to the message queue, so each pass
    // holds one whole repaint.
    UpdateWindow(&f.list);
  }
}
BENCHMARK(BM_FullRepaintOf1000Entries)->Unit(benchmark::kMicrosecond);

void BM_SortOf1000Entries(benchmark::State& state) {
  FullList& f = Fixture();
  // Taken in turn, so each sort asks for another order than the one before; the reported time is a
  // mix of all five.
  const int32_t orders[] = {kSortByIndex, kSortNewestFirst, kSortByIndexDescending,
                            kSortOldestFirst, kSortRandom};
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.doc.wordList->SortBy(orders[k]));
    k = (k + 1) % std::size(orders);
  }
}
BENCHMARK(BM_SortOf1000Entries)->Unit(benchmark::kMicrosecond);

}  // namespace
