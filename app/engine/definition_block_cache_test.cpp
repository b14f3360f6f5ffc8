#include "app/engine/definition_block_cache.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/engine/dictionary_format.h"

namespace {

// A file over bytes that counts what is read from it, and can fail reads
// from a position on.
class CountingFile : public ReadFile {
 public:
  explicit CountingFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Length() override { return static_cast<int64_t>(bytes_.size()); }
  bool Seek(int64_t position) override {
    if (position < 0) return false;
    position_ = position;
    return true;
  }
  int64_t Read(void* buffer, int64_t n) override {
    if (failFrom_ >= 0 && position_ + n > failFrom_) return -1;
    const int64_t size = static_cast<int64_t>(bytes_.size());
    const int64_t got = std::max<int64_t>(0, std::min(n, size - position_));
    if (got > 0) std::memcpy(buffer, bytes_.data() + position_, static_cast<size_t>(got));
    position_ += got;
    read_ += got;
    return got;
  }
  int64_t read() const { return read_; }
  void FailFrom(int64_t position) { failFrom_ = position; }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
  int64_t read_ = 0;
  int64_t failFrom_ = -1;
};

// One zlib stream of blocks of NUL-terminated entries, a full flush after
// each block, as the dictionary file's definition stream is laid out; and
// where each block is read from (its start less the marker's lead).
struct Stream {
  std::vector<uint8_t> bytes;
  std::vector<int64_t> starts;
};

// Pieces of bytes as one zlib stream, a full flush after each piece; the
// stream is finished after the last unless open is set.
Stream MakeRaw(const std::vector<std::string>& pieces, bool open = false) {
  Stream s;
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::vector<uint8_t> out(1 << 22);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  for (size_t b = 0; b < pieces.size(); ++b) {
    const int64_t at = static_cast<int64_t>(out.size() - z.avail_out);
    s.starts.push_back(b == 0 ? 0 : at - kMarkerLead);
    std::string text = pieces[b];
    z.next_in = reinterpret_cast<Bytef*>(text.data());
    z.avail_in = static_cast<uInt>(text.size());
    const bool last = b + 1 == pieces.size() && !open;
    EXPECT_EQ(deflate(&z, last ? Z_FINISH : Z_FULL_FLUSH), last ? Z_STREAM_END : Z_OK);
  }
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  s.bytes = out;
  return s;
}

Stream MakeStream(const std::vector<std::vector<std::string>>& blocks) {
  std::vector<std::string> pieces;
  for (const auto& entries : blocks) {
    std::string text;
    for (const std::string& e : entries) text += e + '\0';
    pieces.push_back(text);
  }
  return MakeRaw(pieces);
}

// The first pass of a block made the plain way: one read, one inflate;
// *damaged says whether zlib reported damage.
std::string OnePass(const std::vector<uint8_t>& file, int64_t start, bool first,
                    bool* damaged = nullptr) {
  bool ignored = false;
  if (damaged == nullptr) damaged = &ignored;
  *damaged = false;
  std::vector<uint8_t> input(kDefinitionInputBytes);
  const int64_t got =
      std::min<int64_t>(kDefinitionInputBytes, static_cast<int64_t>(file.size()) - start);
  if (got <= 0) return "";
  std::memcpy(input.data(), file.data() + start, static_cast<size_t>(got));
  std::string output(kDefinitionOutputBytes, '\0');
  z_stream z{};
  inflateInit(&z);
  z.next_in = input.data();
  z.avail_in = static_cast<uInt>(got);
  z.next_out = reinterpret_cast<Bytef*>(output.data());
  z.avail_out = kDefinitionOutputBytes;
  if (first) {
    inflateReset2(&z, MAX_WBITS);
  } else {
    inflateReset2(&z, -MAX_WBITS);
    *damaged = inflateSync(&z) != Z_OK;
  }
  const int rc = inflate(&z, Z_SYNC_FLUSH);
  *damaged = *damaged || (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END);
  output.resize(kDefinitionOutputBytes - z.avail_out);
  inflateEnd(&z);
  return output;
}

// Entry r of a pass the plain way: after the r-th NUL, up to the next.
std::string EntryOf(const std::string& pass, int r, bool* ended) {
  size_t at = 0;
  for (int k = 0; k < r && at < pass.size(); ++k) {
    const size_t nul = pass.find('\0', at);
    at = nul == std::string::npos ? pass.size() : nul + 1;
  }
  const size_t nul = pass.find('\0', at);
  *ended = nul != std::string::npos;
  return pass.substr(at, (*ended ? nul : pass.size()) - at);
}

// Text that compresses poorly, so that a block's input spans several reads.
std::string Noise(int seed, size_t n) {
  std::string s;
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  while (s.size() < n) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s += static_cast<char>('a' + x % 26);
    if (x % 7 == 0) s += ' ';
  }
  return s;
}

