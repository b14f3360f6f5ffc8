/*
 * Builds dictionaries from generated entries and checks the result two ways: by opening the bytes
 * from memory with FileDictionary and comparing what it reads, and by looking straight at the
 * block tables and compressed streams. The generators use fixed seeds or plain counters, so a
 * build can be repeated and compared byte for byte. Failures are provoked through
 * BuildOptions::deflate: one replacement keeps its count in globals, which must be reset before a
 * build and allow a single thread, while another looks only at its input and works on several.
 */
#include "app/engine/dictionary_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/dictionary_format.h"
#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "app/engine/testing/reader_test_support.h"

namespace {

using reader_test::Int32At;
using reader_test::ScopedMemoryFiles;

// Words of random letters and definitions of random lengths, some long.
std::vector<DictionaryEntry> MakeEntries(int count, unsigned seed) {
  // The standard fixes this engine's output for a seed, and % reduces it the same way with any
  // library; uniform_int_distribution gives no such promise.
  std::mt19937 random(seed);
  std::vector<DictionaryEntry> entries;
  for (int i = 0; i < count; ++i) {
    std::string word;
    int letters = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < letters; ++k) word += static_cast<char>('a' + random() % 26);
    word += std::to_string(i);  // no two alike, so the order does not depend on the input's
    std::string definition;
    // Entries 0, 97, 194 and so on get 15,000 bytes: one fits the reader's 19,999-byte window, two
    // in one block do not. The others get 0 to 2,999, so an empty definition can occur.
    int length = i % 97 == 0 ? 15000 : static_cast<int>(random() % 3000);
    while (static_cast<int>(definition.size()) < length) {
      definition += static_cast<char>('a' + random() % 26);
      if (random() % 7 == 0) definition += ' ';
    }
    entries.push_back({word, definition, "line " + std::to_string(i + 1)});
  }
  return entries;
}

TEST(BuildDictionary, ChosenBlocksKeepEveryBoundAndEveryEntryReads) {
  const std::vector<DictionaryEntry> entries = MakeEntries(3000, 1);
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, {}, &report);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(report.warnings.empty());
  const int h = report.headwordsPerBlock;
  const int d = report.definitionsPerBlock;
  EXPECT_GT(h, 1);
  EXPECT_GT(d, 1);

  // Every headword block's span as the reader computes it.
  const int32_t p = Int32At(bytes, 64);
  const int32_t count = Int32At(bytes, p);
  // Rounds up so that a part-filled last block counts: 3,000 entries at h = 16 give 3,015 / 16 =
  // 188 blocks, the last holding 8.
  const int hb = (count + h - 1) / h;
  for (int k = 0; k < hb; ++k) {
    int64_t start = Int32At(bytes, p + 8 + 4 * k);
    // For the last block, element k + 1 is the first of the definition table, which follows
    // directly. It holds the start of the definition stream and so the end of the headword stream.
    int64_t next = Int32At(bytes, p + 8 + 4 * (k + 1));
    // With start 1,000 and next 2,900 this gives 1,899 for block 0 and 1,904 for a later block.
    int64_t length = next - 1 - start + (k > 0 ? 5 : 0);
    EXPECT_LE(length, 2000) << k;
    // Block 0 starts at the zlib header, with no flush marker before it. Elsewhere the marker's
    // four bytes, read as a little-endian signed number, are 0xFFFF0000, which is -65536.
    if (k > 0) {
      EXPECT_EQ(Int32At(bytes, static_cast<size_t>(start) - 4), -65536) << k;  // 00 00 FF FF
    }
  }

  // Declared before dict and so destroyed after it: the file stays in place as long as the reader
  // exists.
  ScopedMemoryFiles files;
  files.fs.files[u"t.qvx"] = bytes;
  FileDictionary dict(u"t.qvx");
  ASSERT_EQ(dict.Open(), 0);
  ASSERT_EQ(dict.GetCount(), 3000);
  std::vector<std::string> seen;
  for (int i = 0; i < 3000; ++i) seen.push_back(dict.GetHeadword(i));
  for (int i = 1; i < 3000; ++i) {
    std::u16string a = PlainHeadword(seen[i - 1]);
    std::u16string b = PlainHeadword(seen[i]);
    // Compares plain texts because the sort used them; the raw headwords may order differently.
    // Neighbours that compare equal are allowed.
    EXPECT_LE(HeadwordSearch::CompareHeadwords(a.c_str(), b.c_str()), 0) << i;
  }
  for (const DictionaryEntry& e : entries) {
    // entries still has its generated order, since BuildDictionary took a copy, so the position in
    // seen supplies the reader's index. The number ending each word makes the match unique.
    auto at = std::find(seen.begin(), seen.end(), e.headword);
    ASSERT_NE(at, seen.end()) << e.headword;
    EXPECT_EQ(dict.GetDefinitionText(static_cast<int32_t>(at - seen.begin())), e.definition)
        << e.headword;
  }
}

