// From a key press in the Lookup page's search field to the repainted
// headword list: the character goes through the window system to the edit
// part, the page's edit-update handling runs the search and moves the list,
// and the paint cycle repaints it. On the bundled dictionary and on a
// generated one of 177,000 entries. And the keys that drive the list from
// the field: Down and Up move its mark (scrolling at the edges), Page Down
// and Page Up a page, each to the repainted list.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/engine/file_dictionary.h"
#include "app/lookup/lookup_page.h"
#include "app/pages/page_context.h"
#include "app/resources/strings.h"
#include "bench/generated_source.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/static_control.h"
#include "platform/html/html_control.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

constexpr int kGeneratedEntries = 177000;

std::string GeneratedPath() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "wordmere_lookup_bench.qvx").string();
    std::vector<DictionaryEntry> entries = bench_source::MakeEntries(kGeneratedEntries, 300);
    BuildReport report;
    std::vector<uint8_t> bytes = BuildDictionary(entries, {}, &report);
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

// A document with only a dictionary and a history, and a page on a screen.
struct Page {
  DocumentEngine document;
  Window screen;
  LookupPage page;
  std::vector<std::u16string> words;  // headwords to type, in a fixed random order

  explicit Page(const std::string& dictionaryPath) {
    static const bool ready = [] {
      InitHtmlControl(nullptr);
      return RegisterProgramResources();
    }();
    (void)ready;
    if (document.dictionaries.AddDictionary(0, FromUtf8(dictionaryPath).c_str()) != 0) {
      std::fprintf(stderr, "cannot open %s\n", dictionaryPath.c_str());
      std::abort();
    }
    Dictionary* d = document.dictionaries.GetDictionary(0);
    d->Open();
    document.headwordSearch.Attach(d);
    document.history = std::make_unique<HistoryStore>();
    SetPageDocument(&document);
    screen.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0);
    page.Create(kStaticClass, u"", 0x50000000, RECT{0, 48, 240, 294}, &screen, 4098);
    SetFocus(&page.SearchField());
    ProcessPendingMessages();
    std::mt19937 random(5);
    for (int k = 0; k < 300; ++k) {
      words.push_back(d->GetHeadwordText(static_cast<int32_t>(random() % d->GetCount())));
    }
  }
  ~Page() {
    DestroyWindow(&page);
    DestroyWindow(&screen);
    ProcessPendingMessages();
    SetPageDocument(nullptr);
  }
};

void TypeToRepaintedList(benchmark::State& state, const std::string& path) {
  Page p(path);
  std::vector<double> micros;
  micros.reserve(1 << 20);
  size_t word = 0;
  size_t letter = 0;
  int64_t keys = 0;
  int64_t repaints = 0;
  for (auto _ : state) {
    const std::u16string& w = p.words[word];
    HostEvent key;
    key.kind = HostEvent::kChar;
    key.ch = w[letter];
    const auto start = std::chrono::steady_clock::now();
    DeliverHostEvent(key);
    RECT update;
    if (GetUpdateRect(&p.page.List(), &update)) ++repaints;  // the key moved the list
    ProcessPendingMessages();  // the list repaints here
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    ++keys;
    if (++letter == w.size()) {
      state.PauseTiming();
      letter = 0;
      word = (word + 1) % p.words.size();
      SetWindowText(&p.page.SearchField(), u"");
      ProcessPendingMessages();
      state.ResumeTiming();
    }
  }
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  // Every key must have invalidated the list, or the figure measures nothing.
  state.counters["keys_without_repaint"] = static_cast<double>(keys - repaints);
}

// Presses keys[0] count times, then keys[1] count times, and so on round.
void MoveKeyToRepaintedList(benchmark::State& state, const std::string& path,
                            const std::vector<uint32_t>& keys, int count) {
  Page p(path);
  SetWindowText(&p.page.SearchField(), p.words[0]);
  SendMessage(&p.page, WM_COMMAND, MAKEWPARAM(kSearchFieldId, CBN_EDITUPDATE), 0);
  ProcessPendingMessages();
  std::vector<double> micros;
  micros.reserve(1 << 20);
  int64_t presses = 0;
  int64_t repaints = 0;
  for (auto _ : state) {
    const uint32_t code = keys[static_cast<size_t>(presses / count) % keys.size()];
    const auto start = std::chrono::steady_clock::now();
    DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, code});
    RECT update;
    if (GetUpdateRect(&p.page.List(), &update)) ++repaints;
    ProcessPendingMessages();
    const auto end = std::chrono::steady_clock::now();
    state.PauseTiming();
    DeliverHostEvent(HostEvent{HostEvent::kKeyUp, 0, 0, code});
    state.ResumeTiming();
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    ++presses;
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["p99_us"] = micros.empty() ? 0 : micros[micros.size() * 99 / 100];
  // A press at an end of the dictionary may move nothing; the rest must.
  state.counters["presses_without_repaint"] = static_cast<double>(presses - repaints);
}

void BM_ArrowToMarkedListBundled(benchmark::State& state) {
  MoveKeyToRepaintedList(state, WORDMERE_BUNDLED_DICTIONARY, {VK_DOWN, VK_UP}, 40);
}
BENCHMARK(BM_ArrowToMarkedListBundled);

void BM_PageKeyToListGenerated(benchmark::State& state) {
  MoveKeyToRepaintedList(state, GeneratedPath(), {VK_NEXT, VK_PRIOR}, 20);
}
BENCHMARK(BM_PageKeyToListGenerated);

void BM_ArrowToMarkedListGenerated(benchmark::State& state) {
  MoveKeyToRepaintedList(state, GeneratedPath(), {VK_DOWN, VK_UP}, 40);
}
BENCHMARK(BM_ArrowToMarkedListGenerated);

void BM_KeyToListBundled(benchmark::State& state) {
  TypeToRepaintedList(state, WORDMERE_BUNDLED_DICTIONARY);
}
BENCHMARK(BM_KeyToListBundled);

void BM_KeyToListGenerated(benchmark::State& state) {
  TypeToRepaintedList(state, GeneratedPath());
}
BENCHMARK(BM_KeyToListGenerated);

}  // namespace
