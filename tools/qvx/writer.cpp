/*
 * Turns dictionary entries and header strings into the bytes of one file. BuildDictionary
 * validates its input first and stops on errors, then fixes the entry order, settles how many
 * entries go into a headword block and a definition block, and lays out header, strings, block
 * index and two compressed streams. Both streams follow the same entry order, so entry i holds
 * place i in each, and its block is i divided by that stream's block size. The block checks report
 * places in this order, which must go through order[] before they name a source entry.
 */
#include "tools/qvx/writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "tools/qvx/markup.h"

namespace {

// Headword blocks are small and inflated on almost every search probe: fixed
// Huffman codes spare the reader building code tables for each one.
constexpr int kHeadwordStrategy = Z_FIXED;

// The index is the entry's place in the source, not in the sorted order; index 0 without an origin
// gives "entry 1".
std::string Where(const Entry& e, size_t index) {
  return e.origin.empty() ? "entry " + std::to_string(index + 1) : e.origin;
}

// One zlib stream with a full flush after every block of `per` entries.
// starts[k] is the offset in out just after the flush marker ending block
// k - 1 (0 for k = 0).
struct Stream {
  std::string bytes;
  std::vector<int64_t> starts;
};

// Feeds each text and then a NUL into a single deflate stream. The full flush after each block
// also resets the compressor's history, so a block can be inflated without the ones before it.
// `per` must be above zero.
bool Compress(const std::vector<const std::string*>& texts, int per, int level, int strategy,
              Stream* out) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, strategy) != Z_OK) return false;
  out->bytes.clear();
  out->starts.clear();
  unsigned char chunk[1 << 16];
  auto drain = [&](int flush) {
    int rc;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      rc = deflate(&z, flush);
      out->bytes.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    } while (rc != Z_STREAM_ERROR && (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END)));
    return rc != Z_STREAM_ERROR;
  };
  bool ok = true;
  static const unsigned char kNul = 0;
  for (size_t i = 0; i < texts.size() && ok; ++i) {
    if (i % per == 0) out->starts.push_back(static_cast<int64_t>(out->bytes.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texts[i]->data()));
    z.avail_in = static_cast<uInt>(texts[i]->size());
    ok = drain(Z_NO_FLUSH);
    z.next_in = const_cast<Bytef*>(&kNul);
    z.avail_in = 1;
    ok = ok && drain(Z_NO_FLUSH);
    // The last block gets a flush even when it is short: 10 entries at 4 per block are flushed
    // after entries 4, 8 and 10.
    if (ok && ((i + 1) % per == 0 || i + 1 == texts.size())) {
      ok = drain(Z_FULL_FLUSH);
      const std::string& b = out->bytes;
      // A full flush ends on a byte boundary with an empty stored block, whose last four bytes
      // these are. The next value in starts relies on that boundary.
      ok = ok && b.size() >= 4 && std::memcmp(b.data() + b.size() - 4, "\0\0\xff\xff", 4) == 0;
    }
  }
  ok = ok && drain(Z_FINISH);
  deflateEnd(&z);
  return ok;
}

// Bytes the reader reads for headword block k (see Part layout in the reader).
int64_t HeadwordSpan(const Stream& s, size_t k) {
  // The last block has no successor, so it runs to the end of the stream and takes in the bytes
  // written by Z_FINISH.
  int64_t next = k + 1 < s.starts.size() ? s.starts[k + 1] : static_cast<int64_t>(s.bytes.size());
  return (next - 1) - s.starts[k] + (k > 0 ? kMarkerLead : 0);
}

