#include "app/engine/file_dictionary.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "app/engine/plain_text.h"
#include "app/engine/utf8.h"

namespace {

const char kEmpty[] = "";

// Results shared by every dictionary: the last plain headword with the
// dictionary and index it belongs to, and the last plain definition.
char16_t headwordText[kHeadwordTextUnits];
int32_t headwordTextIndex = -1;
const FileDictionary* headwordTextOwner = nullptr;
char definitionText[kDefinitionTextBytes];

bool ReadExactly(ReadFile& file, int64_t position, void* buffer, int64_t n) {
  return file.Seek(position) && file.Read(buffer, n) == n;
}

}  // namespace

FileDictionary::FileDictionary(std::u16string_view path) : path_(path) {
  for (auto& s : strings_) s = kEmpty;
  file_ = CurrentFileSystem().OpenRead(path_);
  if (!file_ || !ReadHeader()) Refuse();
}

FileDictionary::~FileDictionary() {
  file_.reset();
  supplement_.reset();
  Close();
  stringBlock_.reset();
  if (headwordTextOwner == this) {
    headwordTextOwner = nullptr;
    headwordTextIndex = -1;
  }
}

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

bool FileDictionary::ReadHeader() {
  fileLength_ = file_->Length();
  if (fileLength_ < kSupplementOffset) return false;
  uint8_t header[kSupplementOffset];
  if (!ReadExactly(*file_, 0, header, kSupplementOffset)) return false;
  id_ = GetInt32(header + kIdOffset);
  std::memcpy(name_, header + kNameOffset, kNameBytes);
  name_[kNameBytes - 1] = 0;
  indexPosition_ = GetInt32(header + kIndexPositionOffset);
  supplementLength_ = GetInt32(header + kSupplementLengthOffset);

  const int64_t n = supplementLength_;
  const int64_t stringsStart = kSupplementOffset + n + kStringOffsetsBytes;
  if (n < 0 || indexPosition_ <= stringsStart ||
      indexPosition_ > fileLength_ - kIndexHeaderBytes) {
    return false;
  }
  if (n > 0) {
    supplement_.reset(new uint8_t[n]);
    if (!ReadExactly(*file_, kSupplementOffset, supplement_.get(), n)) return false;
  }
  uint8_t offsets[kStringOffsetsBytes];
  if (!ReadExactly(*file_, kSupplementOffset + n, offsets, kStringOffsetsBytes)) return false;
  const int64_t blockLength = indexPosition_ - stringsStart;
  stringBlock_.reset(new char[blockLength]);
  if (!ReadExactly(*file_, stringsStart, stringBlock_.get(), blockLength)) return false;
  stringBlock_[blockLength - 1] = 0;
  for (int k = 0; k < kHeaderStringCount; ++k) {
    int32_t offset = GetInt32(offsets + 4 * k);
    strings_[k] = offset >= 0 && offset < blockLength ? stringBlock_.get() + offset : kEmpty;
  }

  uint8_t index[kIndexHeaderBytes];
  if (!ReadExactly(*file_, indexPosition_, index, kIndexHeaderBytes)) return false;
  count_ = GetInt32(index + kCountOffset);
  const int32_t blockSizes = GetInt32(index + kBlockSizesOffset);
  headwordsPerBlock_ = HeadwordsPerBlockOf(blockSizes);
  definitionsPerBlock_ = DefinitionsPerBlockOf(blockSizes);
  if (count_ < 1 || headwordsPerBlock_ < 1 || definitionsPerBlock_ < 1) return false;
  const int64_t headwordBlocks = BlockCount(count_, headwordsPerBlock_);
  const int64_t definitionBlocks = BlockCount(count_, definitionsPerBlock_);
  headwordTablePosition_ = int64_t{indexPosition_} + kIndexHeaderBytes;
  definitionTablePosition_ = headwordTablePosition_ + 4 * headwordBlocks;
  const int64_t streamsPosition = definitionTablePosition_ + 4 * definitionBlocks;
  if (streamsPosition > fileLength_) return false;
  // A count the file cannot hold: every block ends with a full flush, and a
  // block holds no more entries than its inflated limit has bytes (each entry
  // ends with a NUL; a definition starts inside the first window).
  if (fileLength_ - streamsPosition < kMinBlockBytes * (headwordBlocks + definitionBlocks) ||
      count_ > headwordBlocks * std::min<int64_t>(headwordsPerBlock_, kHeadwordBlockBytes) ||
      count_ > definitionBlocks * std::min<int64_t>(definitionsPerBlock_, kDefinitionOutputBytes)) {
    return false;
  }
  const int64_t elements = headwordBlocks + 1;
  // Read in place: the file's little-endian elements are the host's own
  // integers but on a big-endian host.
  headwordTable_.reset(new int32_t[elements]);
  if (!ReadExactly(*file_, headwordTablePosition_, headwordTable_.get(), 4 * elements)) return false;
  if constexpr (std::endian::native != std::endian::little) {
    for (int64_t k = 0; k < elements; ++k) {
      headwordTable_[k] = GetInt32(reinterpret_cast<const uint8_t*>(&headwordTable_[k]));
    }
  }
  usable_ = true;
  return true;
}

