// The reader on a generated dictionary of 100,000 entries: Find for typed
// words, GetHeadwordText on a block-cache hit and on a miss, and
// GetDefinitionText.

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

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "bench/generated_source.h"
#include "platform/sys/file_system.h"

namespace {

constexpr int kEntries = 100000;

struct Fixture {
  std::unique_ptr<FileDictionary> dictionary;
  HeadwordSearch search;
  std::vector<std::u16string> typed;  // every prefix of a sample of headwords, in typing order
  int h = 0;
};

Fixture& Shared() {
  static Fixture* f = [] {
    auto* fx = new Fixture;
    std::vector<DictionaryEntry> entries = bench_source::MakeEntries(kEntries, 600);
    BuildReport report;
    std::vector<uint8_t> bytes = BuildDictionary(entries, {}, &report);
    const std::string path =
        (std::filesystem::temp_directory_path() / "wordmere_reader_bench.qvx").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    fx->dictionary = std::make_unique<FileDictionary>(FromUtf8(path));
    fx->dictionary->Open();
    fx->search.Attach(fx->dictionary.get());
    fx->h = report.headwordsPerBlock;
    std::mt19937 random(7);
    for (int k = 0; k < 2000; ++k) {
      std::u16string word = fx->dictionary->GetHeadwordText(static_cast<int32_t>(random() % kEntries));
      for (size_t n = 1; n <= word.size(); ++n) fx->typed.push_back(word.substr(0, n));
    }
    std::fprintf(stderr, "dictionary: %d entries, %zu bytes, H %d, D %d\n", kEntries, bytes.size(),
                 report.headwordsPerBlock, report.definitionsPerBlock);
    return fx;
  }();
  return *f;
}

// One Find per keystroke; reports the median of single calls as well.
void BM_FindTypedWord(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<double> micros;
  micros.reserve(1 << 20);
  size_t k = 0;
  bool exact = false;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f.search.Find(f.typed[k].c_str(), &exact));
    const auto end = std::chrono::steady_clock::now();
    if (micros.size() < micros.capacity()) {
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (++k == f.typed.size()) k = 0;
  }
  std::nth_element(micros.begin(), micros.begin() + micros.size() / 2, micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
}
BENCHMARK(BM_FindTypedWord);

// Two entries of one cached block in turn: never the held text, never a load.
void BM_HeadwordTextCacheHit(benchmark::State& state) {
  Fixture& f = Shared();
  const int32_t base = (kEntries / 3) / f.h * f.h;  // the first entry of a block
  f.dictionary->GetHeadwordText(base);
  int32_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.dictionary->GetHeadwordText(base + (k & 1)));
    ++k;
  }
}
BENCHMARK(BM_HeadwordTextCacheHit);

// Three blocks in turn: with two caches every call loads and inflates.
void BM_HeadwordTextCacheMiss(benchmark::State& state) {
  Fixture& f = Shared();
  const int32_t blocks[3] = {kEntries / 10, kEntries / 2, kEntries - 1};
  int k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.dictionary->GetHeadwordText(blocks[k]));
    k = k == 2 ? 0 : k + 1;
  }
}
BENCHMARK(BM_HeadwordTextCacheMiss);

void BM_DefinitionText(benchmark::State& state) {
  Fixture& f = Shared();
  std::mt19937 random(11);
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.dictionary->GetDefinitionText(static_cast<int32_t>(random() % kEntries)));
  }
}
BENCHMARK(BM_DefinitionText);

}  // namespace
