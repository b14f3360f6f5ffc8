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
// of the same block goes on from there (or, when another block was inflated
// since, starts its pass again). Blocks are keyed by their start in
// the file, so blocks that share their data (two table elements alike) share
// one slot. The least recently used block gives up its slot.
//
// Damage never reads past the buffers: a read error ends the input, and
// damage or the end of the stream ends the pass. An entry is never cut by
// damage: one whose NUL came out before the damage is whole, one the damage
// cut (or that the pass never reached) is empty. A block whose flush marker
// is not in its first bytes is damaged.
//
// A caller that knows where a later block's data ends (the next table
// element) and how many entries it holds may say so (Extent): the block is
// then read in one piece and decoded whole by a faster decoder, when it is
// what a sound block is: it lies within the first pass's input, its lead
// and its last four bytes are the flush marker, it decodes without fault
// into the first pass's room (a final empty block put after it ends the
// stream there), and it comes out as exactly that many NUL-terminated
// entries. Deflate data decodes the same whoever reads it, so such a block
// gives what the pass would; any other block (a hint that is wrong, damage
// the decoder notices, block 0, the last block) is read the plain way. The
// whole-block decoder takes a few malformed codes that zlib refuses (the
// reserved length symbols, a code of one codeword used for both): a block
// damaged just so reads as the damaged bytes decode, never past its room.
// The whole-block decoder is made on first use (or, when a caller asks for
// it, only once the cache has read a few blocks the plain way). Making it
// and its first call, which probes the processor, cost less than the plain
// way's reading of one block (measured on whole `qvx lookup` processes).

#include <cstdint>
#include <memory>

struct libdeflate_decompressor;
#include <vector>

#include "app/engine/block_inflater.h"
#include "app/engine/dictionary_format.h"
#include "platform/sys/file_system.h"

// Where a block k >= 1 ends: end is the file position just after the flush
// marker that closes it, entries the entries it holds. A hint only (see
// above); end < 0 gives none.
struct BlockExtent {
  int64_t end = -1;
  int entries = 0;
};

class DefinitionBlockCache {
 public:
  static constexpr int kDefaultBlocks = 4;
  // A final stored block of no bytes: what the whole-block decoder needs
  // after a block's flush marker to end its stream there.
  static constexpr int kFinalEmptyBlockBytes = 5;

  // Entry r of a block, as far as its first pass holds it.
  struct Entry {
    // The entry's bytes, without its NUL. Valid until the next Find or Clear.
    const char* text = "";
    int length = 0;
    // The entry's NUL was inflated. When false the text runs to the end of
    // the pass (its last sequence may be cut).
    bool ended = false;
  };

  using Extent = BlockExtent;

  // Blocks read the plain way before the whole-block decoder is made, by
  // default.
  static constexpr int kDefaultPlainBlocksFirst = 0;

  // REQUIRES: blocks >= 1, plainBlocksFirst >= 0.
  explicit DefinitionBlockCache(int blocks = kDefaultBlocks,
                                int plainBlocksFirst = kDefaultPlainBlocksFirst);
  ~DefinitionBlockCache();
  DefinitionBlockCache(const DefinitionBlockCache&) = delete;
  DefinitionBlockCache& operator=(const DefinitionBlockCache&) = delete;

  // Entry r (0 for the block's first) of block `block`, whose first pass
  // reads file from start (block 0 begins with the zlib header, a later block
  // with a flush marker). Inflates no further than that entry's NUL, unless
  // extent lets the block be decoded whole. A negative argument, or a
  // decompressor that cannot be prepared, gives an empty entry.
  Entry Find(ReadFile& file, int32_t block, int64_t start, int r, Extent extent = {});

  // Forgets every block and releases the decompressors.
  void Clear();

  // The whole-block decoder, made on first use; null when it cannot be
  // made. Released by Clear.
  libdeflate_decompressor* WholeBlockDecoder();

  // Frees a whole-block decoder, for the unique_ptr that holds one.
  struct FreeDecoder {
    void operator()(libdeflate_decompressor* d) const;
  };

  // Decodes block[0, n) whole with decoder into out (room bytes): a block
  // after the first, its flush marker's lead first and its own marker last.
  // block must have kFinalEmptyBlockBytes more bytes after n, which the call
  // borrows and puts back. The bytes made, or 0 when the block is not sound
  // (too short, a marker missing, a decode error, a last byte other than
  // NUL).
  static size_t DecodeMarkedBlock(libdeflate_decompressor* decoder, unsigned char* block, int n,
                                  char* out, size_t room);

  // Inflated bytes held for the block (as Find names it), or -1 when it is
  // not held. For tests.
  int HeldBytes(int64_t start, int32_t block) const;

 private:
  struct Slot;
  // Inflates slot's pass until entry r has ended or the pass is over.
  void InflateThrough(Slot& slot, ReadFile& file, int r);
  // The bytes of slot's input read but not yet given to its decompressor,
  // reading the next piece of the file when there are none; 0 when no more
  // come.
  int ReadMore(Slot& slot, ReadFile& file);
  // The slot holding the block, taking the least recently used one (or a
  // new one) when none does; null when a decompressor cannot be prepared.
  Slot* SlotFor(int64_t start, int32_t block);
  // Decodes a fresh slot's block whole, as extent says it lies; false,
  // leaving the slot as it was, when the block is not sound as the top of
  // the file says or the decoder cannot be had.
  bool DecodeWhole(Slot& slot, ReadFile& file, Extent extent);

  int capacity_;
  int plainBlocksFirst_;
  int plainBlocks_ = 0;  // passes started the plain way
  uint64_t clock_ = 0;
  std::vector<std::unique_ptr<Slot>> slots_;
  // One decompressor for every slot: it holds the state of owner_'s pass,
  // which goes on from where it stopped; a pass of another slot that has to
  // go on starts again.
  BlockInflater inflater_;
  Slot* owner_ = nullptr;
  // The whole-block decoder, made on first use.
  std::unique_ptr<libdeflate_decompressor, FreeDecoder> decoder_;
  // owner_'s compressed input, as far as it was read; or a block read whole,
  // with room after it for the final empty block that ends it for the
  // whole-block decoder.
  unsigned char input_[kDefinitionInputBytes + kFinalEmptyBlockBytes];
  // When heldBytes_ > 0, input_[0..heldBytes_) holds file bytes from
  // heldStart_ on, as the last read of a block whole brought them (with the
  // blocks after it when it followed the block before).
  int64_t heldStart_ = 0;
  int heldBytes_ = 0;
  int32_t lastWholeBlock_ = -2;  // the block last decoded whole, or -2
};
