// What `qvx lookup` and `qvx search` do beyond a headword, in-process on an
// imported dictionary (bench/import_gcide.sh makes one):
//   LOOKUP_TOOLS_DICT=gcide.qvx build/bench/lookup_tools_bench
// A miss with its suggestions (the sidecar keys already made), a pattern, and
// full-text queries, typical and of very common words (the index already
// made: qvx index). Without the variable every benchmark is skipped.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/headword_keys.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/lookup_text.h"
#include "tools/qvx/pattern.h"
#include "tools/qvx/search_index.h"
#include "tools/qvx/suggest.h"

namespace {

struct Fixture {
  std::string path;
  std::unique_ptr<FileDictionary> d;
  std::unique_ptr<qvx::HeadwordKeys> keys;
  std::vector<std::string> misses;  // headwords with a letter doubled
};

Fixture* Open(benchmark::State& state) {
  static Fixture* fixture = nullptr;
  if (fixture) return fixture;
  const char* path = std::getenv("LOOKUP_TOOLS_DICT");
  if (path == nullptr) {
    state.SkipWithError("set LOOKUP_TOOLS_DICT to an imported dictionary");
    return nullptr;
  }
  static qvx::HostBytesFileSystem files;
  SetCurrentFileSystem(&files);
  installFolder.clear();
  cardIndex = -1;
  auto f = new Fixture;
  f->path = path;
  f->d = std::make_unique<FileDictionary>(qvx::PathFromHost(path));
  if (!f->d->IsUsable() || f->d->Open() != 0) {
    state.SkipWithError("the dictionary does not open");
    return nullptr;
  }
  f->keys = qvx::HeadwordKeys::ForDictionary(*f->d, path);
  for (int k = 0; k < 1000; ++k) {
    std::string w = ToUtf8(f->d->GetHeadwordText(static_cast<int32_t>(int64_t{f->d->GetCount()} * k / 1000)));
    if (w.size() > 2) w.insert(2, 1, w[2]);
    f->misses.push_back(w);
  }
  fixture = f;
  return f;
}

void BM_MissWithSuggestions(benchmark::State& state) {
  Fixture* f = Open(state);
  if (!f) return;
  qvx::Lookup lookup(*f->d, false, {});
  size_t k = 0;
  for (auto _ : state) {
    std::string out;
    benchmark::DoNotOptimize(lookup.One(f->misses[k++ % f->misses.size()], &out));
  }
}
BENCHMARK(BM_MissWithSuggestions)->Unit(benchmark::kMicrosecond);

void BM_SuggestOnly(benchmark::State& state) {
  Fixture* f = Open(state);
  if (!f) return;
  size_t k = 0;
  for (auto _ : state) {
    const std::u16string key = qvx::FoldKey(FromUtf8(f->misses[k++ % f->misses.size()]));
    benchmark::DoNotOptimize(qvx::Suggest(*f->keys, key));
  }
}
BENCHMARK(BM_SuggestOnly)->Unit(benchmark::kMicrosecond);

void BM_PatternInfix(benchmark::State& state) {
  Fixture* f = Open(state);
  if (!f) return;
  for (auto _ : state) benchmark::DoNotOptimize(qvx::MatchRecords(*f->keys, u"*dog*"));
}
BENCHMARK(BM_PatternInfix)->Unit(benchmark::kMicrosecond);

// Typical words, then words so common that bm25 would score most of the
// dictionary (search_index.cpp ranks those by a stored order instead).
const std::vector<std::vector<std::string>> kQueries = {
    {"domestic", "animal"}, {"water"}, {"animal", "the"}, {"the"}, {"of"}, {"a"}, {"of", "the"},
    {"the", "a", "of"}, {"see"},
};

void BM_Search(benchmark::State& state) {
  Fixture* f = Open(state);
  if (!f) return;
  const std::vector<std::string>& terms = kQueries[static_cast<size_t>(state.range(0))];
  std::string label;
  for (const std::string& t : terms) label += (label.empty() ? "" : " ") + t;
  state.SetLabel(label);
  std::vector<qvx::SearchHit> hits;
  std::string error;
  for (auto _ : state) {
    if (!qvx::Search(f->path, terms, 20, "*", "*", &hits, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}
BENCHMARK(BM_Search)->DenseRange(0, static_cast<int>(kQueries.size()) - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