// True when every headword block of `per` entries fits the inflated limit.
bool HeadwordTextsFit(const std::vector<const std::string*>& texts, int per, size_t* bad) {
  for (size_t k = 0; k < texts.size(); k += per) {
    int64_t total = 0;
    // The extra 1 is the NUL after each text: 16 headwords of 124 bytes make exactly 2,000 and
    // fit, while 125 bytes each make 2,016 and do not.
    for (size_t i = k; i < std::min(texts.size(), k + per); ++i) total += texts[i]->size() + 1;
    if (total > kMaxHeadwordBlockText) {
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
      // Offset is where the entry starts in its inflated block. A first definition of 19,998 bytes
      // plus its NUL puts the second at 19,999, already outside the window.
      if (offset >= kDefinitionWindow) {
        *hard = false;
        *bad = i;
        return;
      }
      // Entries longer than the whole window are passed over, since no block size could make them
      // fit. Only the first soft miss is kept in bad, though a later hard one replaces it.
      if (length <= kDefinitionWindow && offset + length > kDefinitionWindow && *soft) {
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
  // Unlike HeadwordSpan, this counts the block's last byte too.
  for (size_t k = 0; k < s.starts.size(); ++k) {
    int64_t next = k + 1 < s.starts.size() ? s.starts[k + 1] : static_cast<int64_t>(s.bytes.size());
    if (next - s.starts[k] + (k > 0 ? kMarkerLead : 0) > kDefinitionInput) {
      *badBlock = k;
      return false;
    }
  }
  return true;
}

// Stores the low 32 bits with the least significant byte first, whatever the host's byte order:
// 0x01020304 becomes 04 03 02 01.
void PutInt32(std::vector<uint8_t>* out, int64_t at, int64_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) (*out)[at + b] = static_cast<uint8_t>(v >> (8 * b));
}

void PutInt16(std::vector<uint8_t>* out, int64_t at, int value) {
  uint16_t v = static_cast<uint16_t>(value);
  (*out)[at] = static_cast<uint8_t>(v);
  (*out)[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::u16string PlainHeadword(const std::string& raw) {
  char16_t text[kHeadwordTextUnits];
  int n = FileDictionary::MakeHeadwordText(raw.c_str(), text);
  return std::u16string(text, n);
}

std::vector<uint8_t> BuildDictionary(std::vector<Entry> entries, const BuildOptions& options,
                                     BuildReport* report) {
  // The report is added to, not cleared, so pass one without errors: any already in it would end
  // the build at the check below.
  BuildReport local;
  BuildReport& r = report ? *report : local;
  auto fail = [&](const std::string& message) { r.errors.push_back(message); };

  if (entries.empty()) fail("no entries");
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
    // Zero passes because it asks for an automatic choice; the upper bound keeps the value within
    // the 16-bit field written by PutInt16.
    if (forced < 0 || forced > INT16_MAX) fail("block size " + std::to_string(forced) + " out of range");
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (options.checkMarkup) {
      std::vector<std::string> problems;
      CheckMarkup(e.headword, EntryPart::kHeadword, &problems);
      CheckMarkup(e.definition, EntryPart::kDefinition, &problems);
      for (auto& p : problems) fail(Where(e, i) + ": " + p);
    } else if (e.headword.find('\0') != std::string::npos ||
               e.definition.find('\0') != std::string::npos) {
      // Entries in a block are divided by NULs alone, so one inside a text would look like the end
      // of an entry.
      fail(Where(e, i) + ": NUL byte");
    }
    // With this check passed, a block of one headword is sure to meet the inflated limit, which
    // lets the search for h stop at 1.
    if (e.headword.size() + 1 > kMaxHeadwordBlockText) {
      fail(Where(e, i) + ": headword of " + std::to_string(e.headword.size()) +
           " bytes is too long for any headword block");
    }
    if (e.definition.size() + 1 > kDefinitionWindow) {
      r.warnings.push_back(Where(e, i) + ": definition of " + std::to_string(e.definition.size()) +
                           " bytes is longer than the plain-text limit; copied text is cut");
    }
  }
  // Everything below counts on at least one entry and on a name that fits its field.
  if (!r.errors.empty()) return {};

  // Sort by the collation on the plain texts, keeping source order for ties.
  std::vector<size_t> order(entries.size());
  // order[p] is the source index of the entry at place p in the file; without sorting it stays the
  // identity.
  std::iota(order.begin(), order.end(), 0);
  if (options.sort) {
    // Plain texts are made once per entry here, so the comparisons need not convert them again.
    std::vector<std::u16string> plain;
    plain.reserve(entries.size());
    for (const Entry& e : entries) plain.push_back(PlainHeadword(e.headword));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return HeadwordSearch::CompareHeadwords(plain[a].c_str(), plain[b].c_str()) < 0;
    });
  }
  std::vector<const std::string*> headwords, definitions;
  headwords.reserve(order.size());
  definitions.reserve(order.size());
  for (size_t i : order) {
    // These pointers refer into entries, which must not be resized or reordered from here on.
    headwords.push_back(&entries[i].headword);
    definitions.push_back(&entries[i].definition);
  }
  const int count = static_cast<int>(entries.size());

  // Headwords per block: the largest that keeps every block inside both limits.
  Stream hw;
  int h = options.headwordsPerBlock;
  size_t bad = 0;
  if (h > 0) {
    if (!HeadwordTextsFit(headwords, h, &bad)) {
      fail(Where(entries[order[bad]], order[bad]) + ": headword block of " + std::to_string(h) +
           " entries starting here inflates past 2,000 bytes");
      return {};
    }
    Compress(headwords, h, Z_BEST_COMPRESSION, kHeadwordStrategy, &hw);
  } else {
    h = std::min(kChosenHeadwordsPerBlockMax, count);
    while (h > 1 && !HeadwordTextsFit(headwords, h, &bad)) --h;
    for (;;) {
      // Compressed spans are known only after compressing, so each new size rebuilds the whole
      // stream.
      Compress(headwords, h, Z_BEST_COMPRESSION, kHeadwordStrategy, &hw);
      bool fits = true;
      for (size_t k = 0; k < hw.starts.size() && fits; ++k) {
        if (HeadwordSpan(hw, k) > kMaxHeadwordBlockSpan) fits = false, bad = k * h;
      }
      if (fits || h == 1) break;
      // Steps down by an eighth but at least one: 16 goes to 14, then 13, then 12.
      h -= std::max(1, h / 8);
    }
  }
  // This covers a forced size as well as a chosen one that is still too large at one headword per
  // block.
  for (size_t k = 0; k < hw.starts.size(); ++k) {
    if (HeadwordSpan(hw, k) > kMaxHeadwordBlockSpan) {
      // Block k begins at place k * h: block 3 with 16 per block starts at place 48, whose source
      // index is order[48].
      size_t i = order[k * h];
      fail(Where(entries[i], i) + ": headword block starting here compresses to more than " +
           "2,000 bytes");
      return {};
    }
  }

  // Definitions per block: the largest whose blocks keep every entry's start,
  // and the end of every entry that can fit, inside the window.
  Stream df;
  int d = options.definitionsPerBlock;
  bool hard = true, soft = true;
  if (d > 0) {
    CheckDefinitionBlocks(definitions, d, &hard, &soft, &bad);
    if (!hard) {
      fail(Where(entries[order[bad]], order[bad]) + ": definition starts past the first " +
           "19,999 bytes of its block");
      return {};
    }
    if (!soft) {
      r.warnings.push_back(Where(entries[order[bad]], order[bad]) +
                           ": definition ends past the first 19,999 bytes of its block");
    }
    Compress(definitions, d, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY, &df);
  } else {
    d = std::min(kChosenDefinitionsPerBlockMax, count);
    for (;;) {
      CheckDefinitionBlocks(definitions, d, &hard, &soft, &bad);
      // A soft miss also shrinks a chosen size, where a forced one only earns a warning. At d = 1
      // each entry starts at offset 0, so both conditions hold.
      if ((hard && soft) || d == 1) break;
      --d;
    }
    for (;;) {
      Compress(definitions, d, Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY, &df);
      size_t badBlock = 0;
      // A single definition per block cannot be split further, so it is accepted here and left to
      // the warning below.
      if (d == 1 || DefinitionSpansFit(df, &badBlock)) break;
      d = std::max(1, d / 2);
    }
  }
  {
    size_t badBlock = 0;
    if (!DefinitionSpansFit(df, &badBlock)) {
      size_t i = order[badBlock * d];
      r.warnings.push_back(Where(entries[i], i) + ": definition block starting here compresses " +
                           "to more than 20,000 bytes; its plain text may be cut");
    }
  }
  r.headwordsPerBlock = h;
  r.definitionsPerBlock = d;

  // Lay the file out.
  const std::string* strings[6] = {&options.string1, &options.string2, &options.title,
                                   &options.rights,  &options.string5, &options.about};
  std::string stringBlock;
  int64_t offsets[6];
  for (int k = 0; k < 6; ++k) {
    // Offsets count from the start of the string block, and an empty string still takes its NUL:
    // "ab" followed by an empty string gives offsets 0, 3 and 4.
    offsets[k] = static_cast<int64_t>(stringBlock.size());
    stringBlock.append(*strings[k]);
    stringBlock.push_back('\0');
  }
  const int64_t n = static_cast<int64_t>(options.supplement.size());
  // 72 bytes of fixed header, the supplement, then six 4-byte string offsets. With no supplement
  // and 6 bytes of strings the index starts at 102.
  const int64_t indexPosition = 72 + n + 24 + static_cast<int64_t>(stringBlock.size());
  const int64_t hb = static_cast<int64_t>(hw.starts.size());
  const int64_t db = static_cast<int64_t>(df.starts.size());
  // The index holds a 4-byte count, two 2-byte block sizes and 4 bytes per block. From 102, two
  // headword blocks and one definition block put the headword stream at 122.
  const int64_t headwordStream = indexPosition + 8 + 4 * hb + 4 * db;
  const int64_t definitionStream = headwordStream + static_cast<int64_t>(hw.bytes.size());
  const int64_t total = definitionStream + static_cast<int64_t>(df.bytes.size());
  // Must come before the writes, as positions are stored in 32 bits.
  if (total > kMaxFileBytes) {
    fail("dictionary would be " + std::to_string(total) + " bytes; at most 2 GiB can be read");
    return {};
  }

  // The zero fill also supplies the NUL after the name and the unused bytes up to offset 64.
  std::vector<uint8_t> out(static_cast<size_t>(total), 0);
  PutInt32(&out, 0, options.id);
  std::memcpy(out.data() + 4, options.name.data(), options.name.size());
  PutInt32(&out, 64, indexPosition);
  PutInt32(&out, 68, n);
  std::memcpy(out.data() + 72, options.supplement.data(), options.supplement.size());
  for (int k = 0; k < 6; ++k) PutInt32(&out, 72 + n + 4 * k, offsets[k]);
  std::memcpy(out.data() + 96 + n, stringBlock.data(), stringBlock.size());
  PutInt32(&out, indexPosition, count);
  PutInt16(&out, indexPosition + 4, h);
  PutInt16(&out, indexPosition + 6, d);
  // Block positions are stored from the start of the file, unlike the string offsets, so the
  // stream's own position is added to each start.
  for (int64_t k = 0; k < hb; ++k) PutInt32(&out, indexPosition + 8 + 4 * k, headwordStream + hw.starts[k]);
  for (int64_t k = 0; k < db; ++k) {
    PutInt32(&out, indexPosition + 8 + 4 * hb + 4 * k, definitionStream + df.starts[k]);
  }
  std::memcpy(out.data() + headwordStream, hw.bytes.data(), hw.bytes.size());
  std::memcpy(out.data() + definitionStream, df.bytes.data(), df.bytes.size());
  return out;
}
