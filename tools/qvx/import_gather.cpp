#include "tools/qvx/import_gather.h"

#include "app/engine/block_deflater.h"
#include "tools/qvx/command.h"

namespace qvx {

int ImportThreads() { return DeflateThreads(0); }

RangeReflow::RangeReflow(Gatherer* gathered, std::vector<RangeResult>* results)
    : gathered_(*gathered),
      results_(*results),
      entryOfRange_(results->size(), -1),
      queue_(
          true,
          [this](int32_t k, std::string markup) {
            return Keep(std::move(markup), &results_[static_cast<size_t>(k)], &gathered_.set);
          },
          ImportThreads()) {
  for (size_t i = gathered_.set.entries.size(); i-- > 0;) {
    entryOfRange_[static_cast<size_t>(gathered_.rangeOf[i])] = static_cast<int32_t>(i);
  }
}

bool RangeReflow::Add(int32_t k, std::string* text) {
  const int32_t entry = entryOfRange_[static_cast<size_t>(k)];
  if (entry < 0) return true;
  results_[static_cast<size_t>(k)].repaired = RepairUtf8(text);
  return queue_.Add(k, std::move(*text),
                    gathered_.set.entries[static_cast<size_t>(entry)].headword);
}

int TooMuch(const std::string& path) {
  return Failure(path + ": its entries hold more than 2 GiB of text, more than a dictionary " +
                 "file can hold; nothing written");
}

std::string Headword(std::string raw, bool* repaired) {
  *repaired = RepairUtf8(&raw);
  return HeadwordToMarkup(raw);
}

// Keeps markup as the definition a range gives, or records in *result why
// it cannot be one.
// False when the import would then hold too much.
bool Keep(std::string markup, RangeResult* result, ImportSet* set) {
  if (markup.find('\0') != std::string::npos) {
    result->nul = true;
  } else if (markup.size() > kMaxDefinitionBytes) {
    result->huge = true;
  } else {
    // Held to the end: little room for growth.
    if (markup.capacity() > markup.size() + markup.size() / 4 + 32) markup.shrink_to_fit();
    set->heldBytes += static_cast<int64_t>(markup.size());
    result->definition = static_cast<int32_t>(set->definitions.size());
    set->definitions.push_back(std::move(markup));
  }
  return set->heldBytes <= kMaxImportBytes;
}

// Counts what the range of an entry says about it; false when the entry has
// no definition.
bool CountRange(const RangeResult& r, bool headwordRepaired, ImportStats* stats) {
  stats->skippedNul += r.nul;
  stats->skippedHuge += r.huge;
  if (r.definition < 0) return false;
  stats->repaired += r.repaired || headwordRepaired;
  stats->reduced += r.reduced;
  stats->skippedFields += r.skippedFields;
  return true;
}

}  // namespace qvx
