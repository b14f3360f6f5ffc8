/*
 * Checks BlockInflater against a small stream that zlib's own deflate makes in memory.
 * MakeTwoBlocks records where the parts of the stream begin, and the tests use those positions to
 * cut the input or to overwrite one byte. They cover which bytes survive damage, how long damage
 * and stream end last, and what an unprepared inflater returns.
 */
#include "app/engine/block_inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// A stream of two blocks as the encoder writes them: block 0 holds "ab" and
// "cd" (with a sync flush between them, so that damage can fall inside the
// block after its first entry), block 1 holds "ef". Positions are those the
// block table would hold.
struct TwoBlocks {
  std::vector<uint8_t> bytes;
  size_t insideBlock0 = 0;  // the deflate block holding "cd"
  size_t block1 = 0;        // element 1: just after block 0's marker
};

TwoBlocks MakeTwoBlocks() {
  TwoBlocks s;
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
  // Compresses one piece of text with the given flush and appends what came out, so that
  // s.bytes.size() after a flush is the position where the next deflate block begins.
  auto put = [&](const std::string& text, int flush) {
    uint8_t out[256];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = out;
    z.avail_out = sizeof out;
    EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
    s.bytes.insert(s.bytes.end(), out, out + (sizeof out - z.avail_out));
  };
  // The explicit length 3 keeps the NUL that ends the entry; without it the string would stop at
  // "ab".
  put(std::string("ab\0", 3), Z_SYNC_FLUSH);
  s.insideBlock0 = s.bytes.size();
  // A full flush also makes deflate forget its history, so block 1 can be inflated without block
  // 0.
  put(std::string("cd\0", 3), Z_FULL_FLUSH);
  s.block1 = s.bytes.size();
  put(std::string("ef\0", 3), Z_FULL_FLUSH);
  put("", Z_FINISH);
  deflateEnd(&z);
  return s;
}

// An invalid deflate block type (11): zlib reports damage at this byte.
constexpr uint8_t kInvalidBlock = 0x06;

TEST(BlockInflater, ADamagedBlockReadsAsEmpty) {
  const TwoBlocks good = MakeTwoBlocks();
  // Five bytes back takes in the whole four-byte marker and one byte before it, which inflateSync
  // skips.
  const size_t block1Start = good.block1 - 5;
  struct Case {
    const char* what;
    size_t damageAt;  // 0: none
    int32_t block;
    size_t from, to;  // input span
    int entries;
    std::string expected;
  };
  // The case without a marker starts just behind block 0's marker and drops the last eight bytes:
  // six that Z_FINISH wrote (an empty final block of two, a checksum of four) and two of block 1's
  // own marker, so no complete marker is left to find.
  const std::vector<Case> cases = {
      {"block 0 whole", 0, 0, 0, good.block1 - 1, 2, std::string("ab\0cd\0", 6)},
      {"block 1 whole", 0, 1, block1Start, good.bytes.size(), 1, std::string("ef\0", 3)},
      {"damage inside block 0 after its first entry", good.insideBlock0, 0, 0, good.block1, 2, ""},
      {"damage at the start of block 1", good.block1, 1, block1Start, good.bytes.size(), 1, ""},
      {"damage after block 0 leaves it whole", good.block1, 0, 0, good.bytes.size(), 2,
       std::string("ab\0cd\0", 6)},
      {"damage before a block's last entry ended", good.block1, 0, 0, good.bytes.size(), 3, ""},
      {"no marker before block 1", 0, 1, good.block1, good.bytes.size() - 8, 1, ""},
      {"no input", 0, 1, block1Start, block1Start, 1, ""},
  };
  // One inflater serves all the cases, so a case after a damaged one also shows that a start
  // clears the damage.
  BlockInflater inflater;
  ASSERT_TRUE(inflater.Init());
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good.bytes;
    // The positions used follow a flush marker, where the data is byte-aligned, so this byte holds
    // the next deflate block's header bits.
    if (c.damageAt != 0) bytes[c.damageAt] = kInvalidBlock;
    char out[64] = {};
    const size_t n = inflater.InflateBlock(c.block, bytes.data() + c.from, c.to - c.from, out,
                                           sizeof out, c.entries);
    EXPECT_EQ(std::string(out, n), c.expected) << c.what;
  }
}

TEST(BlockInflater, DamageIsFinalUntilTheNextStart) {
  TwoBlocks s = MakeTwoBlocks();
  s.bytes[s.block1] = kInvalidBlock;
  BlockInflater inflater;
  ASSERT_TRUE(inflater.Init());
  // The start succeeds although the block is damaged: inflateSync looks only for the marker, and
  // the bad header is met by the first Inflate.
  ASSERT_TRUE(inflater.StartBlock(1, s.bytes.data() + s.block1 - 5, s.bytes.size() - s.block1 + 5));
  char out[64];
  size_t produced = 1;
  EXPECT_EQ(inflater.Inflate(out, sizeof out, &produced), BlockInflater::Result::kDamaged);
  EXPECT_TRUE(inflater.damaged());
  EXPECT_STRNE(inflater.message(), "");
  EXPECT_EQ(inflater.Inflate(out, sizeof out, &produced), BlockInflater::Result::kDamaged);
  EXPECT_EQ(produced, 0u);
  // A new start forgets the damage.
  ASSERT_TRUE(inflater.StartBlock(0, s.bytes.data(), s.block1));
  EXPECT_EQ(inflater.Inflate(out, sizeof out, &produced), BlockInflater::Result::kProgress);
  EXPECT_EQ(std::string(out, produced), std::string("ab\0cd\0", 6));
}

TEST(BlockInflater, PassesEndAtTheStreamEnd) {
  const TwoBlocks s = MakeTwoBlocks();
  BlockInflater inflater;
  ASSERT_TRUE(inflater.Init());
  ASSERT_TRUE(inflater.StartBlock(0, s.bytes.data(), s.bytes.size()));
  std::string all;
  // Four bytes of room force several calls: the nine bytes come out as 4, 4 and 1, and the last
  // call gives both its byte and kEnd, which is why the loop appends before it tests r.
  char out[4];
  size_t produced = 0;
  BlockInflater::Result r;
  do {
    r = inflater.Inflate(out, sizeof out, &produced);
    all.append(out, produced);
  } while (r == BlockInflater::Result::kProgress);
  EXPECT_EQ(r, BlockInflater::Result::kEnd);
  EXPECT_EQ(all, std::string("ab\0cd\0ef\0", 9));
  // This answer comes from ended_, without another call to zlib.
  EXPECT_EQ(inflater.Inflate(out, sizeof out, &produced), BlockInflater::Result::kEnd);
}

TEST(BlockInflater, AnUnpreparedInflaterReadsNothing) {
  const TwoBlocks s = MakeTwoBlocks();
  BlockInflater inflater;
  char out[16];
  EXPECT_FALSE(inflater.StartBlock(0, s.bytes.data(), s.bytes.size()));
  EXPECT_EQ(inflater.InflateBlock(0, s.bytes.data(), s.bytes.size(), out, sizeof out, 2), 0u);
  ASSERT_TRUE(inflater.Init());
  // End puts the inflater back in the state before Init, so the same call has to give 0 again.
  inflater.End();
  EXPECT_FALSE(inflater.ready());
  EXPECT_EQ(inflater.InflateBlock(0, s.bytes.data(), s.bytes.size(), out, sizeof out, 2), 0u);
}

}  // namespace