int FileDictionary::Open() {
  if (!usable_) return -1;
  if (streamReady_) return 0;
  std::memset(&stream_, 0, sizeof stream_);
  std::memset(&pageStream_, 0, sizeof pageStream_);
  if (inflateInit_(&stream_, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
    return -2;
  }
  if (inflateInit_(&pageStream_, ZLIB_VERSION, static_cast<int>(sizeof(z_stream))) != Z_OK) {
    inflateEnd(&stream_);
    return -2;
  }
  streamReady_ = true;
  caches_[0] = std::make_unique<HeadwordCache>(headwordsPerBlock_);
  caches_[1] = std::make_unique<HeadwordCache>(headwordsPerBlock_);
  return 0;
}

int FileDictionary::Close() {
  definitionBlocks_.Clear();
  caches_[0].reset();
  caches_[1].reset();
  if (streamReady_) {
    inflateEnd(&stream_);
    inflateEnd(&pageStream_);
  }
  streamReady_ = false;
  return 0;
}

bool FileDictionary::ReadTableElement(int64_t position, int32_t* value) {
  uint8_t bytes[4];
  *value = 0;
  if (!file_ || !ReadExactly(*file_, position, bytes, 4)) return false;
  *value = GetInt32(bytes);
  return true;
}

bool FileDictionary::DefinitionBlockStart(int32_t block, int64_t* start) {
  int32_t element = 0;
  if (!ReadTableElement(definitionTablePosition_ + 4 * int64_t{block}, &element)) return false;
  *start = int64_t{element} - (block > 0 ? kMarkerLead : 0);
  return *start >= 0;
}

void FileDictionary::StartBlock(z_stream& stream, int32_t block) {
  if (block == 0) {
    inflateReset2(&stream, MAX_WBITS);
  } else {
    inflateReset2(&stream, -MAX_WBITS);
    inflateSync(&stream);
  }
}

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

  unsigned char input[kHeadwordSpanBytes] = {};
  int produced = 0;
  {
    int64_t start = headwordTable_[block];
    int64_t length = (int64_t{headwordTable_[block + 1]} - 1) - start;
    if (block > 0) {
      start -= kMarkerLead;
      length += kMarkerLead;
    }
    if (start >= 0 && length >= 0 && length <= kHeadwordSpanBytes &&
        ReadExactly(*file_, start, input, length)) {
      stream_.next_in = input;
      stream_.avail_in = static_cast<uInt>(length);
      stream_.next_out = reinterpret_cast<Bytef*>(cache->buffer());
      stream_.avail_out = kHeadwordBlockBytes;
      StartBlock(stream_, block);
      inflate(&stream_, Z_SYNC_FLUSH);
      produced = kHeadwordBlockBytes - static_cast<int>(stream_.avail_out);
    }
  }
  cache->Split(produced);
  cache->set_block(block);
  return cache;
}

const char* FileDictionary::GetHeadword(int32_t index) {
  if (!streamReady_ || index < 0 || index >= count_) return kEmpty;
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
  int c = StripMarkup(h, std::strlen(h), MarkupKind::kHeadword, work, kHeadwordTextBytes, &stopped);
  if (stopped) c = Utf8CutPoint(work, c);
  return Utf8ToWide(out, work, c);
}

const char16_t* FileDictionary::GetHeadwordText(int32_t index) {
  if (index == headwordTextIndex && headwordTextOwner == this) return headwordText;
  const char* h = GetHeadword(index);
  headwordTextIndex = index;
  headwordTextOwner = this;
  MakeHeadwordText(h, headwordText);
  return headwordText;
}

const char* FileDictionary::GetDefinitionText(int32_t index) {
  definitionText[0] = 0;
  if (!streamReady_ || index < 0 || index >= count_) return definitionText;
  const int32_t block = index / definitionsPerBlock_;
  int64_t start = 0;
  if (!DefinitionBlockStart(block, &start)) return definitionText;
  const DefinitionBlockCache::Entry entry =
      definitionBlocks_.Find(*file_, start, block == 0, index % definitionsPerBlock_);
  const char* t = entry.text;
  const size_t length = static_cast<size_t>(entry.length);
  // A text that runs to the end of what was inflated may end inside a
  // sequence; so may one stopped by the limit.
  bool stopped = false;
  int c = StripMarkup(t, length, MarkupKind::kDefinition, definitionText, kDefinitionTextBytes - 1,
                      &stopped);
  const bool cut = stopped || !entry.ended;
  if (cut) c = Utf8CutPoint(definitionText, c);
  definitionText[c] = 0;
  return definitionText;
}
