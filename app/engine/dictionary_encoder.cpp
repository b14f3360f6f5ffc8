#include "app/engine/dictionary_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/engine/block_deflater.h"
#include "app/engine/dictionary_format.h"
#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"

namespace {

// An empty stored block that is not the last: what ends a separate block.
constexpr char kSeparateBlockEnd[5] = {0x00, 0x00, 0x00, '\xFF', '\xFF'};

// Headword blocks are small and inflated on almost every search probe: fixed
// Huffman codes spare the reader building code tables for each one.
constexpr int kHeadwordStrategy = Z_FIXED;

using Entries = std::vector<EntryRef>;

// Where entry index came from: the caller's name for it, or its number.
std::string Where(const EntryOrigin& origin, size_t index) {
  std::string where = origin ? origin(index) : std::string();
  return where.empty() ? "entry " + std::to_string(index + 1) : where;
}

// One zlib stream with a full flush after every block of `per` entries.
// starts[k] is the offset in bytes just after the flush marker ending block
// k - 1 (0 for k = 0), and ends[k] the offset just after block k's own
// marker. A shared block has the start and end of the earlier one it equals.
struct Stream {
  std::string bytes;
  std::vector<int64_t> starts;
  std::vector<int64_t> ends;
  int shared = 0;
};

// The texts of one stream in entry order, and where each came from.
struct Texts {
  std::vector<const std::string*> text;
  std::vector<size_t> source;  // index into the entries as given
};

// Blocks already written, found by their texts: a block equal to an earlier
// one (block 0 aside) is stored once.
class BlockSharing {
 public:
  BlockSharing(const std::vector<const std::string*>& texts, int per) : texts_(texts), per_(per) {}

  // The number of the earlier block whose texts equal those of block number
  // `block`, [first, last), or -1 after noting this one as written.
  int64_t Find(size_t first, size_t last, size_t block) {
    size_t hash = last - first;
    for (size_t i = first; i < last; ++i) {
      hash = hash * 1000003u ^ std::hash<std::string_view>{}(*texts_[i]);
    }
    for (auto [at, end] = written_.equal_range(hash); at != end; ++at) {
      const auto [earlier, number] = at->second;
      // Blocks of one stream hold `per` texts, the last one perhaps fewer.
      const size_t earlierCount = std::min(texts_.size(), earlier + per_) - earlier;
      if (earlierCount == last - first && Same(earlier, first, last - first)) {
        return static_cast<int64_t>(number);
      }
    }
    written_.emplace(hash, std::make_pair(first, block));
    return -1;
  }

 private:
  bool Same(size_t a, size_t b, size_t n) const {
    for (size_t k = 0; k < n; ++k) {
      if (texts_[a + k] != texts_[b + k] && *texts_[a + k] != *texts_[b + k]) return false;
    }
    return true;
  }

