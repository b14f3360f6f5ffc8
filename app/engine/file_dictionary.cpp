/*
 * Reads one dictionary file on demand. The constructor loads and checks the header, the strings
 * and the headword table; a failure there goes through Refuse, which leaves an object without data
 * but with its fault. Open must succeed before lookups give text, and Close drops what it set up.
 * Headwords come from two cached blocks that LoadBlock fills, definitions from definitionBlocks_
 * after their table elements are read from the file. Plain texts are returned in buffers shared by
 * every dictionary, so a later call overwrites them.
 */
#include "app/engine/file_dictionary.h"

#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/engine/plain_text.h"
#include "app/engine/utf8.h"
#include "platform/sys/memory_pages.h"

namespace {

const char kEmpty[] = "";

// Results shared by every dictionary: the last plain headword with the
// dictionary and index it belongs to, and the last plain definition.
char16_t headwordText[kHeadwordTextUnits];
int32_t headwordTextIndex = -1;
const FileDictionary* headwordTextOwner = nullptr;
char definitionText[kDefinitionTextBytes];

// A short read counts as a failure.
bool ReadExactly(ReadFile& file, int64_t position, void* buffer, int64_t n) {
  return file.Seek(position) && file.Read(buffer, n) == n;
}

}  // namespace

FileDictionary::FileDictionary(std::u16string_view path) : path_(path) {
  // The strings point at an empty text from the start, so they are never null, even when the file
  // does not open.
  for (auto& s : strings_) s = kEmpty;
  file_ = CurrentFileSystem().OpenRead(path_);
  fault_ = file_ ? ReadHeader() : DictionaryFault::kNotOpened;
  if (fault_ != DictionaryFault::kNone) Refuse();
}

FileDictionary::~FileDictionary() {
  file_.reset();
  supplement_.reset();
  Close();
  stringBlock_.reset();
  // A later dictionary could be built at the same address and would otherwise be given this one's
  // text.
  if (headwordTextOwner == this) {
    headwordTextOwner = nullptr;
    headwordTextIndex = -1;
  }
}

// ReadHeader may stop halfway with some fields already set, so all of these are cleared. The
// strings have to be pointed back at kEmpty because the block they point into is freed. fault_ is
// kept to tell the reason.
void FileDictionary::Refuse() {
  file_.reset();
  usable_ = false;
  id_ = 0;
  std::memset(name_, 0, sizeof name_);
  count_ = 0;
  headwordsPerBlock_ = 0;
  definitionsPerBlock_ = 0;
  supplementLength_ = 0;
  supplement_.reset();
  stringBlock_.reset();
  headwordTable_.reset();
  for (auto& s : strings_) s = kEmpty;
}