std::string Text(const DefinitionBlockCache::Entry& e) { return std::string(e.text, e.length); }

TEST(DefinitionBlockCacheTest, GivesEachEntryAsOneInflateWould) {
  // Short entries, entries that span several reads and inflate steps, and a
  // last entry that runs past what the first pass holds.
  std::vector<std::vector<std::string>> blocks = {
      {"apple", "", "banana"},
      {Noise(1, 3000), Noise(2, 9000), "x", Noise(3, 6000)},
      {"one", Noise(4, 25000)},
      {"last", "block"}};
  const Stream s = MakeStream(blocks);
  CountingFile file(s.bytes);
  DefinitionBlockCache cache;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const std::string pass = OnePass(s.bytes, s.starts[b], b == 0);
    // Backwards, so that later entries come first and earlier ones are hits.
    for (int r = static_cast<int>(blocks[b].size()) + 1; r >= 0; --r) {
      SCOPED_TRACE("block " + std::to_string(b) + " entry " + std::to_string(r));
      bool ended = false;
      const std::string want = EntryOf(pass, r, &ended);
      const DefinitionBlockCache::Entry got =
          cache.Find(file, static_cast<int32_t>(b), s.starts[b], r);
      EXPECT_EQ(Text(got), want);
      EXPECT_EQ(got.ended, ended);
    }
  }
  // The long entry is cut where the pass ends, and says so.
  const DefinitionBlockCache::Entry cut = cache.Find(file, 2, s.starts[2], 1);
  EXPECT_FALSE(cut.ended);
  EXPECT_EQ(cut.length, kDefinitionOutputBytes - 4);
}

TEST(DefinitionBlockCacheTest, InflatesNoFurtherThanTheEntryAndReusesWhatItHolds) {
  std::vector<std::string> entries;
  for (int k = 0; k < 40; ++k) entries.push_back(Noise(k, 450));
  const Stream s = MakeStream({{"first"}, entries});
  CountingFile file(s.bytes);
  DefinitionBlockCache cache;

  const DefinitionBlockCache::Entry e0 = cache.Find(file, 1, s.starts[1], 0);
  EXPECT_EQ(Text(e0), entries[0]);
  // One read piece and one inflate step: far less than the whole block.
  EXPECT_LE(file.read(), 4096);
  EXPECT_LE(cache.HeldBytes(s.starts[1], 1), 2048);

  const DefinitionBlockCache::Entry e9 = cache.Find(file, 1, s.starts[1], 9);
  EXPECT_EQ(Text(e9), entries[9]);
  const int held = cache.HeldBytes(s.starts[1], 1);
  // Up to the end of entry 9, and at most one inflate step past it.
  EXPECT_GE(held, 10 * 451);
  EXPECT_LE(held, 10 * 451 + 2048);

  // Entries already inflated cost no read and no inflating.
  const int64_t read = file.read();
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 3)), entries[3]);
  EXPECT_EQ(file.read(), read);
  EXPECT_EQ(cache.HeldBytes(s.starts[1], 1), held);
}

TEST(DefinitionBlockCacheTest, BlocksReadInTurnEachGoOnRight) {
  // Two long blocks, their entries asked for in turn and each further on:
  // one decompressor serves both, a block taken up again starts over.
  std::vector<std::string> a, b;
  for (int k = 0; k < 30; ++k) {
    a.push_back(Noise(k, 500));
    b.push_back(Noise(k + 100, 400));
  }
  const Stream s = MakeStream({{"first"}, a, b});
  CountingFile file(s.bytes);
  DefinitionBlockCache cache;
  for (int r = 0; r < 30; r += 7) {
    EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], r)), a[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(Text(cache.Find(file, 2, s.starts[2], r)), b[static_cast<size_t>(r)]) << r;
  }
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 2)), a[2]);
  EXPECT_EQ(Text(cache.Find(file, 2, s.starts[2], 29)), b[29]);
}