  const std::vector<const std::string*>& texts_;
  const size_t per_;
  // By a hash of their texts: the first text of each block and its number
  // in the stream. Equal hashes are compared text by text.
  std::unordered_multimap<size_t, std::pair<size_t, size_t>> written_;
};

// How compressing a stream ended.
enum class Compressed {
  kDone,
  kFailed,    // a step of the compressor failed; the stream is not to be used
  kTooLarge,  // a block passed the span asked for; the stream was left unfinished
};

struct CompressOptions {
  int per = 1;          // texts a block
  int level = -1;
  int strategy = Z_DEFAULT_STRATEGY;
  DeflateStep step = &deflate;
  bool share = false;
  bool separate = false;
  int threads = 1;
  // Stop at the first block whose span as the reader reads it (its bytes
  // and the marker lead) passes this; 0: never stop.
  int64_t spanLimit = 0;
};

// Compresses texts as blocks of `per` on o.threads threads (BlockDeflater).
// One zlib stream: every block ends with a full flush, and the stream with
// its last block and checksum. Separate blocks: every block is a stream of
// its own followed by an empty stored block whose last bytes are the flush
// marker, and nothing follows the last block written; a read of a block
// then stops at its end, where zlib returns Z_STREAM_END, instead of
// inflating the blocks after it into the reader's window.
[[nodiscard]] Compressed CompressBlocks(const std::vector<const std::string*>& texts,
                                        const CompressOptions& o, Stream* out) {
  using BlockEnd = BlockDeflater::BlockEnd;
  BlockDeflater deflater(texts, o.level, o.strategy, o.step,
                         o.separate ? BlockEnd::kFinish : BlockEnd::kFullFlush, o.threads);
  BlockSharing sharing(texts, o.per);
  // The checksum of one stream: the texts it holds, each with its NUL.
  uLong adler = adler32(0, nullptr, 0);
  // The blocks added and not yet written, in order: -1 for one the deflater
  // makes, or the number of the earlier block it shares.
  std::deque<int64_t> pending;
  Compressed result = Compressed::kDone;
  // Writes the first pending block; false when it could not be made or is
  // too large.
  auto writeFirst = [&] {
    const int64_t earlier = pending.front();
    pending.pop_front();
    if (earlier >= 0) {
      out->starts.push_back(out->starts[earlier]);
      out->ends.push_back(out->ends[earlier]);
      ++out->shared;
      return true;
    }
    const int64_t start = static_cast<int64_t>(out->bytes.size());
    if (!deflater.Next(&out->bytes)) {
      result = Compressed::kFailed;
      return false;
    }
    // The end of the stream drops the last separate block's stored block,
    // so only what it keeps is held against the limit.
    const int64_t kept = static_cast<int64_t>(out->bytes.size());
    if (o.spanLimit > 0 && kept - start + (start > 0 ? kMarkerLead : 0) > o.spanLimit) {
      result = Compressed::kTooLarge;
      return false;
    }
    if (o.separate) out->bytes.append(kSeparateBlockEnd, sizeof kSeparateBlockEnd);
    const std::string& b = out->bytes;
    if (b.size() < 4 || std::memcmp(b.data() + b.size() - 4, kFlushMarker, 4) != 0) {
      result = Compressed::kFailed;
      return false;
    }
    out->starts.push_back(start);
    out->ends.push_back(static_cast<int64_t>(b.size()));
    return true;
  };
  static const unsigned char kNul = 0;
  size_t block = 0;
  for (size_t first = 0; first < texts.size(); first += o.per, ++block) {
    const size_t last = std::min(texts.size(), first + o.per);
    const int64_t earlier = o.share && first > 0 ? sharing.Find(first, last, block) : -1;
    if (earlier < 0) {
      while (deflater.Full()) {
        if (!writeFirst()) return result;
      }
      deflater.Add(first, last, first == 0);
      if (!o.separate) {
        for (size_t i = first; i < last; ++i) {
          adler = adler32_z(adler, reinterpret_cast<const Bytef*>(texts[i]->data()),
                            texts[i]->size());
          adler = adler32_z(adler, &kNul, 1);
        }
      }
    }
    pending.push_back(earlier);
  }
  while (!pending.empty()) {
    if (!writeFirst()) return result;
  }
  if (o.separate) {
    const int64_t full = static_cast<int64_t>(out->bytes.size());
    out->bytes.resize(out->bytes.size() - sizeof kSeparateBlockEnd);
    for (int64_t& e : out->ends) {
      if (e == full) e = static_cast<int64_t>(out->bytes.size());
    }
  } else {
    if (!deflater.Finish(&out->bytes)) return Compressed::kFailed;
    for (int shift = 24; shift >= 0; shift -= 8) out->bytes.push_back(static_cast<char>(adler >> shift));
  }
  return Compressed::kDone;
}

// Compresses texts into out, each followed by a NUL, in blocks of o.per:
// one zlib stream with a full flush after every block, or separate blocks.
// With share, a block equal to an earlier one (block 0 aside) is not written
// again. starts and ends are as Stream says.
[[nodiscard]] Compressed Compress(const std::vector<const std::string*>& texts,
                                  const CompressOptions& o, Stream* out) {
  out->bytes.clear();
  out->starts.clear();
  out->ends.clear();
  out->shared = 0;
  return CompressBlocks(texts, o, out);
}

// Bytes the reader reads for headword block k (dictionary_format.h).
int64_t HeadwordSpan(const Stream& s, size_t k) {
  int64_t next = k + 1 < s.starts.size() ? s.starts[k + 1] : static_cast<int64_t>(s.bytes.size());
  return (next - 1) - s.starts[k] + (k > 0 ? kMarkerLead : 0);
}

// True when every headword block of `per` entries fits the inflated limit.
bool HeadwordTextsFit(const std::vector<const std::string*>& texts, int per, size_t* bad) {
  for (size_t k = 0; k < texts.size(); k += per) {
    int64_t total = 0;
    for (size_t i = k; i < std::min(texts.size(), k + per); ++i) total += texts[i]->size() + 1;
    if (total > kHeadwordBlockBytes) {
      *bad = k;
      return false;
    }
  }
  return true;
}

// Checks every definition block of `per` entries: each entry must start in
// the window (hard), and one short enough to fit it should end in it (soft).
void CheckDefinitionBlocks(const std::vector<const std::string*>& texts, int per, bool* hard,
                           bool* soft, size_t* bad) {
  *hard = *soft = true;
  for (size_t k = 0; k < texts.size(); k += per) {
    int64_t offset = 0;
    for (size_t i = k; i < std::min(texts.size(), k + per); ++i) {
      const int64_t length = static_cast<int64_t>(texts[i]->size()) + 1;
      if (offset >= kDefinitionOutputBytes) {
        *hard = false;
        *bad = i;
        return;
      }
      if (length <= kDefinitionOutputBytes && offset + length > kDefinitionOutputBytes && *soft) {
        *soft = false;
        *bad = i;
      }
      offset += length;
    }
  }
}

// True when every definition block's compressed data reaches the reader in
// its first piece of input.
bool DefinitionSpansFit(const Stream& s, size_t* badBlock) {
  for (size_t k = 0; k < s.starts.size(); ++k) {
    if (s.ends[k] - s.starts[k] + (k > 0 ? kMarkerLead : 0) > kDefinitionInputBytes) {
      *badBlock = k;
      return false;
    }
  }
  return true;
}

// Phase 1: what the format cannot hold, whatever the block sizes.
void CheckInput(const Entries& entries, const EntryOrigin& origin, const BuildOptions& options,
                BuildReport& r) {
  auto fail = [&](const std::string& message) { r.errors.push_back(message); };
  if (entries.empty()) fail("no entries");
  if (entries.size() > static_cast<size_t>(INT32_MAX)) {
    fail(std::to_string(entries.size()) + " entries; at most 2,147,483,647 fit");
    return;
  }
  if (options.name.size() > kNameBytes - 1) {
    fail("name is " + std::to_string(options.name.size()) + " bytes; at most 49 fit");
  }
  // Header strings end at their first NUL in the file, so one inside would
  // silently cut the text; the supplement is kept as bytes and may hold any.
  const std::pair<const char*, const std::string*> texts[] = {
      {"name", &options.name},       {"title", &options.title},     {"rights", &options.rights},
      {"about", &options.about},     {"string1", &options.string1}, {"string2", &options.string2},
      {"string5", &options.string5}};
  for (const auto& [key, text] : texts) {
    if (text->find('\0') != std::string::npos) fail(std::string(key) + " holds a NUL byte");
  }
  for (int forced : {options.headwordsPerBlock, options.definitionsPerBlock}) {
    if (forced < 0 || forced > INT16_MAX) fail("block size " + std::to_string(forced) + " out of range");
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& headword = *entries[i].headword;
    const std::string& definition = *entries[i].definition;
    if (headword.find('\0') != std::string::npos || definition.find('\0') != std::string::npos) {
      fail(Where(origin, i) + ": NUL byte");
    }
    if (headword.size() + 1 > kHeadwordBlockBytes) {
      fail(Where(origin, i) + ": headword of " + std::to_string(headword.size()) +
           " bytes is too long for any headword block");
    }
    if (definition.size() + 1 > kDefinitionOutputBytes) {
      r.warnings.push_back(Where(origin, i) + ": definition of " +
                           std::to_string(definition.size()) +
                           " bytes is longer than the plain-text limit; copied text is cut");
    }
  }
}

// Phase 2: the entries in the order they are stored, by the collation on the
// plain texts with source order kept for ties.
void Order(const Entries& entries, bool sort, Texts* headwords, Texts* definitions) {
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), 0);
  if (sort) {
    // The collation's first rule compares the search keys alone, so keys
    // made once decide most comparisons; only equal keys go on to the whole
    // collation of the plain texts. The keys stand side by side in one
    // buffer, each ending with a zero: the sort reads them over and over,
    // and scattered they would cost a cache miss a comparison.
    size_t rawBytes = 0;
    for (const EntryRef& e : entries) rawBytes += e.headword->size() + 1;
    std::u16string keys;
    keys.reserve(rawBytes + entries.size());
    std::vector<size_t> keyAt;
    keyAt.reserve(entries.size());
    char16_t text[kHeadwordTextUnits];
    char16_t key[kSearchKeyUnits];
    for (const EntryRef& e : entries) {
      FileDictionary::MakeHeadwordText(e.headword->c_str(), text);
      MakeSearchKey(text, key);
      keyAt.push_back(keys.size());
      keys.append(key);
      keys.push_back(u'\0');
    }
    const char16_t* k = keys.data();
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const int byKey = CompareNoCase(k + keyAt[a], k + keyAt[b], kSearchKeyInputUnits);
      if (byKey != 0) return byKey < 0;
      char16_t ta[kHeadwordTextUnits], tb[kHeadwordTextUnits];
      FileDictionary::MakeHeadwordText(entries[a].headword->c_str(), ta);
      FileDictionary::MakeHeadwordText(entries[b].headword->c_str(), tb);
      return HeadwordSearch::CompareHeadwords(ta, tb) < 0;
    });
  }
  headwords->text.reserve(entries.size());
  definitions->text.reserve(entries.size());
  for (size_t i : order) {
    headwords->text.push_back(entries[i].headword);
    definitions->text.push_back(entries[i].definition);
  }
  headwords->source = order;
  definitions->source = std::move(order);
}