TEST(BuildDictionary, SharedAndSeparateBlocksReadAsTheirOwn) {
  // Definitions repeat, so with one a block most blocks equal an earlier one.
  std::vector<DictionaryEntry> entries = MakeEntries(400, 4);
  // Starts at 7 so that the seven source texts stay as generated. The 400 one-entry blocks then
  // hold seven texts; with block 0 kept apart at most 8 need storing, and at least 392 can point
  // at an earlier block.
  for (size_t i = 7; i < entries.size(); ++i) entries[i].definition = entries[i % 7].definition;
  BuildOptions plain;
  plain.definitionsPerBlock = 1;
  BuildOptions packed = plain;
  packed.shareIdenticalBlocks = true;
  packed.separateDefinitionBlocks = true;
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, packed, &report);
  ASSERT_FALSE(bytes.empty());
  EXPECT_GT(report.sharedDefinitionBlocks, 300);
  EXPECT_LT(bytes.size(), BuildDictionary(entries, plain).size() / 2);

  ScopedMemoryFiles files;
  files.fs.files[u"t.qvx"] = bytes;
  FileDictionary dict(u"t.qvx");
  ASSERT_EQ(dict.Open(), 0);
  for (int32_t i = 0; i < dict.GetCount(); ++i) {
    const std::string headword = dict.GetHeadword(i);
    auto e = std::find_if(entries.begin(), entries.end(),
                          [&](const DictionaryEntry& x) { return x.headword == headword; });
    ASSERT_NE(e, entries.end());
    EXPECT_EQ(dict.GetDefinitionText(i), e->definition) << i;
  }
}

// Entries given by reference, sharing seven definitions among them, make the
// bytes their copies make, handed over in order; where they came from names
// them in messages; a sink that fails ends the encoding.
TEST(WriteDictionary, SharedTextsMakeTheBytesOfTheirCopies) {
  std::vector<DictionaryEntry> entries = MakeEntries(301, 5);
  std::vector<std::string> shared;
  for (int k = 0; k < 7; ++k) shared.push_back(entries[k].definition);
  std::vector<EntryRef> refs;
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].definition = shared[i % 7];
    // The pointers lead into entries and shared, which both have their final size by now; growing
    // either could move its strings and leave the pointers dangling.
    refs.push_back({&entries[i].headword, &shared[i % 7]});
  }
  for (int d : {1, 2, 0}) {
    SCOPED_TRACE(d);
    BuildOptions options;
    options.definitionsPerBlock = d;
    options.shareIdenticalBlocks = true;
    // D = 2 goes through the single zlib stream, 1 and the chosen D through separate blocks, so
    // both layouts are compared.
    options.separateDefinitionBlocks = d != 2;
    std::vector<uint8_t> streamed;
    int pieces = 0;
    const int64_t size = WriteDictionary(
        refs, options, nullptr,
        [&](const void* data, size_t n) {
          const auto* p = static_cast<const uint8_t*>(data);
          streamed.insert(streamed.end(), p, p + n);
          ++pieces;
          return true;
        });
    EXPECT_EQ(size, static_cast<int64_t>(streamed.size()));
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(streamed, BuildDictionary(entries, options));

    int calls = 0;
    // The sink accepts the first piece and refuses the second. A count of exactly 2 shows that
    // nothing more is handed over after a refusal.
    EXPECT_EQ(WriteDictionary(refs, options, nullptr,
                              [&](const void*, size_t) { return ++calls < 2; }),
              -1);
    EXPECT_EQ(calls, 2);
  }

  // The length is given because construction from a C string would stop at the NUL and leave a
  // plain "a".
  std::string nul("a\0b", 3);
  refs[3].definition = &nul;
  BuildReport report;
  // The index passed to the origin function must be the position in refs, not in sorted order, or
  // the message would name the wrong entry.
  EXPECT_EQ(WriteDictionary(refs, {}, [](size_t i) { return "w" + std::to_string(i); },
                            [](const void*, size_t) { return true; }, &report),
            -1);
  EXPECT_EQ(report.errors, std::vector<std::string>{"w3: NUL byte"});
}

