// `qvx lookup` in-process on an imported dictionary: the time of one word,
// as 1,000 words from stdin take it (search, page, rendering), and of its
// two parts apart: the headword search alone and the definition page alone.
//   IMPORT_BENCH_DICT=gcide.qvx build-import/bench/import_bench
// The dictionary comes from bench/import_gcide.sh; without one the benchmark
// is skipped.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "app/engine/storage_values.h"
#include "platform/html/html_messages.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/lookup_text.h"

namespace {

// The dictionary named by IMPORT_BENCH_DICT, opened, or null (the state
// then says why).
FileDictionary* OpenBenchDictionary(benchmark::State& state) {
  const char* path = std::getenv("IMPORT_BENCH_DICT");
  if (path == nullptr) {
    state.SkipWithError("set IMPORT_BENCH_DICT to an imported dictionary");
    return nullptr;
  }
  static qvx::HostBytesFileSystem files;
  SetCurrentFileSystem(&files);
  static FileDictionary d(qvx::PathFromHost(path));
  if (!d.IsUsable() || d.Open() != 0) {
    state.SkipWithError("the dictionary does not open");
    return nullptr;
  }
  installFolder.clear();
  cardIndex = -1;
  return &d;
}

// 1,000 entries spread over the dictionary, as words a person types.
std::vector<int32_t> SpreadEntries(FileDictionary& d) {
  std::vector<int32_t> entries;
  for (int k = 0; k < 1000; ++k)
    entries.push_back(static_cast<int32_t>(int64_t{d.GetCount()} * k / 1000));
  return entries;
}

// Runs one(k) for k = 0, 1, ... (wrapping at n), timing each call; the
// median goes into the counters.
template <typename One>
void TimeEach(benchmark::State& state, size_t n, One&& one) {
  std::vector<double> micros;
  size_t next = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    one(next);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    next = (next + 1) % n;
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) state.counters["median_us"] = micros[micros.size() / 2];
}

void BM_LookupWord(benchmark::State& state) {
  FileDictionary* d = OpenBenchDictionary(state);
  if (d == nullptr) return;
  std::vector<std::string> words;
  for (int32_t i : SpreadEntries(*d)) words.push_back(ToUtf8(d->GetHeadwordText(i)));
  qvx::Lookup lookup(*d, false, {});
  std::string out;
  TimeEach(state, words.size(), [&](size_t k) {
    out.clear();
    benchmark::DoNotOptimize(lookup.One(words[k], &out));
  });
}
BENCHMARK(BM_LookupWord)->Iterations(1000);

// The headword search of a lookup alone.
void BM_FindWord(benchmark::State& state) {
  FileDictionary* d = OpenBenchDictionary(state);
  if (d == nullptr) return;
  std::vector<std::u16string> words;
  for (int32_t i : SpreadEntries(*d)) words.emplace_back(d->GetHeadwordText(i));
  HeadwordSearch search;
  search.Attach(d);
  TimeEach(state, words.size(), [&](size_t k) {
    bool exact = false;
    benchmark::DoNotOptimize(search.Find(words[k].c_str(), &exact));
  });
}
BENCHMARK(BM_FindWord)->Iterations(1000);

// Collects nothing: the page builder alone is timed.
class NoControl : public MessageReceiver {
 public:
  LRESULT ReceiveMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

// The definition page of a lookup alone.
void BM_DefinitionPage(benchmark::State& state) {
  FileDictionary* d = OpenBenchDictionary(state);
  if (d == nullptr) return;
  const std::vector<int32_t> entries = SpreadEntries(*d);
  NoControl control;
  TimeEach(state, entries.size(),
           [&](size_t k) { benchmark::DoNotOptimize(d->ShowDefinition(&control, entries[k], 1)); });
}
BENCHMARK(BM_DefinitionPage)->Iterations(1000);

// The plain text of a definition (the Copy of the Lookup page).
void BM_DefinitionText(benchmark::State& state) {
  FileDictionary* d = OpenBenchDictionary(state);
  if (d == nullptr) return;
  const std::vector<int32_t> entries = SpreadEntries(*d);
  TimeEach(state, entries.size(),
           [&](size_t k) { benchmark::DoNotOptimize(d->GetDefinitionText(entries[k])); });
}
BENCHMARK(BM_DefinitionText)->Iterations(1000);

}  // namespace
