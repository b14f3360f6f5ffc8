#pragma once
// What the dictd and StarDict importers share while they read: the entries
// gathered with the data range of each, and what became of each range.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/qvx/import.h"
#include "tools/qvx/index_set.h"
#include "tools/qvx/reflow.h"

namespace qvx {

// The threads an import reflows and compresses with: the processors, at
// most kMaxDeflateThreads.
int ImportThreads();

// Prints that the held text would pass kMaxImportBytes, naming path;
// returns the exit code.
int TooMuch(const std::string& path);

// A headword as the reader stores it, repaired when it was not UTF-8.
std::string Headword(std::string raw, bool* repaired);


// What became of the data of one range: the definition made of it (an index
// into ImportSet::definitions) or why there is none, and what was counted
// on the way; each entry pointing at it counts the same.
struct RangeResult {
  int32_t definition = -1;
  bool missing = false;    // past the end of the data, or it does not inflate
  bool nul = false;        // a NUL byte in the definition
  bool huge = false;       // over kMaxDefinitionBytes as markup
  bool repaired = false;
  bool broken = false;     // a StarDict record cut short
  int32_t reduced = 0;
  int32_t skippedFields = 0;
};

// Keeps markup as the definition a range gives, or records in *result why
// it cannot be one.
// False when the import would then hold too much.
bool Keep(std::string markup, RangeResult* result, ImportSet* set);

// Counts what the range of an entry says about it; false when the entry has
// no definition.
bool CountRange(const RangeResult& r, bool headwordRepaired, ImportStats* stats);

// The entries as they are read, with the range of each. Only what can go
// into the output is held: an entry without a headword, or with one the
// reader cannot hold, is counted and dropped at once, and so is one equal to
// an earlier entry in both headword and range (the same text).
class Gatherer {
 public:
  enum class Result { kAdded, kDropped, kTooMuch };

  explicit Gatherer(std::string origin) { set.origin = std::move(origin); }
  Gatherer(const Gatherer&) = delete;
  Gatherer& operator=(const Gatherer&) = delete;

  Result Add(std::string_view word, int32_t range, int64_t line, ImportStats* stats) {
    bool repaired = false;
    ImportEntry e;
    e.headword = Headword(std::string(word), &repaired);
    e.line = line;
    if (e.headword.empty()) {
      ++stats->skippedEmpty;
      return Result::kDropped;
    }
    if (e.headword.find('\0') != std::string::npos) {
      ++stats->skippedNul;
      return Result::kDropped;
    }
    if (!HeadwordFits(e.headword)) {
      ++stats->skippedLong;
      return Result::kDropped;
    }
    set.entries.push_back(std::move(e));
    rangeOf.push_back(range);
    const size_t i = set.entries.size() - 1;
    if (seen_.Insert(i, Hash{this}(i), Equal{this}) != i) {
      set.entries.pop_back();
      rangeOf.pop_back();
      ++stats->merged;
      return Result::kDropped;
    }
    headRepaired.push_back(repaired);
    set.heldBytes += static_cast<int64_t>(set.entries.back().headword.size());
    return set.heldBytes > kMaxImportBytes ? Result::kTooMuch : Result::kAdded;
  }

  // Drops what only reading needed.
  void Release() {
    seen_.Clear();
    std::vector<int32_t>().swap(rangeOf);
  }

  ImportSet set;
  std::vector<int32_t> rangeOf;     // each entry's range
  std::vector<bool> headRepaired;   // each entry's headword was repaired

 private:
  struct Hash {
    const Gatherer* g;
    size_t operator()(size_t i) const {
      return std::hash<std::string>{}(g->set.entries[i].headword) * 1000003u ^
             static_cast<size_t>(g->rangeOf[i]);
    }
  };
  struct Equal {
    const Gatherer* g;
    bool operator()(size_t a, size_t b) const {
      return g->rangeOf[a] == g->rangeOf[b] &&
             g->set.entries[a].headword == g->set.entries[b].headword;
    }
  };
  IndexSet seen_;
};

// Plain text read range by range, reflowed into paragraphs on the import's
// threads under the headword of the first entry that reads each range, and
// kept as that range's definition in results.
class RangeReflow {
 public:
  // gathered and results (one a range) must outlive the reflow.
  RangeReflow(Gatherer* gathered, std::vector<RangeResult>* results);
  // The text of range k, repaired when it is not UTF-8; a range that no
  // entry reads (a header's) is left alone. False when the import would
  // hold too much.
  [[nodiscard]] bool Add(int32_t k, std::string* text);
  // Reflows what is still held; false as Add.
  [[nodiscard]] bool Finish() { return queue_.Finish(); }

 private:
  Gatherer& gathered_;
  std::vector<RangeResult>& results_;
  std::vector<int32_t> entryOfRange_;  // the first entry reading each range, or -1
  ReflowQueue queue_;
};

}  // namespace qvx