TEST(DefinitionBlockCacheTest, TheLeastRecentlyUsedBlockGivesUpItsSlot) {
  const Stream s = MakeStream({{"a0", "a1"}, {"b0", "b1"}, {"c0", "c1"}, {"d0", "d1"}});
  CountingFile file(s.bytes);
  DefinitionBlockCache cache(2);
  EXPECT_EQ(Text(cache.Find(file, 0, s.starts[0], 1)), "a1");
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 0)), "b0");
  EXPECT_EQ(Text(cache.Find(file, 0, s.starts[0], 0)), "a0");  // a is now the newer
  EXPECT_EQ(Text(cache.Find(file, 2, s.starts[2], 1)), "c1");
  EXPECT_GE(cache.HeldBytes(s.starts[0], 0), 0);
  EXPECT_EQ(cache.HeldBytes(s.starts[1], 1), -1);
  EXPECT_GE(cache.HeldBytes(s.starts[2], 2), 0);

  // A block that comes back is inflated afresh, and right.
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 1)), "b1");
  EXPECT_EQ(Text(cache.Find(file, 3, s.starts[3], 0)), "d0");
  EXPECT_EQ(cache.HeldBytes(s.starts[0], 0), -1);

  cache.Clear();
  EXPECT_EQ(cache.HeldBytes(s.starts[1], 1), -1);
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 0)), "b0");
}