TEST(BuildDictionary, SameEntriesGiveTheSameBytesInAnyOrder) {
  std::vector<DictionaryEntry> entries = MakeEntries(500, 2);
  std::vector<uint8_t> first = BuildDictionary(entries, {});
  std::reverse(entries.begin(), entries.end());
  EXPECT_EQ(BuildDictionary(entries, {}), first);
  // Two failed builds would both be empty and compare equal; this rules that out.
  EXPECT_FALSE(first.empty());
}

TEST(BuildDictionary, IncompressibleHeadwordsGetSmallerBlocks) {
  // 20 headwords of 99 random bytes fill 2,000 inflated bytes exactly, but
  // stored uncompressed they take more than 2,000 bytes to read: the block
  // size must shrink below what the text alone allows.
  std::mt19937 random(3);
  std::vector<DictionaryEntry> entries;
  for (int i = 0; i < 200; ++i) {
    std::string word;
    while (word.size() < 99) {
      // Yields 1 to 255, since a NUL would be refused as an error. '<' and '&' are dropped below
      // because they could be read as markup.
      char b = static_cast<char>(1 + random() % 255);
      if (b != '<' && b != '&') word += b;
    }
    entries.push_back({word, "d", ""});
  }
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, {}, &report);
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(report.headwordsPerBlock, 20);
  ScopedMemoryFiles files;
  files.fs.files[u"t.qvx"] = bytes;
  FileDictionary dict(u"t.qvx");
  ASSERT_EQ(dict.Open(), 0);
  std::vector<std::string> expected, seen;
  for (const DictionaryEntry& e : entries) expected.push_back(e.headword);
  for (int i = 0; i < dict.GetCount(); ++i) seen.push_back(dict.GetHeadword(i));
  // The file's order follows the collation, not the bytes, so both lists are sorted by bytes
  // before comparing. Equality then means no headword was lost, repeated or altered.
  std::sort(expected.begin(), expected.end());
  std::sort(seen.begin(), seen.end());
  EXPECT_TRUE(seen == expected);
}