DictionaryFault FileDictionary::ReadHeader() {
  fileLength_ = file_->Length();
  uint8_t header[kSupplementOffset];
  // A file too short for the header is not read; ValidateFixedHeader refuses it by length without
  // looking at the buffer.
  if (fileLength_ >= kSupplementOffset && !ReadExactly(*file_, 0, header, kSupplementOffset)) {
    return DictionaryFault::kReadFailed;
  }
  HeaderLayout layout;
  if (DictionaryFault f = ValidateFixedHeader(header, fileLength_, &layout);
      f != DictionaryFault::kNone) {
    return f;
  }
  id_ = layout.id;
  std::memcpy(name_, header + kNameOffset, kNameBytes);
  name_[kNameBytes - 1] = 0;
  indexPosition_ = layout.indexPosition;
  supplementLength_ = layout.supplementLength;

  const int64_t n = supplementLength_;
  if (n > 0) {
    // Stage 1 placed the supplement before P and P inside the file, so this size is less than the
    // file's length.
    supplement_.reset(new uint8_t[n]);
    if (!ReadExactly(*file_, kSupplementOffset, supplement_.get(), n)) {
      return DictionaryFault::kReadFailed;
    }
  }
  uint8_t offsets[kStringOffsetsBytes];
  if (!ReadExactly(*file_, kSupplementOffset + n, offsets, kStringOffsetsBytes)) {
    return DictionaryFault::kReadFailed;
  }
  const int64_t blockLength = layout.stringBlockLength;
  stringBlock_.reset(new char[blockLength]);
  if (!ReadExactly(*file_, layout.stringsStart, stringBlock_.get(), blockLength)) {
    return DictionaryFault::kReadFailed;
  }
  // Ends any string that starts inside the block, wherever its offset points. Stage 1 made the
  // block at least one byte long.
  stringBlock_[blockLength - 1] = 0;
  for (int k = 0; k < kHeaderStringCount; ++k) {
    int32_t offset = GetInt32(offsets + 4 * k);
    // A bad offset costs only its own string, not the whole dictionary.
    strings_[k] = offset >= 0 && offset < blockLength ? stringBlock_.get() + offset : kEmpty;
  }

  uint8_t indexHeader[kIndexHeaderBytes];
  if (!ReadExactly(*file_, indexPosition_, indexHeader, kIndexHeaderBytes)) {
    return DictionaryFault::kReadFailed;
  }
  IndexLayout index;
  if (DictionaryFault f = ValidateIndexHeader(indexHeader, layout, fileLength_, &index);
      f != DictionaryFault::kNone) {
    return f;
  }
  if (DictionaryFault f = ValidateBlockRoom(index, fileLength_); f != DictionaryFault::kNone) {
    return f;
  }
  count_ = index.count;
  headwordsPerBlock_ = index.headwordsPerBlock;
  definitionsPerBlock_ = index.definitionsPerBlock;
  headwordTablePosition_ = index.headwordTablePosition;
  definitionTablePosition_ = index.definitionTablePosition;

  // One element more than there are blocks: the extra one is definition element 0, which ends the
  // last headword block. It is there to read because count is at least 1.
  const int64_t elements = index.headwordBlocks + 1;
  // Read in place: the file's little-endian elements are the host's own
  // integers but on a big-endian host.
  headwordTable_.reset(new int32_t[elements]);
  MakePagesPresent(headwordTable_.get(), static_cast<size_t>(4 * elements));  // read whole now
  if (!ReadExactly(*file_, headwordTablePosition_, headwordTable_.get(), 4 * elements)) {
    return DictionaryFault::kReadFailed;
  }
  if constexpr (std::endian::native != std::endian::little) {
    for (int64_t k = 0; k < elements; ++k) {
      headwordTable_[k] = GetInt32(reinterpret_cast<const uint8_t*>(&headwordTable_[k]));
    }
  }
  usable_ = true;
  return DictionaryFault::kNone;
}

int FileDictionary::Open() {
  if (!usable_) return kOpenRefused;
  // A repeated call keeps the caches and the window as they are.
  if (inflater_.ready()) return kOpenOk;
  if (!inflater_.Init() || !pageInflater_.Init()) {
    // Lookups test only inflater_, so it must not stay ready when the second one fails.
    inflater_.End();
    fault_ = DictionaryFault::kNoDecompressor;
    return kOpenNoDecompressor;
  }
  // Clears the fault of an earlier failed Open; usable_ was left true, so a retry is allowed.
  fault_ = DictionaryFault::kNone;
  caches_[0] = std::make_unique<HeadwordCache>(headwordsPerBlock_);
  caches_[1] = std::make_unique<HeadwordCache>(headwordsPerBlock_);
  window_.reset(new unsigned char[kHeadwordSpanBytes]);
  windowLength_ = 0;
  return kOpenOk;
}

// The file, the header fields and the headword table stay, since Open does not read them again.
int FileDictionary::Close() {
  headwordDecoder_.reset();
  tableWindowCount_ = 0;
  headwordBlocksDecodedWhole_ = 0;
  caches_[0].reset();
  caches_[1].reset();
  window_.reset();
  windowLength_ = 0;
  definitionBlocks_.Clear();
  inflater_.End();
  pageInflater_.End();
  return 0;
}