TEST(DefinitionBlockCacheTest, DamageNeverCutsAnEntry) {
  // Entries that end before the damage come out whole, as one inflate makes
  // them; the entry the damage cuts, and every later one, is empty. A file
  // that ends early is no damage: its last entry is cut there, and says so.
  std::vector<std::string> entries;
  for (int k = 0; k < 12; ++k) entries.push_back(Noise(k + 50, 1500));
  const Stream clean = MakeStream({{"head"}, entries, {"tail"}});
  struct Case {
    const char* what;
    std::function<void(CountingFile&, int64_t*)> damage;  // may move the start
    bool empty;                                           // every entry reads empty
    bool zlibDamage;                                      // one inflate reports damage
  };
  const std::vector<Case> cases = {
      {"an invalid deflate block in the middle of entry 1",
       [&](CountingFile& f, int64_t* start) {
         // Entry 0 and half of entry 1, a flush, then a block of type 11.
         Stream cut = MakeRaw(
             {std::string("head") + '\0', entries[0] + '\0' + entries[1].substr(0, 700)}, true);
         cut.bytes.insert(cut.bytes.end(), {0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
         f.bytes() = cut.bytes;
         *start = cut.starts[1];
       },
       false, true},
      {"bytes overwritten inside the block",
       [&](CountingFile& f, int64_t* start) {
         for (int k = 0; k < 40; ++k) f.bytes()[static_cast<size_t>(*start + 2500 + k)] = 0xA5;
       },
       false, true},
      {"a start that holds no flush marker",
       [&](CountingFile& f, int64_t* start) {
         for (int64_t k = *start; k < *start + 64; ++k) f.bytes()[static_cast<size_t>(k)] = 0x11;
       },
       true, false},
      {"the file cut inside the block",
       [&](CountingFile& f, int64_t* start) {
         f.bytes().resize(static_cast<size_t>(*start + 3000));
       },
       false, false},
      {"a start at the end of the file",
       [&](CountingFile& f, int64_t* start) { *start = static_cast<int64_t>(f.bytes().size()); },
       true, false},
  };
  // Each also with the sound file's extent for the block: the damage makes
  // the whole-block decoder give way to the plain pass.
  const BlockExtent soundExtent{clean.starts[2] + kMarkerLead, 12};
  for (const Case& c : cases) {
    for (const bool hinted : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (hinted ? ", with the extent" : ""));
      CountingFile file(clean.bytes);
      int64_t start = clean.starts[1];
      c.damage(file, &start);
      bool damaged = false;
      const std::string pass = OnePass(file.bytes(), start, false, &damaged);
      EXPECT_EQ(damaged, c.zlibDamage);
      DefinitionBlockCache cache(DefinitionBlockCache::kDefaultBlocks, 0);
      for (int r = 0; r < 14; ++r) {
        bool ended = false;
        std::string want = EntryOf(pass, r, &ended);
        if (c.empty || (!ended && damaged)) want.clear();
        const DefinitionBlockCache::Entry got =
            cache.Find(file, 1, start, r, hinted ? soundExtent : BlockExtent{});
        EXPECT_EQ(Text(got), want) << "entry " << r;
        EXPECT_EQ(got.ended, ended && !c.empty) << "entry " << r;
      }
    }
  }
}

// The entries of a block of n noisy entries between two short blocks, its
// stream, and its extent.
struct MiddleBlock {
  std::vector<std::string> entries;
  Stream s;
  BlockExtent extent;
  int bytes = 0;  // the block inflated, NULs included
};

MiddleBlock MakeMiddleBlock(int n) {
  MiddleBlock m;
  for (int k = 0; k < n; ++k) m.entries.push_back(Noise(k + 200, 450));
  m.s = MakeStream({{"first"}, m.entries, {"after", "that"}, {"last"}});
  m.extent = {m.s.starts[2] + kMarkerLead, n};
  for (const std::string& e : m.entries) m.bytes += static_cast<int>(e.size()) + 1;
  return m;
}

TEST(DefinitionBlockCacheTest, ASoundBlockWhoseEndIsKnownIsReadAndDecodedWhole) {
  const MiddleBlock m = MakeMiddleBlock(40);
  CountingFile file(m.s.bytes);
  DefinitionBlockCache cache(DefinitionBlockCache::kDefaultBlocks, 0);
  EXPECT_EQ(Text(cache.Find(file, 1, m.s.starts[1], 0, m.extent)), m.entries[0]);
  // One read of the block, all of it inflated at once.
  EXPECT_EQ(file.read(), m.extent.end - m.s.starts[1]);
  EXPECT_EQ(cache.HeldBytes(m.s.starts[1], 1), m.bytes);
  for (int r = 39; r >= 0; --r) {
    const DefinitionBlockCache::Entry e = cache.Find(file, 1, m.s.starts[1], r, m.extent);
    EXPECT_EQ(Text(e), m.entries[static_cast<size_t>(r)]) << r;
    EXPECT_TRUE(e.ended) << r;
  }
  EXPECT_EQ(file.read(), m.extent.end - m.s.starts[1]);
  // A block read the plain way meanwhile goes on right after the other was
  // read over its input.
  EXPECT_EQ(Text(cache.Find(file, 2, m.s.starts[2], 1)), "that");
}

// Blocks read whole one after another (a word's homographs): the second read
// brings the blocks after it too, and they are decoded from what it brought,
// damage and all, as the plain pass reads them.
TEST(DefinitionBlockCacheTest, BlocksInTurnAreDecodedFromOneRead) {
  const Stream sound =
      MakeStream({{"zero"}, {"a1", "b1"}, {"a2", "b2"}, {"a3", "b3"}, {"a4", "b4"}, {"last"}});
  constexpr uint8_t kInvalidDeflateBlock = 0x06;  // block type 11
  struct Case {
    const char* what;
    int64_t damageAt;  // a byte made an invalid deflate block, or -1
  };
  const std::vector<Case> cases = {
      {"sound", -1},
      {"block 3 damaged", sound.starts[3] + kMarkerLead},
      {"block 3's closing marker damaged", sound.starts[4] + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingFile file(sound.bytes);
    if (c.damageAt >= 0) file.bytes()[static_cast<size_t>(c.damageAt)] = kInvalidDeflateBlock;
    DefinitionBlockCache cache(DefinitionBlockCache::kDefaultBlocks, 0);
    for (int32_t b = 1; b <= 4; ++b) {
      SCOPED_TRACE(b);
      const int64_t start = sound.starts[static_cast<size_t>(b)];
      const BlockExtent extent{sound.starts[static_cast<size_t>(b) + 1] + kMarkerLead, 2};
      bool damaged = false;
      const std::string pass = OnePass(file.bytes(), start, false, &damaged);
      for (int r : {1, 0}) {
        bool ended = false;
        std::string want = EntryOf(pass, r, &ended);
        if (!ended && damaged) want.clear();
        const DefinitionBlockCache::Entry got = cache.Find(file, b, start, r, extent);
        EXPECT_EQ(Text(got), want) << r;
        EXPECT_EQ(got.ended, ended) << r;
      }
      if (c.damageAt < 0) {
        EXPECT_EQ(Text(cache.Find(file, b, start, 1, extent)), "b" + std::to_string(b));
        // Block 1 is read alone, block 2 with everything after it.
        const int64_t span1 = sound.starts[2] + kMarkerLead - sound.starts[1];
        const int64_t rest = static_cast<int64_t>(sound.bytes.size()) - sound.starts[2];
        EXPECT_EQ(file.read(), b == 1 ? span1 : span1 + rest);
      }
    }
  }
}

TEST(DefinitionBlockCacheTest, TheFirstBlocksAreReadThePlainWay) {
  // Three plain blocks first: block 1, the last block, block 1 again go
  // only as far as their entry; block 1 the third time is decoded whole.
  const MiddleBlock m = MakeMiddleBlock(40);
  CountingFile file(m.s.bytes);
  DefinitionBlockCache cache(1, 3);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Text(cache.Find(file, 1, m.s.starts[1], 0, m.extent)), m.entries[0]);
    if (k < 2) {
      EXPECT_LE(cache.HeldBytes(m.s.starts[1], 1), 2048);
    } else {
      EXPECT_EQ(cache.HeldBytes(m.s.starts[1], 1), m.bytes);
    }
    // Another block takes the one slot, so that block 1 is read afresh.
    EXPECT_EQ(Text(cache.Find(file, 3, m.s.starts[3], 0)), "last");
  }
}