const char kCompressionFailed[] = " stream could not be compressed";

CompressOptions HeadwordCompression(int h, DeflateStep step, int threads) {
  CompressOptions o;
  o.threads = threads;
  o.per = h;
  o.level = Z_BEST_COMPRESSION;
  o.strategy = kHeadwordStrategy;
  o.step = step;
  return o;
}

CompressOptions DefinitionCompression(const BuildOptions& options, int d, DeflateStep step) {
  CompressOptions o;
  o.per = d;
  o.level = options.definitionLevel;
  o.step = step;
  o.share = options.shareIdenticalBlocks;
  o.separate = options.separateDefinitionBlocks;
  o.threads = DeflateThreads(options.threads);
  return o;
}

// Phase 3: the headword stream. H is the largest that keeps every block
// inside both limits, unless forced. False with an error when none does.
bool EncodeHeadwords(const EntryOrigin& origin, const Texts& headwords,
                     const BuildOptions& options, DeflateStep step, Stream* hw, int* perBlock,
                     BuildReport& r) {
  const int count = static_cast<int>(headwords.text.size());
  auto where = [&](size_t sorted) { return Where(origin, headwords.source[sorted]); };
  int h = options.headwordsPerBlock;
  size_t bad = 0;
  if (h > 0) {
    if (!HeadwordTextsFit(headwords.text, h, &bad)) {
      r.errors.push_back(where(bad) + ": headword block of " + std::to_string(h) +
                         " entries starting here inflates past 2,000 bytes");
      return false;
    }
    if (Compress(headwords.text, HeadwordCompression(h, step, DeflateThreads(options.threads)), hw) != Compressed::kDone) {
      r.errors.push_back(std::string("headword") + kCompressionFailed);
      return false;
    }
  } else {
    h = std::min(kChosenHeadwordsPerBlockMax, count);
    while (h > 1 && !HeadwordTextsFit(headwords.text, h, &bad)) --h;
    for (;;) {
      if (Compress(headwords.text, HeadwordCompression(h, step, DeflateThreads(options.threads)), hw) != Compressed::kDone) {
        r.errors.push_back(std::string("headword") + kCompressionFailed);
        return false;
      }
      bool fits = true;
      for (size_t k = 0; k < hw->starts.size() && fits; ++k) {
        if (HeadwordSpan(*hw, k) > kHeadwordSpanBytes) fits = false;
      }
      if (fits || h == 1) break;
      h -= std::max(1, h / 8);
    }
  }
  for (size_t k = 0; k < hw->starts.size(); ++k) {
    if (HeadwordSpan(*hw, k) > kHeadwordSpanBytes) {
      r.errors.push_back(where(k * h) + ": headword block starting here compresses to more than " +
                         "2,000 bytes");
      return false;
    }
  }
  *perBlock = h;
  return true;
}

