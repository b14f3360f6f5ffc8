#include "tools/qvx/check.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "app/engine/block_inflater.h"
#include "app/engine/dictionary_format.h"
#include "app/engine/dictionary_validator.h"

namespace qvx {
namespace {

// The empty stored block that ends a separate block: a header byte, then
// the flush marker.
constexpr uint8_t kSeparateEnd[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

std::string Str(int64_t n) { return std::to_string(n); }
std::string Bytes(int64_t n) { return Str(n) + (n == 1 ? " byte" : " bytes"); }

// The blocks of one stream and what they must hold.
struct StreamShape {
  const char* name;             // "headword" or "definition"
  std::vector<int64_t> starts;  // table elements
  int64_t end;                  // where the stream must end
  int64_t count;                // entries
  int64_t per;                  // entries per block
  bool mayShare;                // a later element may repeat an earlier block's
};

// The positions of the blocks written in the stream, in stream order: each
// element that is larger than every one before it. The definition table may
// point a later element back at an earlier block holding the same texts.
std::vector<int64_t> WrittenBlocks(const StreamShape& s) {
  std::vector<int64_t> written;
  for (int64_t at : s.starts) {
    if (written.empty() || at > written.back()) written.push_back(at);
  }
  return written;
}

// Inflates input as raw deflate data into *out. Sets *ended when the final
// block was reached and *used to the input bytes taken. False on damage.
bool InflateRaw(BlockInflater& z, const uint8_t* input, int64_t length, std::vector<uint8_t>* out,
                bool* ended, int64_t* used) {
  out->clear();
  *ended = false;
  if (!z.StartRaw(input, static_cast<size_t>(length))) return false;
  uint8_t chunk[1 << 15];
  BlockInflater::Result r;
  size_t produced = 0;
  do {
    r = z.Inflate(chunk, sizeof chunk, &produced);
    if (r == BlockInflater::Result::kDamaged) return false;
    out->insert(out->end(), chunk, chunk + produced);
  } while (r == BlockInflater::Result::kProgress &&
           (z.inputLeft() > 0 || produced == sizeof chunk));
  *ended = r == BlockInflater::Result::kEnd;
  *used = length - static_cast<int64_t>(z.inputLeft());
  return true;
}

// Checks every block of one stream. "" when sound.
std::string CheckStream(const std::vector<uint8_t>& file, const StreamShape& s, BlockInflater& z) {
  const std::string stream = std::string(s.name) + " stream";
  const uint8_t* b = file.data();
  // The zlib header: deflate, a 32 KiB window at most, no preset dictionary.
  const int64_t first = s.starts[0];
  if (s.end - first < 2 || (b[first] & 0x0F) != Z_DEFLATED || (b[first] >> 4) > 7 ||
      (b[first + 1] & 0x20) != 0 || (b[first] * 256 + b[first + 1]) % 31 != 0) {
    return stream + ": no zlib header at " + Str(first);
  }
  uLong adler = adler32(0, nullptr, 0);
  std::vector<uint8_t> text;
  const std::vector<int64_t> written = WrittenBlocks(s);
  const int64_t blocks = static_cast<int64_t>(written.size());
  bool separate = false;  // each block a finished stream of its own
  std::vector<int64_t> entriesOf(written.size());  // entries each written block holds
  int64_t k = -1;  // the table element that first names written block u
  for (int64_t u = 0; u < blocks; ++u) {
    while (s.starts[++k] != written[u]) {
    }
    const std::string block = std::string(s.name) + " block " + Str(k);
    const bool last = u + 1 == blocks;
    const int64_t start = written[u] + (u == 0 ? 2 : 0);
    const int64_t next = last ? s.end : written[u + 1];
    if (std::strcmp(s.name, "headword") == 0 &&
        (next - 1) - written[u] + (u > 0 ? kMarkerLead : 0) > kHeadwordSpanBytes) {
      return block + ": " + Str(next - written[u]) + " compressed bytes; the reader reads at most " +
             Str(kHeadwordSpanBytes);
    }
    if (!last && std::memcmp(b + next - 4, kFlushMarker, 4) != 0) {
      return block + ": does not end with a full flush (00 00 FF FF before " + Str(next) + ")";
    }
    bool ended = false;
    int64_t used = 0;
    if (!InflateRaw(z, b + start, next - start, &text, &ended, &used)) {
      return block + ": does not inflate (" + z.message() + ")";
    }
    // Definition blocks may each be a finished stream of their own: then
    // block 0 ends with its checksum, and every block but the last with an
    // empty stored block that holds the flush marker.
    if (u == 0 && !last && ended && s.mayShare) separate = true;
    const int64_t checksumBytes = separate && u == 0 ? 4 : 0;
    const int64_t ending = separate && !last ? 5 : 0;
    if (!last && (ended != separate || used + checksumBytes + ending != next - start ||
                  (separate && std::memcmp(b + next - 5, kSeparateEnd, 5) != 0))) {
      return block + ": the stream ends inside it, at " + Str(start + used);
    }
    if (last && !ended) return block + ": " + stream + " ends before its final block";
    const int64_t expected = std::min(s.per, s.count - k * s.per);
    const int64_t nuls = std::count(text.begin(), text.end(), 0);
    if (nuls != expected || (!text.empty() && text.back() != 0)) {
      return block + ": holds " + Str(nuls) + " entries" +
             (text.empty() || text.back() == 0 ? "" : " and a cut one") + "; " + Str(expected) +
             " expected";
    }
    if (std::strcmp(s.name, "headword") == 0 && text.size() > static_cast<size_t>(kHeadwordBlockBytes)) {
      return block + ": inflates to " + Str(static_cast<int64_t>(text.size())) +
             " bytes; the reader takes at most " + Str(kHeadwordBlockBytes);
    }
    if (std::strcmp(s.name, "definition") == 0) {
      int64_t entryStart = 0;
      for (int64_t i = 0; i < expected; ++i) {
        if (entryStart >= kDefinitionOutputBytes) {
          return block + ": entry " + Str(k * s.per + i) + " starts at byte " + Str(entryStart) +
                 ", past the " + Str(kDefinitionOutputBytes) + " the reader sees";
        }
        entryStart = std::find(text.begin() + entryStart, text.end(), 0) - text.begin() + 1;
      }
    }
    entriesOf[u] = expected;
    adler = adler32(adler, text.data(), static_cast<uInt>(text.size()));
    if (separate && u == 0 && !last) {
      const uint8_t* t = b + start + used;
      const uint32_t stored = static_cast<uint32_t>(t[0]) << 24 | static_cast<uint32_t>(t[1]) << 16 |
                              static_cast<uint32_t>(t[2]) << 8 | t[3];
      if (stored != adler) return block + ": checksum does not match its text";
    }
    if (separate && last && u > 0) {
      if (start + used != s.end) return stream + ": " + Bytes(s.end - start - used) + " after its end";
    } else if (last) {
      const int64_t trailer = start + used;
      if (s.end - trailer < 4) return stream + ": its checksum is cut off";
      const uint32_t stored = static_cast<uint32_t>(b[trailer]) << 24 |
                              static_cast<uint32_t>(b[trailer + 1]) << 16 |
                              static_cast<uint32_t>(b[trailer + 2]) << 8 | b[trailer + 3];
      if (stored != adler) return stream + ": checksum does not match its text";
      if (s.end - trailer > 4) {
        return stream + ": " + Bytes(s.end - trailer - 4) + " after its end";
      }
    }
  }
  // An element that repeats an earlier block's position names the same
  // texts, so it must stand for as many entries.
  for (size_t e = 0; e < s.starts.size(); ++e) {
    const auto u = std::lower_bound(written.begin(), written.end(), s.starts[e]) - written.begin();
    const int64_t expected = std::min(s.per, s.count - static_cast<int64_t>(e) * s.per);
    if (entriesOf[u] != expected) {
      return std::string(s.name) + " block " + Str(static_cast<int64_t>(e)) + ": shares the " +
             "block at " + Str(s.starts[e]) + ", which holds " + Str(entriesOf[u]) + " entries; " +
             Str(expected) + " expected";
    }
  }
  return "";
}

}  // namespace

std::string CheckDictionary(const std::vector<uint8_t>& file, CheckSummary* summary) {
  const int64_t length = static_cast<int64_t>(file.size());
  const uint8_t* b = file.data();
  if (length < kSupplementOffset) return "shorter than the " + Str(kSupplementOffset) + "-byte header";
  if (length > kMaxFileBytes) return "longer than 2 GiB";
  if (std::memchr(b + kNameOffset, 0, kNameBytes) == nullptr) return "the name holds no NUL";
  // What the reader refuses, in the reader's own words and with the numbers.
  HeaderLayout header;
  switch (ValidateFixedHeader(b, length, &header)) {
    case DictionaryFault::kNone:
      break;
    case DictionaryFault::kNegativeSupplement:
      return "negative supplement length " + Str(GetInt32(b + kSupplementLengthOffset));
    default: {
      const int64_t stringsAt =
          kSupplementOffset + int64_t{GetInt32(b + kSupplementLengthOffset)} + kStringOffsetsBytes;
      return "index position " + Str(GetInt32(b + kIndexPositionOffset)) + " is outside " +
             Str(stringsAt + 1) + ".." + Str(length - kIndexHeaderBytes);
    }
  }
  const int64_t p = header.indexPosition;
  const int64_t n = header.supplementLength;
  if (b[p - 1] != 0) return "the string block does not end with a NUL";
  for (int k = 0; k < kHeaderStringCount; ++k) {
    const int64_t offset = GetInt32(b + kSupplementOffset + n + 4 * k);
    if (offset < 0 || offset >= header.stringBlockLength) {
      return "header string " + Str(k + 1) + " at offset " + Str(offset) +
             " lies outside the string block";
    }
  }

  IndexLayout index;
  switch (ValidateIndexHeader(b + p, header, length, &index)) {
    case DictionaryFault::kNone:
      break;
    case DictionaryFault::kNoEntries:
      return "count " + Str(GetInt32(b + p + kCountOffset)) + " is not positive";
    case DictionaryFault::kBlockSizes: {
      const int32_t sizes = GetInt32(b + p + kBlockSizesOffset);
      return "block sizes H " + Str(HeadwordsPerBlockOf(sizes)) + " and D " +
             Str(DefinitionsPerBlockOf(sizes)) + " must be positive";
    }
    default:
      return "the block tables run past the end of the file";
  }
  const int64_t count = index.count;
  const int64_t h = index.headwordsPerBlock;
  const int64_t d = index.definitionsPerBlock;
  const int64_t hb = index.headwordBlocks;
  const int64_t db = index.definitionBlocks;
  const int64_t tablesEnd = index.streamsPosition;
  StreamShape headwords{"headword", {}, 0, count, h, false};
  StreamShape definitions{"definition", {}, length, count, d, true};
  for (int64_t k = 0; k < hb; ++k) headwords.starts.push_back(GetInt32(b + p + 8 + 4 * k));
  for (int64_t k = 0; k < db; ++k) definitions.starts.push_back(GetInt32(b + p + 8 + 4 * (hb + k)));
  headwords.end = definitions.starts[0];
  if (headwords.starts[0] != tablesEnd) {
    return "the headword stream starts at " + Str(headwords.starts[0]) + ", not right after the " +
           "tables at " + Str(tablesEnd);
  }
  for (const StreamShape* s : {&headwords, &definitions}) {
    const std::vector<int64_t> written = WrittenBlocks(*s);
    for (size_t u = 0; u < written.size(); ++u) {
      const int64_t next = u + 1 < written.size() ? written[u + 1] : s->end;
      // Block k >= 1 follows a 4-byte marker; every block holds at least one.
      if (next - written[u] < (u == 0 ? 2 : 0) + kMinBlockBytes || next > length) {
        const auto k = std::find(s->starts.begin(), s->starts.end(), written[u]) - s->starts.begin();
        return std::string(s->name) + " block " + Str(k) + ": table element " + Str(written[u]) +
               " is not before the next at " + Str(next);
      }
    }
    for (size_t k = 1; k < s->starts.size(); ++k) {
      const int64_t at = s->starts[k];
      if (at <= written.front() || !std::binary_search(written.begin(), written.end(), at) ||
          (at < s->starts[k - 1] && !s->mayShare)) {
        return std::string(s->name) + " block " + Str(static_cast<int64_t>(k)) + ": table " +
               "element " + Str(at) + " is neither after the previous one nor an earlier block's";
      }
    }
  }

  BlockInflater z;
  if (!z.Init()) return DictionaryFaultText(DictionaryFault::kNoDecompressor);
  std::string problem = CheckStream(file, headwords, z);
  if (problem.empty()) problem = CheckStream(file, definitions, z);
  if (!problem.empty()) return problem;
  // Sound streams leave the reader room for every block; this keeps the
  // check from ever calling sound a file the reader refuses.
  if (DictionaryFault f = ValidateBlockRoom(index, length); f != DictionaryFault::kNone) {
    return DictionaryFaultText(f);
  }
  summary->count = static_cast<int32_t>(count);
  summary->headwordsPerBlock = static_cast<int32_t>(h);
  summary->definitionsPerBlock = static_cast<int32_t>(d);
  summary->headwordBlocks = hb;
  summary->definitionBlocks = db;
  return "";
}

}  // namespace qvx
