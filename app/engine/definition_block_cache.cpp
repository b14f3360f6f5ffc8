#include "app/engine/definition_block_cache.h"

#include <algorithm>
#include <cstring>

#include "app/engine/dictionary_format.h"

namespace {

// The compressed bytes read at a time, and the inflated bytes made at a time:
// small enough that an entry near its block's start inflates little more
// than itself, large enough that inflate keeps to its fast loop.
constexpr int kReadPieceBytes = 4096;
constexpr int kInflateStepBytes = 2048;

}  // namespace

struct DefinitionBlockCache::Slot {
  Slot() = default;
  ~Slot() {
    if (streamReady) inflateEnd(&stream);
  }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;

  // Starts the pass of another block; the decompressor is kept.
  void Reset(int64_t at, bool isFirst) {
    start = at;
    first = isFirst;
    inputRead = 0;
    inputEnded = false;
    started = false;
    done = false;
    produced = 0;
    nuls.clear();
  }

  int64_t start = -1;
  bool first = false;
  uint64_t used = 0;
  z_stream stream{};
  bool streamReady = false;
  unsigned char input[kDefinitionInputBytes];
  int inputRead = 0;        // bytes of input read so far
  bool inputEnded = false;  // the file gave no more (its end, or an error)
  bool started = false;     // the decompressor was set to the block's start
  bool done = false;        // the pass is over: nothing more will be inflated
  char output[kDefinitionOutputBytes];
  int produced = 0;
  std::vector<int> nuls;    // positions of the NULs in output[0..produced)
};

DefinitionBlockCache::DefinitionBlockCache(int blocks) : capacity_(std::max(blocks, 1)) {}

DefinitionBlockCache::~DefinitionBlockCache() = default;

void DefinitionBlockCache::Clear() { slots_.clear(); }

int DefinitionBlockCache::HeldBytes(int64_t start, bool first) const {
  for (const auto& s : slots_) {
    if (s->start == start && s->first == first) return s->produced;
  }
  return -1;
}

DefinitionBlockCache::Slot* DefinitionBlockCache::SlotFor(int64_t start, bool first) {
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
    if (inflateInit_(&fresh->stream, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
      return nullptr;
    }
    fresh->streamReady = true;
    slot = fresh.get();
    slots_.push_back(std::move(fresh));
  } else {
    slot = std::min_element(slots_.begin(), slots_.end(),
                            [](const auto& a, const auto& b) { return a->used < b->used; })
               ->get();
  }
  slot->Reset(start, first);
  slot->used = ++clock_;
  return slot;
}

bool DefinitionBlockCache::ReadMore(Slot& slot, ReadFile& file) {
  if (slot.inputEnded || slot.inputRead >= kDefinitionInputBytes) return false;
  const int want = std::min(kReadPieceBytes, kDefinitionInputBytes - slot.inputRead);
  int64_t got = -1;
  if (file.Seek(slot.start + slot.inputRead)) got = ReadFully(file, slot.input + slot.inputRead, want);
  if (got < want) slot.inputEnded = true;
  if (got <= 0) return false;
  // Input not yet consumed stays where it is: the pieces are contiguous.
  if (slot.stream.avail_in == 0) slot.stream.next_in = slot.input + slot.inputRead;
  slot.stream.avail_in += static_cast<uInt>(got);
  slot.inputRead += static_cast<int>(got);
  return true;
}

void DefinitionBlockCache::InflateThrough(Slot& slot, ReadFile& file, int r) {
  z_stream& stream = slot.stream;
  if (!slot.started) {
    slot.started = true;
    stream.next_in = slot.input;
    stream.avail_in = 0;
    if (!ReadMore(slot, file)) {
      slot.done = true;
      return;
    }
    if (slot.first) {
      inflateReset2(&stream, MAX_WBITS);
    } else {
      inflateReset2(&stream, -MAX_WBITS);
      // The marker may lie past the first piece of a damaged block: the
      // search goes on over the later pieces as one search would.
      while (inflateSync(&stream) != Z_OK) {
        if (!ReadMore(slot, file)) {
          slot.done = true;
          return;
        }
      }
    }
  }
  while (!slot.done && static_cast<int>(slot.nuls.size()) <= r) {
    if (stream.avail_in == 0) ReadMore(slot, file);
    const int room = std::min(kInflateStepBytes, kDefinitionOutputBytes - slot.produced);
    stream.next_out = reinterpret_cast<Bytef*>(slot.output + slot.produced);
    stream.avail_out = static_cast<uInt>(room);
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const int made = room - static_cast<int>(stream.avail_out);
    for (int k = slot.produced; k < slot.produced + made; ++k) {
      const char* nul = static_cast<const char*>(
          std::memchr(slot.output + k, 0, static_cast<size_t>(slot.produced + made - k)));
      if (nul == nullptr) break;
      k = static_cast<int>(nul - slot.output);
      slot.nuls.push_back(k);
    }
    slot.produced += made;
    const bool moreInput = stream.avail_in > 0 || (!slot.inputEnded && slot.inputRead < kDefinitionInputBytes);
    if ((result != Z_OK && result != Z_BUF_ERROR) || slot.produced == kDefinitionOutputBytes ||
        (made == 0 && !moreInput) || (made == 0 && result == Z_BUF_ERROR && stream.avail_in > 0)) {
      slot.done = true;
    }
  }
}

DefinitionBlockCache::Entry DefinitionBlockCache::Find(ReadFile& file, int64_t start, bool first,
                                                        int r) {
  Entry entry;
  Slot* slot = SlotFor(start, first);
  if (slot == nullptr || r < 0) return entry;
  InflateThrough(*slot, file, r);
  const int begin = r == 0 ? 0 : r <= static_cast<int>(slot->nuls.size()) ? slot->nuls[r - 1] + 1
                                                                           : slot->produced;
  entry.text = slot->output + begin;
  if (r < static_cast<int>(slot->nuls.size())) {
    entry.length = slot->nuls[r] - begin;
    entry.ended = true;
  } else {
    entry.length = slot->produced - begin;
  }
  return entry;
}
