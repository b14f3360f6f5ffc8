#include "app/engine/headword_cache.h"

#include <cstring>

namespace {
const char kEmpty[] = "";
}

HeadwordCache::HeadwordCache(int headwordsPerBlock)
    : slotCount_(headwordsPerBlock),
      slots_(new const char*[headwordsPerBlock]),
      buffer_(new char[kHeadwordBlockBytes + 1]) {
  Clear();
}

void HeadwordCache::Clear() {
  block_ = -1;
  std::memset(buffer_.get(), 0, kHeadwordBlockBytes + 1);
  for (int j = 0; j < slotCount_; ++j) slots_[j] = kEmpty;
}

void HeadwordCache::Split(int produced) {
  // Bytes past what was produced are zeroed, so a headword cut by the end of
  // the output still ends at the guard at the latest.
  std::memset(buffer_.get() + produced, 0, kHeadwordBlockBytes + 1 - produced);
  const char* cursor = buffer_.get();
  const char* end = buffer_.get() + produced;
  int j = 0;
  for (; j < slotCount_ && cursor < end; ++j) {
    slots_[j] = cursor;
    cursor += std::strlen(cursor) + 1;
  }
  for (; j < slotCount_; ++j) slots_[j] = kEmpty;
}
