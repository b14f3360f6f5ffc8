#include "app/engine/dictionary_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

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

// Compresses texts into out, each followed by a NUL, with a full flush after
// every block of `per`. With share, a block equal to an earlier one (block 0
// aside) is not written again. With separate, every block is a finished
// deflate stream of its own (block 0 with its zlib header and checksum),
// followed by an empty stored block whose last bytes are the flush marker:
// a read of a block then stops at its end, where zlib returns Z_STREAM_END,
// instead of inflating the blocks after it into the reader's window.
// False when any step of the compressor failed (out is then not to be used).
[[nodiscard]] bool Compress(const std::vector<const std::string*>& texts, int per, int level,
                            int strategy, DeflateStep step, bool share, bool separate,
                            Stream* out) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, strategy) != Z_OK) return false;
  bool raw = false;  // z is the raw stream of separate blocks after block 0
  out->bytes.clear();
  out->starts.clear();
  out->ends.clear();
  out->shared = 0;
  unsigned char chunk[1 << 16];
  // Runs the compressor until it has room left over; Z_BUF_ERROR only says
  // there was nothing to do. Z_FINISH must end the stream.
  auto drain = [&](int flush) {
    int rc;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      rc = step(&z, flush);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      out->bytes.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    } while (z.avail_out == 0);
    return flush != Z_FINISH || rc == Z_STREAM_END;
  };
  // Blocks already written, by a hash of their texts: the first text of
  // each and its number in the stream. Equal hashes are compared text by text.
  std::unordered_multimap<size_t, std::pair<size_t, size_t>> written;
  auto sameBlock = [&](size_t a, size_t b, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      if (texts[a + k] != texts[b + k] && *texts[a + k] != *texts[b + k]) return false;
    }
    return true;
  };
  bool ok = true;
  static const unsigned char kNul = 0;
  for (size_t first = 0; first < texts.size() && ok; first += per) {
    const size_t last = std::min(texts.size(), first + per);
    if (share && first > 0) {
      size_t hash = last - first;
      for (size_t i = first; i < last; ++i) {
        hash = hash * 1000003u ^ std::hash<std::string_view>{}(*texts[i]);
      }
      bool found = false;
      for (auto [at, end] = written.equal_range(hash); at != end && !found; ++at) {
        const auto [earlier, block] = at->second;
        // Blocks of one stream hold `per` texts, the last one perhaps fewer.
        const size_t earlierCount = std::min(texts.size(), earlier + per) - earlier;
        if (earlierCount == last - first && sameBlock(earlier, first, last - first)) {
          out->starts.push_back(out->starts[block]);
          out->ends.push_back(out->ends[block]);
          ++out->shared;
          found = true;
        }
      }
      if (found) continue;
      written.emplace(hash, std::make_pair(first, out->starts.size()));
    }
    out->starts.push_back(static_cast<int64_t>(out->bytes.size()));
    if (separate && first > 0) {
      if (!raw) {
        ok = deflateEnd(&z) == Z_OK;
        z = z_stream{};
        ok = ok && deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, strategy) == Z_OK;
        if (!ok) return false;
        raw = true;
      } else {
        ok = deflateReset(&z) == Z_OK;
      }
    }
    for (size_t i = first; i < last && ok; ++i) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texts[i]->data()));
      z.avail_in = static_cast<uInt>(texts[i]->size());
      ok = drain(Z_NO_FLUSH) && z.avail_in == 0;
      z.next_in = const_cast<Bytef*>(&kNul);
      z.avail_in = 1;
      ok = ok && drain(Z_NO_FLUSH) && z.avail_in == 0;
    }
    if (separate) {
      ok = ok && drain(Z_FINISH);
      out->bytes.append(kSeparateBlockEnd, sizeof kSeparateBlockEnd);
    } else {
      ok = ok && drain(Z_FULL_FLUSH);
    }
    const std::string& b = out->bytes;
    ok = ok && b.size() >= 4 && std::memcmp(b.data() + b.size() - 4, kFlushMarker, 4) == 0;
    out->ends.push_back(static_cast<int64_t>(b.size()));
  }
  if (separate) {
    // Nothing follows the last block written.
    const int64_t full = static_cast<int64_t>(out->bytes.size());
    out->bytes.resize(out->bytes.size() - sizeof kSeparateBlockEnd);
    for (int64_t& e : out->ends) {
      if (e == full) e = static_cast<int64_t>(out->bytes.size());
    }
  } else {
    ok = ok && drain(Z_FINISH);
  }
  return deflateEnd(&z) == Z_OK && ok;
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
    if (!Compress(headwords.text, h, Z_BEST_COMPRESSION, kHeadwordStrategy, step, false, false, hw)) {
      r.errors.push_back(std::string("headword") + kCompressionFailed);
      return false;
    }
  } else {
    h = std::min(kChosenHeadwordsPerBlockMax, count);
    while (h > 1 && !HeadwordTextsFit(headwords.text, h, &bad)) --h;
    for (;;) {
      if (!Compress(headwords.text, h, Z_BEST_COMPRESSION, kHeadwordStrategy, step, false, false, hw)) {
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
    if (!Compress(definitions.text, d, options.definitionLevel, Z_DEFAULT_STRATEGY, step,
                    options.shareIdenticalBlocks, options.separateDefinitionBlocks, df)) {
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
      if (!Compress(definitions.text, d, options.definitionLevel, Z_DEFAULT_STRATEGY, step,
                    options.shareIdenticalBlocks, options.separateDefinitionBlocks, df)) {
        r.errors.push_back(std::string("definition") + kCompressionFailed);
        return false;
      }
      size_t badBlock = 0;
      if (d == 1 || DefinitionSpansFit(*df, &badBlock)) break;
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
