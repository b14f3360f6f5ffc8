#include "app/engine/definition_block_cache.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>

#include "app/engine/dictionary_format.h"

namespace {

// The compressed bytes read at a time, and given to inflate at a time: a step
// ends when its input is used up (about three times as many bytes come
// out), so that an entry near its block's start inflates little more than
// itself, while inflate keeps to its fast loop, which a step bounded by its
// output room would leave for each step's last few hundred bytes.
constexpr int kReadPieceBytes = 4096;
constexpr int kFeedBytes = 512;

// What a block read whole after the block before it brings with it.
constexpr int kReadAheadBytes = 16384;

// BFINAL set, stored, LEN 0, NLEN 0xFFFF.
constexpr unsigned char kFinalEmptyBlock[DefinitionBlockCache::kFinalEmptyBlockBytes] = {
    0x01, 0x00, 0x00, 0xFF, 0xFF};

}  // namespace

struct DefinitionBlockCache::Slot {
  Slot() = default;
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  // Starts the pass of another block; the decompressor is kept.
  void Reset(int64_t at, int32_t number) {
    start = at;
    first = number == 0;
    block = number;
    inputRead = 0;
    fed = 0;
    inputEnded = false;
    started = false;
    done = false;
    damaged = false;
    produced = 0;
    nuls.clear();
  }

  int64_t start = -1;
  bool first = false;
  int32_t block = 0;
  uint64_t used = 0;
  int inputRead = 0;        // bytes of input read so far
  int fed = 0;              // of which given to the decompressor
  bool inputEnded = false;  // the file gave no more (its end, or an error)
  bool started = false;     // the decompressor was set to the block's start
  bool done = false;        // the pass is over: nothing more will be inflated
  bool damaged = false;     // it ended on damage: an entry it cut is dropped
  char output[kDefinitionOutputBytes];
  int produced = 0;
  std::vector<int> nuls;  // positions of the NULs in output[0..produced)
};

void DefinitionBlockCache::FreeDecoder::operator()(libdeflate_decompressor* d) const {
  libdeflate_free_decompressor(d);
}

DefinitionBlockCache::DefinitionBlockCache(int blocks, int plainBlocksFirst)
    : capacity_(std::max(blocks, 1)), plainBlocksFirst_(std::max(plainBlocksFirst, 0)) {}

DefinitionBlockCache::~DefinitionBlockCache() = default;

void DefinitionBlockCache::Clear() {
  slots_.clear();
  owner_ = nullptr;
  heldBytes_ = 0;
  lastWholeBlock_ = -2;
  inflater_.End();
  decoder_.reset();
}

size_t DefinitionBlockCache::DecodeMarkedBlock(libdeflate_decompressor* decoder,
                                               unsigned char* block, int n, char* out,
                                               size_t room) {
  if (n < kMarkerLead + kMinBlockBytes ||
      std::memcmp(block + kMarkerLead - sizeof kFlushMarker, kFlushMarker, sizeof kFlushMarker) !=
          0 ||
      std::memcmp(block + n - sizeof kFlushMarker, kFlushMarker, sizeof kFlushMarker) != 0) {
    return 0;
  }
  // The final empty block goes over the bytes after the block for the
  // decoder's call; they are put back after it.
  unsigned char after[kFinalEmptyBlockBytes];
  std::memcpy(after, block + n, sizeof after);
  std::memcpy(block + n, kFinalEmptyBlock, sizeof kFinalEmptyBlock);
  const size_t length = static_cast<size_t>(n - kMarkerLead) + sizeof kFinalEmptyBlock;
  size_t made = 0;
  const libdeflate_result result =
      libdeflate_deflate_decompress(decoder, block + kMarkerLead, length, out, room, &made);
  std::memcpy(block + n, after, sizeof after);
  if (result != LIBDEFLATE_SUCCESS || made == 0 || out[made - 1] != '\0') return 0;
  return made;
}

