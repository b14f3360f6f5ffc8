#include "app/engine/dictionary_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "app/engine/testing/reader_test_support.h"

namespace {

using reader_test::Int32At;
using reader_test::ScopedMemoryFiles;

// Words of random letters and definitions of random lengths, some long.
std::vector<DictionaryEntry> MakeEntries(int count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<DictionaryEntry> entries;
  for (int i = 0; i < count; ++i) {
    std::string word;
    int letters = 1 + static_cast<int>(random() % 40);
    for (int k = 0; k < letters; ++k) word += static_cast<char>('a' + random() % 26);
    word += std::to_string(i);  // no two alike, so the order does not depend on the input's
    std::string definition;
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
  const int hb = (count + h - 1) / h;
  for (int k = 0; k < hb; ++k) {
    int64_t start = Int32At(bytes, p + 8 + 4 * k);
    int64_t next = Int32At(bytes, p + 8 + 4 * (k + 1));
    int64_t length = next - 1 - start + (k > 0 ? 5 : 0);
    EXPECT_LE(length, 2000) << k;
    if (k > 0) {
      EXPECT_EQ(Int32At(bytes, static_cast<size_t>(start) - 4), -65536) << k;  // 00 00 FF FF
    }
  }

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
    EXPECT_LE(HeadwordSearch::CompareHeadwords(a.c_str(), b.c_str()), 0) << i;
  }
  for (const DictionaryEntry& e : entries) {
    auto at = std::find(seen.begin(), seen.end(), e.headword);
    ASSERT_NE(at, seen.end()) << e.headword;
    EXPECT_EQ(dict.GetDefinitionText(static_cast<int32_t>(at - seen.begin())), e.definition)
        << e.headword;
  }
}

TEST(BuildDictionary, SharedAndSeparateBlocksReadAsTheirOwn) {
  // Definitions repeat, so with one a block most blocks equal an earlier one.
  std::vector<DictionaryEntry> entries = MakeEntries(400, 4);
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
    refs.push_back({&entries[i].headword, &shared[i % 7]});
  }
  for (int d : {1, 2, 0}) {
    SCOPED_TRACE(d);
    BuildOptions options;
    options.definitionsPerBlock = d;
    options.shareIdenticalBlocks = true;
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
    EXPECT_EQ(WriteDictionary(refs, options, nullptr,
                              [&](const void*, size_t) { return ++calls < 2; }),
              -1);
    EXPECT_EQ(calls, 2);
  }

  std::string nul("a\0b", 3);
  refs[3].definition = &nul;
  BuildReport report;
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
  forcedH.headwordsPerBlock = 2;
  BuildOptions forcedD;
  forcedD.definitionsPerBlock = 2;
  BuildOptions badD;
  badD.definitionsPerBlock = 40000;
  BuildOptions nulTitle;
  nulTitle.title = std::string("Pocket\0Finance", 14);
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
int deflateFailAt = 0;
int FailingDeflate(z_stream_s* z, int flush) {
  if (++deflateCalls >= deflateFailAt) return Z_STREAM_ERROR;
  return deflate(z, flush);
}

TEST(BuildDictionary, AFailedCompressionFailsTheBuild) {
  const std::vector<DictionaryEntry> entries = MakeEntries(40, 4);
  BuildOptions counting;
  counting.deflate = [](z_stream_s* z, int flush) {
    ++deflateCalls;
    return deflate(z, flush);
  };
  deflateCalls = 0;
  ASSERT_FALSE(BuildDictionary(entries, counting).empty());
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
    failing.deflate = &FailingDeflate;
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
  EXPECT_GE(cut.size(), 19999u - 8u);
  EXPECT_LE(cut.size(), 19999u);
  EXPECT_EQ(cut.find_first_not_of('x'), std::string::npos);
  EXPECT_STREQ(dict.GetDefinitionText(2), "short c");
  EXPECT_STREQ(dict.GetDefinitionText(3), "short d");
}

}  // namespace
