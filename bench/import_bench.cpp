// `qvx lookup` in-process on an imported dictionary: the time of one word,
// as 1,000 words from stdin take it (search, page, rendering).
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
#include "app/engine/storage_values.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/lookup_text.h"

namespace {

void BM_LookupWord(benchmark::State& state) {
  const char* path = std::getenv("IMPORT_BENCH_DICT");
  if (path == nullptr) {
    state.SkipWithError("set IMPORT_BENCH_DICT to an imported dictionary");
    return;
  }
  static qvx::HostBytesFileSystem files;
  SetCurrentFileSystem(&files);
  FileDictionary d(qvx::PathFromHost(path));
  if (!d.IsUsable() || d.Open() != 0) {
    state.SkipWithError("the dictionary does not open");
    return;
  }
  // 1,000 headwords spread over the dictionary, as words a person types.
  std::vector<std::string> words;
  for (int k = 0; k < 1000; ++k) {
    const int32_t i = static_cast<int32_t>(int64_t{d.GetCount()} * k / 1000);
    words.push_back(ToUtf8(d.GetHeadwordText(i)));
  }
  installFolder.clear();
  cardIndex = -1;
  qvx::Lookup lookup(d, false, {});
  std::vector<double> micros;
  std::string out;
  size_t next = 0;
  for (auto _ : state) {
    out.clear();
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lookup.One(words[next], &out));
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    next = (next + 1) % words.size();
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_LookupWord)->Iterations(1000);

}  // namespace