libdeflate_decompressor* DefinitionBlockCache::WholeBlockDecoder() {
  if (!decoder_) decoder_.reset(libdeflate_alloc_decompressor());
  return decoder_.get();
}

DefinitionBlockCache::Slot* DefinitionBlockCache::SlotFor(int64_t start, int32_t block) {
  const bool first = block == 0;
  Slot* slot = nullptr;
  for (const auto& s : slots_) {
    if (s->start == start && s->first == first) {
      s->used = ++clock_;
      return s.get();
    }
  }
  if (static_cast<int>(slots_.size()) < capacity_) {
    // Default-initialised: the buffers' pages are touched only as far as
    // they are filled.
    std::unique_ptr<Slot> fresh(new Slot);
    slot = fresh.get();
    slots_.push_back(std::move(fresh));
  } else {
    slot = std::min_element(slots_.begin(), slots_.end(), [](const auto& a, const auto& b) {
             return a->used < b->used;
           })->get();
  }
  if (slot == owner_) owner_ = nullptr;
  slot->Reset(start, block);
  slot->used = ++clock_;
  return slot;
}

int DefinitionBlockCache::ReadMore(Slot& slot, ReadFile& file) {
  if (slot.fed < slot.inputRead) return slot.inputRead - slot.fed;
  if (slot.inputEnded || slot.inputRead >= kDefinitionInputBytes) return 0;
  heldBytes_ = 0;  // the input is read over
  const int want = std::min(kReadPieceBytes, kDefinitionInputBytes - slot.inputRead);
  int64_t got = -1;
  if (file.Seek(slot.start + slot.inputRead)) got = ReadFully(file, input_ + slot.inputRead, want);
  if (got < want) slot.inputEnded = true;
  if (got <= 0) return 0;
  slot.inputRead += static_cast<int>(got);
  return slot.inputRead - slot.fed;
}

void DefinitionBlockCache::InflateThrough(Slot& slot, ReadFile& file, int r) {
  if (slot.done || static_cast<int>(slot.nuls.size()) > r) return;
  if (!inflater_.Init()) return;
  BlockInflater& inflater = inflater_;
  if (owner_ != &slot) {
    // The decompressor holds another block's state: this one starts again
    // (making the same bytes it holds, and on).
    if (slot.started) slot.Reset(slot.start, slot.block);
    owner_ = &slot;
  }
  if (!slot.started) {
    slot.started = true;
    if (plainBlocks_ < plainBlocksFirst_) ++plainBlocks_;
    // The flush marker that begins a later block lies in its first bytes.
    const int n = std::min(ReadMore(slot, file), kFeedBytes);
    slot.fed = n;
    if (n == 0 || !inflater.StartBlock(slot.block, input_, static_cast<size_t>(n))) {
      slot.damaged = n > 0;
      slot.done = true;
      return;
    }
  }
  while (!slot.done && static_cast<int>(slot.nuls.size()) <= r) {
    if (inflater.inputLeft() == 0) {
      const int n = std::min(ReadMore(slot, file), kFeedBytes);
      if (n == 0) {
        // Everything was given and used: the pass ends as one inflate would.
        slot.done = true;
        break;
      }
      inflater.Feed(input_ + slot.fed, static_cast<size_t>(n));
      slot.fed += n;
    }
    const size_t inputBefore = inflater.inputLeft();
    size_t made = 0;
    const BlockInflater::Result result =
        inflater.Inflate(slot.output + slot.produced,
                         static_cast<size_t>(kDefinitionOutputBytes - slot.produced), &made);
    const int end = slot.produced + static_cast<int>(made);
    for (int k = slot.produced; k < end; ++k) {
      const void* nul = std::memchr(slot.output + k, 0, static_cast<size_t>(end - k));
      if (nul == nullptr) break;
      k = static_cast<int>(static_cast<const char*>(nul) - slot.output);
      slot.nuls.push_back(k);
    }
    slot.produced = end;
    if (result == BlockInflater::Result::kDamaged) slot.damaged = true;
    if (result == BlockInflater::Result::kDamaged || result == BlockInflater::Result::kEnd ||
        slot.produced == kDefinitionOutputBytes ||
        (made == 0 && inflater.inputLeft() == inputBefore)) {
      slot.done = true;
    }
  }
}

