#pragma once
// The first pass of the definition blocks read last, inflated only as far as
// the entries asked for.
//
// A block's first pass is what one inflate (Z_SYNC_FLUSH) makes of up to
// kDefinitionInputBytes compressed bytes read from the block's start, into
// kDefinitionOutputBytes of room: block 0 from its zlib header, a later block
// as raw deflate after the flush marker that inflateSync finds. The cache
// makes the same bytes a piece at a time, reading the input as it goes, and
// stops as soon as the entry asked for has ended, so that an entry near the
// start of a long block costs what comes before it and no more; a later entry
// of the same block goes on from there. Blocks are keyed by their start in
// the file, so blocks that share their data (two table elements alike) share
// one slot. The least recently used block gives up its slot.
//
// Damage never reads past the buffers: a read error ends the input, an
// inflate error or the end of the stream ends the pass, and an entry the pass
// does not reach is empty and not ended.

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sys/file_system.h"

class DefinitionBlockCache {
 public:
  static constexpr int kDefaultBlocks = 4;

  // Entry r of a block, as far as its first pass holds it.
  struct Entry {
    // The entry's bytes, without its NUL. Valid until the next Find or Clear.
    const char* text = "";
    int length = 0;
    // The entry's NUL was inflated. When false the text runs to the end of
    // the pass (its last sequence may be cut).
    bool ended = false;
  };

  // REQUIRES: blocks >= 1.
  explicit DefinitionBlockCache(int blocks = kDefaultBlocks);
  ~DefinitionBlockCache();
  DefinitionBlockCache(const DefinitionBlockCache&) = delete;
  DefinitionBlockCache& operator=(const DefinitionBlockCache&) = delete;

  // Entry r (0 for the block's first) of the block whose first pass reads
  // file from start; first says whether it is block 0 (a zlib header) or a
  // later block (raw deflate after a flush marker). Inflates no further than
  // that entry's NUL. REQUIRES: start >= 0, r >= 0.
  Entry Find(ReadFile& file, int64_t start, bool first, int r);

  // Forgets every block and releases the decompressors.
  void Clear();

  // Inflated bytes held for the block at start (first as above), or -1 when
  // it is not held. For tests.
  int HeldBytes(int64_t start, bool first) const;

 private:
  struct Slot;
  // Inflates slot's pass until entry r has ended or the pass is over.
  static void InflateThrough(Slot& slot, ReadFile& file, int r);
  // Reads the next piece of slot's input; false when no more comes.
  static bool ReadMore(Slot& slot, ReadFile& file);
  // The slot holding the block, taking the least recently used one (or a
  // new one) when none does; null when a decompressor cannot be prepared.
  Slot* SlotFor(int64_t start, bool first);

  int capacity_;
  uint64_t clock_ = 0;
  std::vector<std::unique_ptr<Slot>> slots_;
};