// Phase 4: the definition stream. D is the largest whose blocks keep every
// entry's start, and the end of every entry that can fit, inside the window,
// unless forced. False with an error when a forced D breaks the hard bound.
bool EncodeDefinitions(const EntryOrigin& origin, const Texts& definitions,
                       const BuildOptions& options, DeflateStep step, Stream* df, int* perBlock,
                       BuildReport& r) {
  const int count = static_cast<int>(definitions.text.size());
  auto where = [&](size_t sorted) { return Where(origin, definitions.source[sorted]); };
  int d = options.definitionsPerBlock;
  bool hard = true, soft = true;
  size_t bad = 0;
  if (d > 0) {
    CheckDefinitionBlocks(definitions.text, d, &hard, &soft, &bad);
    if (!hard) {
      r.errors.push_back(where(bad) + ": definition starts past the first 19,999 bytes of its block");
      return false;
    }
    if (!soft) {
      r.warnings.push_back(where(bad) + ": definition ends past the first 19,999 bytes of its block");
    }
    if (Compress(definitions.text, DefinitionCompression(options, d, step), df) !=
        Compressed::kDone) {
      r.errors.push_back(std::string("definition") + kCompressionFailed);
      return false;
    }
  } else {
    // Whether a D keeps every bound is not monotone in D (a long entry may
    // land at the start of its block for one D and past others for the
    // next), so each candidate is checked on its own, largest first.
    d = std::max(1, std::min(options.definitionsPerBlockMax, count));
    for (;;) {
      for (;;) {
        CheckDefinitionBlocks(definitions.text, d, &hard, &soft, &bad);
        if ((hard && soft) || d == 1) break;
        --d;
      }
      // A candidate is given up at its first block too large to read;
      // D = 1, the last, is kept whatever its blocks.
      CompressOptions o = DefinitionCompression(options, d, step);
      if (d > 1) o.spanLimit = kDefinitionInputBytes;
      const Compressed result = Compress(definitions.text, o, df);
      if (result == Compressed::kFailed) {
        r.errors.push_back(std::string("definition") + kCompressionFailed);
        return false;
      }
      size_t badBlock = 0;
      if (result == Compressed::kDone && (d == 1 || DefinitionSpansFit(*df, &badBlock))) break;
      --d;
    }
  }
  size_t badBlock = 0;
  if (!DefinitionSpansFit(*df, &badBlock)) {
    r.warnings.push_back(where(badBlock * d) + ": definition block starting here compresses " +
                         "to more than 20,000 bytes; its plain text may be cut");
  }
  *perBlock = d;
  return true;
}