bool FileDictionary::ReadTableElement(int64_t position, int32_t* value) {
  uint8_t bytes[4];
  *value = 0;
  if (!file_ || !ReadExactly(*file_, position, bytes, 4)) return false;
  *value = GetInt32(bytes);
  return true;
}

// Element 0 is the start itself; a later element of 900 gives 895. An element below 5 for a later
// block gives a negative start and is refused.
bool FileDictionary::DefinitionBlockStart(int32_t block, int64_t* start) {
  int32_t element = 0;
  if (!ReadTableElement(definitionTablePosition_ + 4 * int64_t{block}, &element)) return false;
  *start = int64_t{element} - (block > 0 ? kMarkerLead : 0);
  return *start >= 0;
}

// Finds where a block starts and, if it can, where it ends and how many entries it has. With
// elements 900, 900, 1300 for blocks 4 to 6, block 4 starts at 895 and ends at 1300. Block 0, the
// last block and a failed table read go to DefinitionBlockStart, and the extent stays at its
// defaults.
bool FileDictionary::DefinitionBlockExtent(int32_t block, int64_t* start,
                                           DefinitionBlockCache::Extent* extent) {
  *extent = DefinitionBlockCache::Extent{};
  // Blocks that share an earlier block's data (the same definitions) hold
  // its element, so the block's end is the first later element past its
  // own, looked for among the next few.
  constexpr int kElementsLooked = 8;
  const int64_t blocks = BlockCount(count_, definitionsPerBlock_);
  const int64_t after = std::min<int64_t>(kElementsLooked, blocks - 1 - block);
  const uint8_t* bytes = nullptr;
  if (block > 0 && after > 0 && file_) {
    // The elements of neighbouring blocks (homographs, entries side by side)
    // come from one read.
    if (block < tableWindowFirst_ || block + 1 + after > tableWindowFirst_ + tableWindowCount_) {
      const int64_t n = std::min<int64_t>(kTableWindowElements, blocks - block);
      // Emptied before the read, so a failed read does not leave old bounds over changed bytes.
      tableWindowCount_ = 0;
      if (ReadExactly(*file_, definitionTablePosition_ + 4 * int64_t{block}, tableWindow_, 4 * n)) {
        tableWindowFirst_ = block;
        tableWindowCount_ = n;
      }
    }
    if (block >= tableWindowFirst_ && block + 1 + after <= tableWindowFirst_ + tableWindowCount_) {
      bytes = tableWindow_ + 4 * (block - tableWindowFirst_);
    }
  }
  if (bytes != nullptr) {
    const int32_t element = GetInt32(bytes);
    *start = int64_t{element} - kMarkerLead;
    for (int64_t k = 1; k <= after; ++k) {
      const int32_t next = GetInt32(bytes + 4 * k);
      // An equal element is a block sharing the same data. If none of those looked at is larger,
      // the extent stays unset and only the start is given.
      if (next > element) {
        extent->end = next;
        extent->entries = EntriesInBlock(block, definitionsPerBlock_);
        break;
      }
    }
    return *start >= 0;
  }
  return DefinitionBlockStart(block, start);
}

int FileDictionary::EntriesInBlock(int32_t block, int32_t per) const {
  // The last block may be short: with 70 entries at 32 a block, block 2 has 6. The product is
  // taken in 64 bits.
  return static_cast<int>(std::min<int64_t>(per, int64_t{count_} - int64_t{block} * per));
}