TEST(BuildDictionary, ErrorsAndWarnings) {
  struct Case {
    const char* what;
    std::vector<DictionaryEntry> entries;
    BuildOptions options;
    std::string error;    // expected first error, empty for success
    std::string warning;  // expected first warning
  };
  BuildOptions longName;
  longName.name = std::string(50, 'n');
  BuildOptions forcedH;
  // Either 1,200-byte headword fits alone; the two with their NULs inflate to 2,402 bytes, over
  // the limit of 2,000.
  forcedH.headwordsPerBlock = 2;
  BuildOptions forcedD;
  // With both 15,000-byte definitions in one block, the second starts at offset 15,001 and runs to
  // about 30,000, past the window. That is a warning, so the build still gives bytes.
  forcedD.definitionsPerBlock = 2;
  BuildOptions badD;
  badD.definitionsPerBlock = 40000;
  BuildOptions nulTitle;
  nulTitle.title = std::string("Pocket\0Finance", 14);
  // A headword of 2,000 bytes is one too many, since its NUL makes 2,001. Messages about an entry
  // begin with its origin; for an overfull block that is the block's first entry.
  const std::vector<Case> cases = {
      {"no entries", {}, {}, "no entries", ""},
      {"name too long", {{"a", "b", "x:1"}}, longName, "name is 50 bytes; at most 49 fit", ""},
      {"NUL inside an entry", {{"a", std::string("b\0c", 3), "x:3"}}, {}, "x:3: NUL byte", ""},
      {"headword too long for a block", {{std::string(2000, 'h'), "d", "x:4"}}, {},
       "x:4: headword of 2000 bytes is too long for any headword block", ""},
      {"forced H over the block limit",
       {{std::string(1200, 'a'), "d", "x:1"}, {std::string(1200, 'b'), "d", "x:2"}}, forcedH,
       "x:1: headword block of 2 entries starting here inflates past 2,000 bytes", ""},
      {"definition past the plain-text limit", {{"a", std::string(20000, 'd'), "x:5"}}, {}, "",
       "x:5: definition of 20000 bytes is longer than the plain-text limit; copied text is cut"},
      {"forced D leaves an entry past the window",
       {{"a", std::string(15000, 'd'), "x:1"}, {"b", std::string(15000, 'e'), "x:2"}}, forcedD, "",
       "x:2: definition ends past the first 19,999 bytes of its block"},
      {"forced D out of range", {{"a", "b", "x:1"}}, badD, "block size 40000 out of range", ""},
      {"NUL inside a header string", {{"a", "b", "x:1"}}, nulTitle, "title holds a NUL byte", ""},
  };
  for (const auto& c : cases) {
    BuildReport report;
    std::vector<uint8_t> bytes = BuildDictionary(c.entries, c.options, &report);
    // An empty error means the build must succeed, even where a warning is expected. Otherwise
    // only the first error is compared, and more may follow it.
    if (c.error.empty()) {
      EXPECT_FALSE(bytes.empty()) << c.what;
      EXPECT_TRUE(report.errors.empty()) << c.what;
    } else {
      EXPECT_TRUE(bytes.empty()) << c.what;
      ASSERT_FALSE(report.errors.empty()) << c.what;
      EXPECT_EQ(report.errors[0], c.error) << c.what;
    }
    if (!c.warning.empty()) {
      ASSERT_FALSE(report.warnings.empty()) << c.what;
      EXPECT_EQ(report.warnings[0], c.warning) << c.what;
    }
  }
}

// A compressor that works until its failAt-th call (counting from 1), then
// reports an error on every call.
int deflateCalls = 0;
// Both counters are plain ints without a lock, so a build that uses them has to run with threads =
// 1.
int deflateFailAt = 0;
int FailingDeflate(z_stream_s* z, int flush) {
  // Counts before comparing, so call number deflateFailAt itself fails, and the growing count
  // keeps later ones failing too. A failing call leaves the stream untouched.
  if (++deflateCalls >= deflateFailAt) return Z_STREAM_ERROR;
  return deflate(z, flush);
}

TEST(BuildDictionary, AFailedCompressionFailsTheBuild) {
  const std::vector<DictionaryEntry> entries = MakeEntries(40, 4);
  // The steps are counted in the order one thread makes them.
  BuildOptions counting;
  counting.threads = 1;
  // A lambda that captures nothing converts to the function pointer DeflateStep is, which is why
  // the count lives in a global.
  counting.deflate = [](z_stream_s* z, int flush) {
    ++deflateCalls;
    return deflate(z, flush);
  };
  deflateCalls = 0;
  ASSERT_FALSE(BuildDictionary(entries, counting).empty());
  // The same entries and options on one thread repeat the same calls, so the total of this
  // successful run is also the number of the last step.
  const int calls = deflateCalls;
  struct Case {
    const char* what;
    int failAt;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"first step of the headword stream", 1, "headword stream could not be compressed"},
      {"last step of all: the definition stream's finish", calls,
       "definition stream could not be compressed"},
  };
  for (const auto& c : cases) {
    BuildOptions failing;
    failing.threads = 1;
    failing.deflate = &FailingDeflate;
    // Without the reset the count would go on from the run before, and the failure would come at
    // the wrong step.
    deflateCalls = 0;
    deflateFailAt = c.failAt;
    BuildReport report;
    EXPECT_TRUE(BuildDictionary(entries, failing, &report).empty()) << c.what;
    ASSERT_EQ(report.errors.size(), 1u) << c.what;
    EXPECT_EQ(report.errors[0], c.error) << c.what;
  }
}

