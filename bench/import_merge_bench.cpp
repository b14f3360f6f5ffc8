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

// A dictzip file of text in chunks of chunkLength bytes.
std::string Dictzip(const std::string& text, size_t chunkLength) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string data;
  std::vector<size_t> sizes;
  for (size_t at = 0; at < text.size(); at += chunkLength) {
    const size_t n = std::min(chunkLength, text.size() - at);
    const bool last = at + n == text.size();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data() + at));
    z.avail_in = static_cast<uInt>(n);
    const size_t before = data.size();
    int rc;
    do {
      char out[4096];
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      rc = deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH);
      data.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    sizes.push_back(data.size() - before);
  }
  deflateEnd(&z);
  std::string h = {'\x1F', '\x8B', 8, 4, 0, 0, 0, 0, 2, 3};
  const size_t sub = 6 + 2 * sizes.size();
  auto le16 = [&](size_t v) {
    h.push_back(static_cast<char>(v & 0xFF));
    h.push_back(static_cast<char>(v >> 8));
  };
  le16(sub + 4);
  h += "RA";
  le16(sub);
  le16(1);
  le16(chunkLength);
  le16(sizes.size());
  for (size_t s : sizes) le16(s);
  return h + data + std::string(8, '\0');
}

void BM_ReadPastTheEnd(benchmark::State& state) {
  std::string text;
  for (int k = 0; text.size() < (8u << 20); ++k) text += "entry " + std::to_string(k) + " text\n";
  char path[] = "/tmp/import_merge_bench_XXXXXX";
  const int fd = mkstemp(path);
  const std::string bytes = Dictzip(text, 58315);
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