TEST(DefinitionBlockCacheTest, AnExtentThatDoesNotFitTheBlockLeavesItToThePlainPass) {
  const MiddleBlock m = MakeMiddleBlock(40);
  const int64_t end = m.extent.end;
  const int64_t fileEnd = static_cast<int64_t>(m.s.bytes.size());
  struct Case {
    const char* what;
    int32_t block;
    BlockExtent extent;
  };
  const std::vector<Case> cases = {
      {"an end a byte short", 1, {end - 1, 40}},
      {"an end a byte long", 1, {end + 1, 40}},
      {"an end after the next block too", 1, {m.s.starts[3] + kMarkerLead, 40}},
      {"an end at the start", 1, {m.s.starts[1], 40}},
      {"an end before the start", 1, {m.s.starts[1] - 100, 40}},
      {"an end past the file", 1, {fileEnd + 100, 40}},
      {"an entry more than the block holds", 1, {end, 41}},
      {"an entry fewer", 1, {end, 39}},
      {"no entries", 1, {end, 0}},
      {"block 0, which begins with the stream's header", 0, {m.s.starts[1] + kMarkerLead, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CountingFile file(m.s.bytes);
    DefinitionBlockCache cache(DefinitionBlockCache::kDefaultBlocks, 0);
    const int64_t start = m.s.starts[static_cast<size_t>(c.block)];
    const std::string pass = OnePass(m.s.bytes, start, c.block == 0);
    bool ended = false;
    EXPECT_EQ(Text(cache.Find(file, c.block, start, 0, c.extent)), EntryOf(pass, 0, &ended));
    if (c.block == 1) {
      EXPECT_LE(cache.HeldBytes(start, c.block), 2048);
    }
    const int last = c.block == 0 ? 0 : 39;
    const DefinitionBlockCache::Entry e = cache.Find(file, c.block, start, last, c.extent);
    EXPECT_EQ(Text(e), EntryOf(pass, last, &ended));
    EXPECT_EQ(e.ended, ended);
  }
}

TEST(DefinitionBlockCacheTest, AReadErrorEndsTheInput) {
  std::vector<std::string> entries;
  for (int k = 0; k < 12; ++k) entries.push_back(Noise(k + 80, 1500));
  const Stream s = MakeStream({{"head"}, entries});
  {
    CountingFile file(s.bytes);
    file.FailFrom(0);
    DefinitionBlockCache cache;
    const DefinitionBlockCache::Entry e = cache.Find(file, 1, s.starts[1], 0);
    EXPECT_EQ(e.length, 0);
    EXPECT_FALSE(e.ended);
  }
  // A failure after the first piece leaves the entries inflated before it.
  CountingFile file(s.bytes);
  file.FailFrom(s.starts[1] + 4096 + 1);
  DefinitionBlockCache cache;
  EXPECT_EQ(Text(cache.Find(file, 1, s.starts[1], 0)), entries[0]);
  const DefinitionBlockCache::Entry late = cache.Find(file, 1, s.starts[1], 11);
  EXPECT_FALSE(late.ended);
  EXPECT_EQ(late.length, 0);
}

}  // namespace