// Fills the first empty cache, or else replaces the block loaded longer ago, whichever was used
// last. Loading blocks 3, 7 and 9 leaves 7 and 9.
HeadwordCache* FileDictionary::LoadBlock(int32_t block) {
  HeadwordCache* cache;
  if (caches_[0]->block() < 0) {
    cache = caches_[0].get();
  } else if (caches_[1]->block() < 0) {
    cache = caches_[1].get();
  } else {
    std::swap(caches_[0], caches_[1]);  // the older block leaves position 0
    cache = caches_[1].get();
    cache->set_block(-1);
  }

  // Room for the byte after the span and a final empty block (DecodeWhole).
  unsigned char input[kHeadwordSpanBytes + 1 + DefinitionBlockCache::kFinalEmptyBlockBytes];
  int produced = 0;
  {
    int64_t start = headwordTable_[block];
    // The span stops one byte before the next element. For a block after the first with elements
    // 1000 and 1400, it becomes start 995 and length 404, and the longer read of 405 bytes also
    // takes in byte 1399, the last of the flush marker.
    int64_t length = (int64_t{headwordTable_[block + 1]} - 1) - start;
    if (block > 0) {
      start -= kMarkerLead;
      length += kMarkerLead;
    }
    const int entries = EntriesInBlock(block, headwordsPerBlock_);
    // A block between two others is read with the last byte of its flush
    // marker (the next element's byte before it), so that it can be decoded
    // whole; the plain inflate reads the span alone, as always.
    const bool whole = block > 0 && block + 1 < BlockCount(count_, headwordsPerBlock_) &&
                       length >= kMarkerLead + kMinBlockBytes - 1 && length < kHeadwordSpanBytes;
    const int64_t read = length + 1;
    // Table elements are not checked when loaded, so a reversed, negative or oversized span is
    // caught here, before anything is read into the fixed buffer.
    if (start >= 0 && length >= 0 && length <= kHeadwordSpanBytes) {
      auto fetch = [&](int64_t n) {
        return ReadFromWindow(start, n, input) || ReadExactly(*file_, start, input, n);
      };
      bool got = false;
      if (whole && fetch(read)) {
        got = true;
        produced = DecodeWholeHeadwordBlock(input, static_cast<int>(read), entries, cache->buffer());
      }
      // Fallback when the whole decode was not tried or gave nothing. Bytes already fetched are
      // used again, less the extra last one.
      if (produced == 0 && (got || fetch(length))) {
        produced = static_cast<int>(
            inflater_.InflateBlock(block, input, static_cast<size_t>(length), cache->buffer(),
                                   kHeadwordBlockBytes, entries));
      }
    }
  }
  cache->Split(produced);
  // Set even when nothing was produced, so asking again for a damaged block does not read it again
  // while it is cached.
  cache->set_block(block);
  return cache;
}

// Returns the inflated length, or 0 to make LoadBlock use the plain inflate. The decoder is
// allocated at the first such block and kept until Close.
int FileDictionary::DecodeWholeHeadwordBlock(unsigned char* input, int n, int entries, char* out) {
  if (!headwordDecoder_) {
    headwordDecoder_.reset(libdeflate_alloc_decompressor());
    if (!headwordDecoder_) return 0;
  }
  const size_t made = DefinitionBlockCache::DecodeMarkedBlock(
      headwordDecoder_.get(), input, n, out, static_cast<size_t>(kHeadwordBlockBytes));
  if (made == 0) return 0;
  int nuls = 0;
  for (const char* p = out; p < out + made; ++nuls) {
    p = static_cast<const char*>(std::memchr(p, '\0', static_cast<size_t>(out + made - p))) + 1;
  }
  // A block with the wrong number of entries is not accepted from this path.
  if (nuls != entries) return 0;
  ++headwordBlocksDecodedWhole_;
  return static_cast<int>(made);
}