TEST(BuildDictionary, LongDefinitionStartsInsideItsBlock) {
  // A definition of 25,000 bytes among short ones: every entry's start stays
  // in the window and the short ones read whole.
  std::vector<DictionaryEntry> entries = {{"a", "short a", ""}, {"b", std::string(25000, 'x'), ""},
                                {"c", "short c", ""}, {"d", "short d", ""}};
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(entries, {}, &report);
  ASSERT_FALSE(bytes.empty());
  ScopedMemoryFiles files;
  files.fs.files[u"t.qvx"] = bytes;
  FileDictionary dict(u"t.qvx");
  ASSERT_EQ(dict.Open(), 0);
  EXPECT_STREQ(dict.GetDefinitionText(0), "short a");
  // Cut by the window: what follows "short a" in the block, all of it 'x'.
  const std::string cut = dict.GetDefinitionText(1);
  // "short a" and its NUL take 8 bytes, so if the long definition shares that block, 19,999 - 8 =
  // 19,991 of its bytes are in reach; in a block of its own, 19,999 are.
  EXPECT_GE(cut.size(), 19999u - 8u);
  EXPECT_LE(cut.size(), 19999u);
  EXPECT_EQ(cut.find_first_not_of('x'), std::string::npos);
  // This entry can be read only if it starts a block: behind the long one it would start at 8 +
  // 25,001 = 25,009, past the window. The chosen D can therefore be at most 2 here.
  EXPECT_STREQ(dict.GetDefinitionText(2), "short c");
  EXPECT_STREQ(dict.GetDefinitionText(3), "short d");
}

// ---- compressing on several threads -----------------------------------------

// Many short entries, in the collation's order: a headword stream of several
// of the deflater's batches.
std::vector<DictionaryEntry> MakeShortEntries(int count) {
  std::vector<DictionaryEntry> entries;
  for (int i = 0; i < count; ++i) {
    char word[16];
    // Zero padding makes text order equal number order up to 999,999; unpadded, w10 would sort
    // before w2.
    std::snprintf(word, sizeof word, "w%06d", i);
    // The word makes each definition different, so no two blocks are identical and none can be
    // shared.
    entries.push_back({word, "the " + std::to_string(i % 97) + " sense of " + word, ""});
  }
  return entries;
}

// The options the importers use, and those of qvx build.
BuildOptions ImportOptions() {
  BuildOptions o;
  o.shareIdenticalBlocks = true;
  o.separateDefinitionBlocks = true;
  o.definitionLevel = 9;
  // D itself stays 0, so the encoder chooses it, and short definitions can go past the default cap
  // of 64 a block.
  o.definitionsPerBlockMax = 1024;
  return o;
}