bool DefinitionBlockCache::DecodeWhole(Slot& slot, ReadFile& file, Extent extent) {
  const int64_t span = extent.end - slot.start;
  if (slot.first || extent.entries < 1 || span < kMarkerLead + kMinBlockBytes ||
      span > kDefinitionInputBytes) {
    return false;
  }
  libdeflate_decompressor* decoder = WholeBlockDecoder();
  if (decoder == nullptr) return false;
  // The input is read over: the pass that held it starts again when it has
  // to go on.
  owner_ = nullptr;
  const int n = static_cast<int>(span);
  // The block may lie in what the last read of a block whole brought.
  unsigned char* data = nullptr;
  if (heldBytes_ > 0 && slot.start >= heldStart_ && slot.start + n <= heldStart_ + heldBytes_) {
    data = input_ + (slot.start - heldStart_);
  } else {
    // A block just after the last one read is read with what follows it:
    // the next blocks (the homographs of a word) are likely to come next.
    const int want = slot.block == lastWholeBlock_ + 1 ? std::max(n, kReadAheadBytes) : n;
    heldBytes_ = 0;
    if (!file.Seek(slot.start)) return false;
    const int64_t got = ReadFully(file, input_, want);
    if (got < n) return false;
    heldStart_ = slot.start;
    heldBytes_ = static_cast<int>(got);
    data = input_;
  }
  lastWholeBlock_ = slot.block;
  const size_t made =
      DecodeMarkedBlock(decoder, data, n, slot.output, static_cast<size_t>(kDefinitionOutputBytes));
  if (made == 0) return false;
  const int end = static_cast<int>(made);
  for (int k = 0; k < end; ++k) {
    const void* nul = std::memchr(slot.output + k, 0, static_cast<size_t>(end - k));
    if (nul == nullptr) break;
    k = static_cast<int>(static_cast<const char*>(nul) - slot.output);
    slot.nuls.push_back(k);
    if (static_cast<int>(slot.nuls.size()) > extent.entries) break;
  }
  if (static_cast<int>(slot.nuls.size()) != extent.entries) {
    slot.nuls.clear();
    return false;
  }
  slot.produced = end;
  slot.started = true;
  slot.done = true;
  return true;
}

DefinitionBlockCache::Entry DefinitionBlockCache::Find(ReadFile& file, int32_t block, int64_t start,
                                                       int r, Extent extent) {
  Entry entry;
  if (block < 0 || start < 0 || r < 0) return entry;
  Slot* slot = SlotFor(start, block);
  if (slot == nullptr) return entry;
  if (!slot->started && extent.end >= 0 && plainBlocks_ >= plainBlocksFirst_) {
    DecodeWhole(*slot, file, extent);
  }
  InflateThrough(*slot, file, r);
  const int held = static_cast<int>(slot->nuls.size());
  if (r < held) {
    entry.text = slot->output + (r == 0 ? 0 : slot->nuls[r - 1] + 1);
    entry.length = slot->nuls[r] - (r == 0 ? 0 : slot->nuls[r - 1] + 1);
    entry.ended = true;
  } else if (r == held && !slot->damaged) {
    // Cut by the end of the pass, not by damage.
    entry.text = slot->output + (r == 0 ? 0 : slot->nuls[r - 1] + 1);
    entry.length = slot->produced - (r == 0 ? 0 : slot->nuls[r - 1] + 1);
  }
  return entry;
}

int DefinitionBlockCache::HeldBytes(int64_t start, int32_t block) const {
  for (const auto& s : slots_) {
    if (s->start == start && s->first == (block == 0)) return s->produced;
  }
  return -1;
}