// Phase 5: the file, handed to sink: the header and tables, then the two
// streams as they are. Its size, or -1 with an error when it would be too
// large to read, or -1 when sink failed.
int64_t LayOut(const BuildOptions& options, int count, int h, int d, const Stream& hw,
               const Stream& df, const ByteSink& sink, BuildReport& r) {
  const std::string* strings[kHeaderStringCount] = {&options.string1, &options.string2,
                                                    &options.title,   &options.rights,
                                                    &options.string5, &options.about};
  std::string stringBlock;
  int64_t offsets[kHeaderStringCount];
  for (int k = 0; k < kHeaderStringCount; ++k) {
    offsets[k] = static_cast<int64_t>(stringBlock.size());
    stringBlock.append(*strings[k]);
    stringBlock.push_back('\0');
  }
  const int64_t n = static_cast<int64_t>(options.supplement.size());
  const int64_t stringsAt = kSupplementOffset + n + kStringOffsetsBytes;
  const int64_t indexPosition = stringsAt + static_cast<int64_t>(stringBlock.size());
  const int64_t hb = static_cast<int64_t>(hw.starts.size());
  const int64_t db = static_cast<int64_t>(df.starts.size());
  const int64_t headwordTable = indexPosition + kIndexHeaderBytes;
  const int64_t definitionTable = headwordTable + 4 * hb;
  const int64_t headwordStream = definitionTable + 4 * db;
  const int64_t definitionStream = headwordStream + static_cast<int64_t>(hw.bytes.size());
  const int64_t total = definitionStream + static_cast<int64_t>(df.bytes.size());
  if (total > kMaxFileBytes) {
    r.errors.push_back("dictionary would be " + std::to_string(total) +
                       " bytes; at most 2 GiB can be read");
    return -1;
  }

  std::vector<uint8_t> out(static_cast<size_t>(headwordStream), 0);
  uint8_t* b = out.data();
  // Every position is below kMaxFileBytes, so each fits its 32-bit field.
  auto put = [&](int64_t at, int64_t value) { PutInt32(b + at, static_cast<int32_t>(value)); };
  put(kIdOffset, options.id);
  std::memcpy(b + kNameOffset, options.name.data(), options.name.size());
  put(kIndexPositionOffset, indexPosition);
  put(kSupplementLengthOffset, n);
  std::memcpy(b + kSupplementOffset, options.supplement.data(), options.supplement.size());
  for (int k = 0; k < kHeaderStringCount; ++k) put(kSupplementOffset + n + 4 * k, offsets[k]);
  std::memcpy(b + stringsAt, stringBlock.data(), stringBlock.size());
  put(indexPosition + kCountOffset, count);
  put(indexPosition + kBlockSizesOffset,
      BlockSizes(static_cast<int16_t>(h), static_cast<int16_t>(d)));
  for (int64_t k = 0; k < hb; ++k) put(headwordTable + 4 * k, headwordStream + hw.starts[k]);
  for (int64_t k = 0; k < db; ++k) put(definitionTable + 4 * k, definitionStream + df.starts[k]);
  if (!sink(out.data(), out.size()) || !sink(hw.bytes.data(), hw.bytes.size()) ||
      !sink(df.bytes.data(), df.bytes.size())) {
    return -1;
  }
  return total;
}

}  // namespace