// Serves a span from a buffered piece of the headword stream, so that nearby blocks share one
// read. False sends the caller to a direct read.
bool FileDictionary::ReadFromWindow(int64_t start, int64_t length, unsigned char* out) {
  if (!window_) return false;
  const int64_t streamStart = headwordTable_[0];
  const int64_t streamEnd =
      std::min<int64_t>(headwordTable_[BlockCount(count_, headwordsPerBlock_)], fileLength_);
  // A span inside the stream is also no longer than the room computed below, because callers ask
  // for at most kHeadwordSpanBytes.
  if (start < streamStart || start + length > streamEnd) return false;
  if (start < windowStart_ || start + length > windowStart_ + windowLength_) {
    // Centred on the span: a search goes either way from its last probe.
    const int64_t room = std::min<int64_t>(kHeadwordSpanBytes, streamEnd - streamStart);
    int64_t at = start - (room - length) / 2;
    // Keeps the window inside the stream. In a stream from 500 to 10000, 400 bytes at 600 would
    // centre the window at -200, so it starts at 500.
    at = std::max(streamStart, std::min(at, streamEnd - room));
    // Marks the window empty until the new bytes have arrived in full.
    windowLength_ = 0;
    if (!ReadExactly(*file_, at, window_.get(), room)) return false;
    windowStart_ = at;
    windowLength_ = room;
  }
  std::memcpy(out, window_.get() + (start - windowStart_), static_cast<size_t>(length));
  return true;
}

const char* FileDictionary::GetHeadword(int32_t index) {
  if (!inflater_.ready() || index < 0 || index >= count_) return kEmpty;
  // With 32 headwords a block, index 70 is entry 6 of block 2.
  const int32_t block = index / headwordsPerBlock_;
  HeadwordCache* cache = nullptr;
  if (caches_[0]->block() == block) {
    cache = caches_[0].get();
  } else if (caches_[1]->block() == block) {
    cache = caches_[1].get();
  } else {
    cache = LoadBlock(block);
  }
  return cache->headword(index % headwordsPerBlock_);
}

int FileDictionary::MakeHeadwordText(const char* h, char16_t* out) {
  char work[kHeadwordTextUnits] = {};
  bool stopped = false;
  // UTF-16 never needs more units than UTF-8 has bytes, so 199 bytes fit the 200 units with room
  // for the zero.
  int c = StripMarkup(h, std::strlen(h), MarkupKind::kHeadword, work, kHeadwordTextBytes, &stopped);
  // A text stopped at the limit may end with only part of a character.
  if (stopped) c = Utf8CutPoint(work, c);
  return Utf8ToWide(out, work, c);
}

const char16_t* FileDictionary::GetHeadwordText(int32_t index) {
  // The index alone is not enough, since the buffer is shared by all dictionaries.
  if (index == headwordTextIndex && headwordTextOwner == this) return headwordText;
  const char* h = GetHeadword(index);
  headwordTextIndex = index;
  headwordTextOwner = this;
  MakeHeadwordText(h, headwordText);
  return headwordText;
}

const char* FileDictionary::GetDefinitionText(int32_t index) {
  // Cleared first, so each early return below gives an empty text and not the previous definition.
  definitionText[0] = 0;
  if (!inflater_.ready() || index < 0 || index >= count_) return definitionText;
  const int32_t block = index / definitionsPerBlock_;
  int64_t start = 0;
  DefinitionBlockCache::Extent extent;
  if (!DefinitionBlockExtent(block, &start, &extent)) return definitionText;
  const DefinitionBlockCache::Entry entry =
      definitionBlocks_.Find(*file_, block, start, index % definitionsPerBlock_, extent);
  const char* t = entry.text;
  const size_t length = static_cast<size_t>(entry.length);
  // A text that runs to the end of what was inflated may end inside a
  // sequence; so may one stopped by the limit.
  bool stopped = false;
  // The limit is one byte under the buffer's size, which leaves room for the NUL written at the
  // end.
  int c = StripMarkup(t, length, MarkupKind::kDefinition, definitionText, kDefinitionTextBytes - 1,
                      &stopped);
  const bool cut = stopped || !entry.ended;
  if (cut) c = Utf8CutPoint(definitionText, c);
  definitionText[c] = 0;
  return definitionText;
}
