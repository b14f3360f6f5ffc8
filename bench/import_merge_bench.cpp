// What an import costs where the input is shaped against it:
// - BM_MergeOneHeadword: merging duplicates and numbering homographs when
//   every entry has the same headword (all distinct texts);
// - BM_ReadPastTheEnd: index lines whose ranges run past the end of dictzip
//   data (8 MB in 58 KB chunks), each refused.
// Both should grow linearly with their argument.
//   build/bench/import_merge_bench

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/qvx/data_file.h"
#include "tools/qvx/import.h"
#include "tools/qvx/testing/dictzip_fixture.h"

namespace {

void BM_MergeOneHeadword(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<DictionaryEntry> entries;
    entries.reserve(n);
    for (int k = 0; k < n; ++k) entries.push_back({"bank", "sense " + std::to_string(k), ""});
    state.ResumeTiming();
    qvx::ImportStats stats;
    qvx::NumberHomographs(&entries, &stats);
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_MergeOneHeadword)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ReadPastTheEnd(benchmark::State& state) {
  std::string text;
  for (int k = 0; text.size() < (8u << 20); ++k) text += "entry " + std::to_string(k) + " text\n";
  char path[] = "/tmp/import_merge_bench_XXXXXX";
  const int fd = mkstemp(path);
  const std::string bytes = MakeDictzip(text, 58315);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    state.SkipWithError("cannot write the data file");
    return;
  }
  close(fd);
  std::string error, out;
  auto data = qvx::DataFile::Open(path, &error);
  const int lines = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int k = 0; k < lines; ++k) {
      const uint64_t offset = static_cast<uint64_t>(k) * 1000;
      benchmark::DoNotOptimize(data->Read(offset, text.size() - offset + 1, &out));
    }
  }
  std::remove(path);
  state.SetComplexityN(lines);
}
BENCHMARK(BM_ReadPastTheEnd)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
