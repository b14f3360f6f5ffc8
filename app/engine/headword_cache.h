#pragma once
// One inflated headword block: the block's number, a pointer to each of its
// headwords and the inflated bytes they point into.

#include <cstdint>
#include <memory>

#include "app/engine/dictionary_format.h"

class HeadwordCache {
 public:
  // An empty cache (block number -1) with slots for headwordsPerBlock
  // pointers, every one at the empty string. REQUIRES: headwordsPerBlock >= 1.
  explicit HeadwordCache(int headwordsPerBlock);
  HeadwordCache(const HeadwordCache&) = delete;
  HeadwordCache& operator=(const HeadwordCache&) = delete;

  int32_t block() const { return block_; }
  void set_block(int32_t block) { block_ = block; }
  // Forgets the block: number -1, buffer zeroed, every slot at the empty string.
  void Clear();

  // The buffer a load inflates into; kHeadwordBlockBytes long. The byte after
  // it is a NUL that nothing overwrites, so a string in it always ends.
  char* buffer() { return buffer_.get(); }

  // Points the slots at the first `produced` bytes of the buffer, one
  // NUL-terminated headword each, in order; slots past the last headword point
  // at the empty string. REQUIRES: 0 <= produced <= kHeadwordBlockBytes.
  void Split(int produced);

  // Headword in slot j (0 <= j < slots()).
  const char* headword(int j) const { return slots_[j]; }
  int slots() const { return slotCount_; }

 private:
  int32_t block_ = -1;
  int slotCount_;
  std::unique_ptr<const char*[]> slots_;
  std::unique_ptr<char[]> buffer_;  // kHeadwordBlockBytes + 1 guard NUL
};