TEST(WriteDictionary, SeveralThreadsMakeTheBytesOfOne) {
  // Long definitions, some of them repeated so that blocks are shared.
  std::vector<DictionaryEntry> entries = MakeEntries(700, 6);
  // These 200 entries repeat texts 0 to 39. With one a block, at least 199 blocks equal an earlier
  // one that may be shared, well over the 100 checked below.
  for (size_t i = 300; i < 500; ++i) entries[i].definition = entries[i % 40].definition;
  const std::vector<DictionaryEntry> shortEntries = MakeShortEntries(12000);
  BuildOptions oneBlockEach = ImportOptions();
  oneBlockEach.definitionsPerBlock = 1;
  BuildOptions sharedStream;  // one zlib stream whose blocks are shared
  sharedStream.shareIdenticalBlocks = true;
  sharedStream.definitionsPerBlock = 3;
  struct Case {
    const char* what;
    const std::vector<DictionaryEntry>* entries;
    BuildOptions options;
  };
  // The cases point at the entry lists but copy their options, so the lists must outlive the loop.
  const std::vector<Case> cases = {
      {"imported: separate blocks, D chosen", &entries, ImportOptions()},
      {"imported: separate blocks of one, many shared", &entries, oneBlockEach},
      {"built: one stream, D chosen", &entries, BuildOptions()},
      {"built: one stream, shared blocks of three", &entries, sharedStream},
      {"many headword blocks", &shortEntries, ImportOptions()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BuildOptions options = c.options;
    options.threads = 1;
    BuildReport report;
    const std::vector<uint8_t> one = BuildDictionary(*c.entries, options, &report);
    ASSERT_FALSE(one.empty());
    // Makes sure this case really exercises sharing; in the others the number of shared blocks
    // depends on how the entries fall into blocks.
    if (c.options.definitionsPerBlock == 1) {
      EXPECT_GT(report.sharedDefinitionBlocks, 100);
    }
    // The counts are set outright, so the test does not depend on the machine's processors; 8 is
    // the encoder's own default maximum.
    for (int threads : {2, 5, 8}) {
      options.threads = threads;
      EXPECT_EQ(BuildDictionary(*c.entries, options), one) << threads << " threads";
    }
  }
}

// What one compressor makes of texts, each followed by a NUL, flushing
// after every block of `per` and finishing after the last: each stream as
// the format describes it. With separate, each block is a stream of its own
// (the first with the zlib header, the others raw) and an empty stored
// block stands between two.
std::string OneCompressor(const std::vector<std::string>& texts, int per, int level,
                          int strategy, bool separate) {
  std::string out;
  z_stream z{};
  // Captures z by reference, so it works on whichever stream was last set up in that same object.
  // The loop runs at least once, which a flush without input needs, and repeats while the output
  // chunk comes back full, since deflate may then hold more.
  auto run = [&](const void* data, size_t size, int flush) {
    z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    z.avail_in = static_cast<uInt>(size);
    unsigned char chunk[4096];
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      // Only Z_STREAM_ERROR counts as failure: when the output ended exactly at the chunk's edge,
      // the extra call may return Z_BUF_ERROR, which is harmless.
      EXPECT_NE(deflate(&z, flush), Z_STREAM_ERROR);
      out.append(reinterpret_cast<char*>(chunk), sizeof chunk - z.avail_out);
    } while (z.avail_out == 0);
  };
  for (size_t first = 0; first < texts.size(); first += per) {
    if (first == 0 || separate) {
      if (first > 0) {
        deflateEnd(&z);
        // An empty stored block: a header byte without the final bit, length 0 and its complement.
        // Its last four bytes are the 00 00 FF FF that a full flush leaves, so a reader finds the
        // same marker in both layouts.
        out += std::string("\0\0\0\xFF\xFF", 5);
      }
      z = z_stream{};
      // Negative window bits select raw deflate, without header or checksum. Level, memory level 8
      // and strategy all shape the output, so a difference from the encoder's settings would break
      // the byte comparison.
      deflateInit2(&z, level, Z_DEFLATED, first == 0 ? MAX_WBITS : -MAX_WBITS, 8, strategy);
    }
    const size_t last = std::min(texts.size(), first + per);
    // The extra byte is the string's own terminator, which data() guarantees, so the NUL needs no
    // separate call.
    for (size_t i = first; i < last; ++i) run(texts[i].data(), texts[i].size() + 1, Z_NO_FLUSH);
    // A full flush also drops the compressor's history, so a block of the single stream refers to
    // nothing before its marker.
    run(nullptr, 0, separate ? Z_FINISH : Z_FULL_FLUSH);
  }
  // The single stream's last block thus ends with a marker too, followed by the stream's end and
  // checksum. Separate blocks have each been finished already.
  if (!separate) run(nullptr, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

TEST(WriteDictionary, StreamsAreWhatOneCompressorMakes) {
  std::vector<DictionaryEntry> entries = MakeShortEntries(9000);
  // Adds 7 bytes to entry 7, 399 to entry 399 and none to entry 2,800, so that block sizes vary.
  for (size_t i = 0; i < entries.size(); i += 7) entries[i].definition += std::string(i % 400, 'z');
  std::vector<std::string> headwords, definitions;
  for (const DictionaryEntry& e : entries) {
    headwords.push_back(e.headword);
    definitions.push_back(e.definition);
  }
  for (bool separate : {false, true}) {
    SCOPED_TRACE(separate ? "separate blocks" : "one stream");
    // Sharing has to stay off: OneCompressor writes out each block in turn.
    BuildOptions options;
    options.sort = false;  // stored in the order given
    options.threads = 4;
    options.separateDefinitionBlocks = separate;
    options.definitionLevel = separate ? 9 : -1;
    BuildReport report;
    const std::vector<uint8_t> bytes = BuildDictionary(entries, options, &report);
    ASSERT_FALSE(bytes.empty());
    // The chosen sizes are fed to OneCompressor, which must flush at the same entries to give the
    // same bytes.
    const int h = report.headwordsPerBlock, d = report.definitionsPerBlock;
    const size_t tables = static_cast<size_t>(Int32At(bytes, kIndexPositionOffset)) + kIndexHeaderBytes;
    const size_t headwordBlocks = (entries.size() + h - 1) / h;
    const size_t headwordsAt = static_cast<size_t>(Int32At(bytes, tables));
    // The definition table begins right after the headwordBlocks elements of the headword table.
    // Its first element bounds both streams: the headwords end where the definitions start.
    const size_t definitionsAt = static_cast<size_t>(Int32At(bytes, tables + 4 * headwordBlocks));
    const std::string file(bytes.begin(), bytes.end());
    // The headword stream is one zlib stream in both rounds; separate affects the definitions
    // only.
    EXPECT_EQ(file.substr(headwordsAt, definitionsAt - headwordsAt),
              OneCompressor(headwords, h, Z_BEST_COMPRESSION, Z_FIXED, false));
    // Taken to the end of the file, so anything after the definition stream would show as a
    // difference.
    EXPECT_EQ(file.substr(definitionsAt),
              OneCompressor(definitions, d, options.definitionLevel, Z_DEFAULT_STRATEGY, separate));
  }
}

// A compressor that fails on any input holding "POISON", on whatever thread
// is given it.
int PoisonedDeflate(z_stream_s* z, int flush) {
  // A flush may come with a null next_in and no input, which makes a valid empty view. No state is
  // shared, so several threads can call this at once.
  const std::string_view in(reinterpret_cast<const char*>(z->next_in), z->avail_in);
  // Generated words and definitions hold lower-case letters, digits and spaces, so only the entry
  // marked by the test can match.
  if (in.find("POISON") != std::string_view::npos) return Z_STREAM_ERROR;
  return deflate(z, flush);
}

TEST(WriteDictionary, AFailureOnAnyThreadFailsTheWrite) {
  struct Case {
    const char* what;
    size_t entry;
    bool inHeadword;
    bool separate;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a separate definition block late in the stream", 650, false, true,
       "definition stream could not be compressed"},
      {"a separate definition block early in the stream", 3, false, true,
       "definition stream could not be compressed"},
      {"a block of one definition stream", 420, false, false,
       "definition stream could not be compressed"},
      {"a headword block", 500, true, true, "headword stream could not be compressed"},
  };
  for (const Case& c : cases) {
    std::vector<DictionaryEntry> entries = MakeEntries(700, 8);
    (c.inHeadword ? entries[c.entry].headword : entries[c.entry].definition) += "POISON";
    std::vector<EntryRef> refs;
    for (const DictionaryEntry& e : entries) refs.push_back({&e.headword, &e.definition});
    for (int threads : {1, 4}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
      BuildOptions options = c.separate ? ImportOptions() : BuildOptions();
      options.threads = threads;
      options.deflate = &PoisonedDeflate;
      BuildReport report;
      int written = 0;
      EXPECT_EQ(WriteDictionary(refs, options, nullptr,
                                [&](const void*, size_t) { return ++written > 0; }, &report),
                -1);
      // A failed compression must surface before the sink gets its first piece, so the caller is
      // not left with part of a file.
      EXPECT_EQ(written, 0);
      // Comparing the whole list also shows that the failure is reported once, however many
      // threads were at work.
      EXPECT_EQ(report.errors, std::vector<std::string>{c.error});
    }
  }
}

}  // namespace