std::u16string PlainHeadword(const std::string& raw) {
  char16_t text[kHeadwordTextUnits];
  int n = FileDictionary::MakeHeadwordText(raw.c_str(), text);
  return std::u16string(text, n);
}

int64_t WriteDictionary(const std::vector<EntryRef>& entries, const BuildOptions& options,
                        const EntryOrigin& origin, const ByteSink& sink, BuildReport* report) {
  BuildReport local;
  BuildReport& r = report ? *report : local;
  const DeflateStep step = options.deflate ? options.deflate : &deflate;

  CheckInput(entries, origin, options, r);
  if (!r.errors.empty()) return -1;
  Texts headwords, definitions;
  Order(entries, options.sort, &headwords, &definitions);
  Stream hw, df;
  int h = 0, d = 0;
  if (!EncodeHeadwords(origin, headwords, options, step, &hw, &h, r)) return -1;
  if (!EncodeDefinitions(origin, definitions, options, step, &df, &d, r)) return -1;
  r.headwordsPerBlock = h;
  r.definitionsPerBlock = d;
  r.sharedDefinitionBlocks = df.shared;
  return LayOut(options, static_cast<int>(entries.size()), h, d, hw, df, sink, r);
}

std::vector<uint8_t> BuildDictionary(std::vector<DictionaryEntry> entries,
                                     const BuildOptions& options, BuildReport* report) {
  std::vector<EntryRef> refs;
  refs.reserve(entries.size());
  for (const DictionaryEntry& e : entries) refs.push_back({&e.headword, &e.definition});
  std::vector<uint8_t> bytes;
  auto append = [&](const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    return true;
  };
  auto origin = [&](size_t index) { return entries[index].origin; };
  if (WriteDictionary(refs, options, origin, append, report) < 0) return {};
  return bytes;
}
