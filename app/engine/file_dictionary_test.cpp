#include "app/engine/file_dictionary.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/engine/testing/reader_test_support.h"
#include "platform/sys/file_system.h"

namespace {

using reader_test::Build;
using reader_test::Int32At;
using reader_test::PutInt32;
using reader_test::ScopedMemoryFiles;

using Pairs = std::vector<std::pair<std::string, std::string>>;

const Pairs kFive = {{"apple", "Fruit of the apple tree."},
                     {"banana", "A long yellow fruit."},
                     {"cherry", "A small red stone fruit."},
                     {"date", "Fruit of the date palm."},
                     {"elder", "A shrub with dark berries."}};

BuildOptions Blocks(int h, int d) {
  BuildOptions o;
  o.headwordsPerBlock = h;
  o.definitionsPerBlock = d;
  return o;
}

class FileDictionaryTest : public ::testing::Test {
 protected:
  // Stores bytes as "t.qvx" and opens a dictionary on them.
  std::unique_ptr<FileDictionary> Load(const std::vector<uint8_t>& bytes) {
    files_.fs.files[u"t.qvx"] = bytes;
    auto d = std::make_unique<FileDictionary>(u"t.qvx");
    if (d->IsUsable()) {
      EXPECT_EQ(d->Open(), 0);
    }
    return d;
  }
  ScopedMemoryFiles files_;
};

TEST_F(FileDictionaryTest, ReadsEveryEntryInAnyOrder) {
  // 5 entries in blocks of 2 (a short last block) and 4 in blocks of 2 (the
  // last block full, its end still the first definition position); also one
  // block holding everything. Reading backwards reaches later blocks first.
  struct Case {
    const char* what;
    size_t count;
    int h, d;
  };
  const std::vector<Case> cases = {{"short last blocks", 5, 2, 2},
                                   {"count a multiple of H and D", 4, 2, 2},
                                   {"one block each", 5, 8, 8},
                                   {"blocks of one", 5, 1, 1},
                                   {"different H and D", 5, 3, 2}};
  for (const auto& c : cases) {
    Pairs pairs(kFive.begin(), kFive.begin() + c.count);
    auto d = Load(Build(pairs, Blocks(c.h, c.d)));
    ASSERT_TRUE(d->IsUsable()) << c.what;
    ASSERT_EQ(d->GetCount(), static_cast<int32_t>(c.count)) << c.what;
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < static_cast<int>(c.count); ++k) {
        int i = pass == 0 ? static_cast<int>(c.count) - 1 - k : k;
        EXPECT_STREQ(d->GetHeadword(i), pairs[i].first.c_str()) << c.what << " " << i;
        EXPECT_EQ(ToUtf8(d->GetHeadwordText(i)), pairs[i].first) << c.what << " " << i;
        EXPECT_STREQ(d->GetDefinitionText(i), pairs[i].second.c_str()) << c.what << " " << i;
      }
    }
  }
}

TEST_F(FileDictionaryTest, EmptyEntriesKeepLaterEntriesInPlace) {
  BuildOptions o = Blocks(4, 4);
  o.sort = false;
  const Pairs pairs = {{"a", "first"}, {"", ""}, {"c", ""}, {"d", "fourth"}, {"e", "fifth"}};
  auto d = Load(Build(pairs, o));
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(d->GetHeadword(i), pairs[i].first.c_str()) << i;
    EXPECT_STREQ(d->GetDefinitionText(i), pairs[i].second.c_str()) << i;
  }
}

TEST_F(FileDictionaryTest, HeaderFieldsAndStrings) {
  BuildOptions o;
  o.id = -123456;
  o.name = std::string(49, 'n');
  o.title = "Finance";
  o.rights = "&#169; Someone";
  o.about = "About text";
  o.string1 = "one";
  o.string2 = "two";
  o.string5 = "five";
  o.supplement = std::string("\x01\x00\x02", 3);
  auto d = Load(Build(kFive, o));
  ASSERT_TRUE(d->IsUsable());
  EXPECT_EQ(d->GetId(), -123456);
  EXPECT_EQ(std::string(d->GetName()), o.name);
  EXPECT_EQ(std::u16string(d->GetPath()), u"t.qvx");
  EXPECT_STREQ(d->GetTitle(), "Finance");
  EXPECT_STREQ(d->GetRightsNotice(), "&#169; Someone");
  EXPECT_STREQ(d->GetAboutText(), "About text");
  EXPECT_STREQ(d->GetHeaderString1(), "one");
  EXPECT_STREQ(d->GetHeaderString2(), "two");
  EXPECT_STREQ(d->GetHeaderString5(), "five");
  ASSERT_EQ(d->supplementLength(), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d->supplement()), 3), o.supplement);
  EXPECT_EQ(d->GetHeadwordText(4), std::u16string(u"elder"));
}

TEST_F(FileDictionaryTest, NameFieldIsCutAtFortyNineBytes) {
  std::vector<uint8_t> bytes = Build(kFive);
  for (int k = 4; k < 54; ++k) bytes[k] = 'x';  // all 50 bytes set, no NUL
  auto d = Load(bytes);
  EXPECT_EQ(std::string(d->GetName()), std::string(49, 'x'));
}

TEST_F(FileDictionaryTest, HeadwordMarkupIsDropped) {
  BuildOptions o;
  o.sort = false;
  const Pairs pairs = {
      {"bond<sup>2</sup>", ""},                        // trailing pair around a digit
      {"<font size=\"2\">gilt</font>", ""},             // font tags leave nothing
      {"M&#38;A", ""},                                 // references stay as written
      {"caf\xC3\xA9 <abc>x</abc> y", ""},
  };
  auto d = Load(Build(pairs, o));
  EXPECT_EQ(std::u16string(d->GetHeadwordText(0)), u"bond(2)");
  EXPECT_EQ(std::u16string(d->GetHeadwordText(1)), u"gilt");
  EXPECT_EQ(std::u16string(d->GetHeadwordText(2)), u"M&#38;A");
  EXPECT_EQ(std::u16string(d->GetHeadwordText(3)), u"caf\u00E9 (x) y");
  EXPECT_STREQ(d->GetHeadword(1), "<font size=\"2\">gilt</font>");
}

TEST_F(FileDictionaryTest, DefinitionMarkupGivesPlainText) {
  BuildOptions o;
  o.sort = false;
  const Pairs pairs = {
      {"a", "one<br>two"},
      {"b", "R&amp;D and &#123; symbol"},
      {"c", "<b>bold</b>, <i>it</i>, <u>un</u>"},
      {"d", "<font size=\"2\">small</font> x<sup>2</sup>"},
  };
  auto d = Load(Build(pairs, o));
  EXPECT_STREQ(d->GetDefinitionText(0), "one\r\ntwo");
  EXPECT_STREQ(d->GetDefinitionText(1), "R_D and _ symbol");
  EXPECT_STREQ(d->GetDefinitionText(2), "bold, it, un");
  EXPECT_STREQ(d->GetDefinitionText(3), "small x(2)");
}

TEST_F(FileDictionaryTest, FixedTagSkipsNeverPassTheEntryEnd) {
  // Markup qvx's check refuses, stored anyway: every skip runs past the end.
  BuildOptions o = Blocks(8, 8);
  o.sort = false;
  const Pairs pairs = {{"x<f", "abc<f"},      {"y<", "abc</f"},  {"z</", "text <"},
                       {"w", "text &amp"},    {"v", "<br"},      {"next", "still here"}};
  auto d = Load(Build(pairs, o));
  EXPECT_EQ(std::u16string(d->GetHeadwordText(0)), u"x");
  EXPECT_EQ(std::u16string(d->GetHeadwordText(1)), u"y(");
  EXPECT_EQ(std::u16string(d->GetHeadwordText(2)), u"z(");
  EXPECT_STREQ(d->GetDefinitionText(0), "abc");
  EXPECT_STREQ(d->GetDefinitionText(1), "abc");
  EXPECT_STREQ(d->GetDefinitionText(2), "text (");
  EXPECT_STREQ(d->GetDefinitionText(3), "text _");
  EXPECT_STREQ(d->GetDefinitionText(4), "\r\n");
  EXPECT_STREQ(d->GetDefinitionText(5), "still here");
}

TEST_F(FileDictionaryTest, LongTextsAreCutOnASequenceBoundary) {
  std::string e150;
  for (int k = 0; k < 150; ++k) e150 += "\xC3\xA9";
  std::string e12000;
  for (int k = 0; k < 12000; ++k) e12000 += "\xC3\xA9";
  BuildOptions o = Blocks(1, 1);
  o.sort = false;
  BuildReport report;
  std::vector<DictionaryEntry> entries = {{e150, e12000, ""}, {"b", "short", ""}};
  auto d = Load(BuildDictionary(entries, o, &report));
  ASSERT_TRUE(d->IsUsable());
  // 199 bytes would split the hundredth character: 99 whole ones remain.
  EXPECT_EQ(std::u16string(d->GetHeadwordText(0)), std::u16string(99, u'\u00E9'));
  // The inflated window holds 19,999 bytes: 9,999 whole characters.
  EXPECT_EQ(std::string(d->GetDefinitionText(0)), e12000.substr(0, 19998));
  EXPECT_STREQ(d->GetDefinitionText(1), "short");
}

TEST_F(FileDictionaryTest, CachesDropTheBlockLoadedFirst) {
  auto d = Load(Build(kFive, Blocks(1, 1)));  // one headword per block
  // A read loads the block when no cache holds it (the file may not be
  // read again: the headword window may hold the block's bytes).
  auto loads = [&](int i) {
    const bool held = d->HoldsHeadwordBlock(i);
    d->GetHeadword(i);
    EXPECT_TRUE(d->HoldsHeadwordBlock(i));
    return !held;
  };
  EXPECT_TRUE(loads(0));   // A
  EXPECT_TRUE(loads(1));   // B
  EXPECT_FALSE(loads(0));  // A hit: the order stays A, B
  EXPECT_TRUE(loads(2));   // C drops A, the first loaded
  EXPECT_FALSE(loads(1));  // B still cached
  EXPECT_TRUE(loads(0));   // A again: loaded anew, dropping B
  EXPECT_FALSE(loads(2));  // C stays
  EXPECT_TRUE(loads(1));
}

TEST_F(FileDictionaryTest, RepeatedHeadwordTextTouchesNothing) {
  auto d = Load(Build(kFive, Blocks(1, 1)));
  const char16_t* first = d->GetHeadwordText(3);
  d->GetHeadword(0);
  d->GetHeadword(1);  // block 3 is no longer cached
  int before = files_.fs.reads;
  EXPECT_EQ(d->GetHeadwordText(3), first);
  EXPECT_EQ(std::u16string(first), u"date");
  EXPECT_EQ(files_.fs.reads, before);
}

TEST_F(FileDictionaryTest, HeldHeadwordTextBelongsToOneDictionary) {
  auto a = Load(Build({{"alpha", "x"}}));
  files_.fs.files[u"u.qvx"] = Build({{"omega", "y"}});
  FileDictionary b(u"u.qvx");
  ASSERT_EQ(b.Open(), 0);
  EXPECT_EQ(std::u16string(a->GetHeadwordText(0)), u"alpha");
  EXPECT_EQ(std::u16string(b.GetHeadwordText(0)), u"omega");
  EXPECT_EQ(std::u16string(a->GetHeadwordText(0)), u"alpha");
}

TEST_F(FileDictionaryTest, BadIndexesGiveEmptyTexts) {
  FileDictionary fresh(u"missing.qvx");
  EXPECT_EQ(std::u16string(fresh.GetHeadwordText(-1)), u"");  // before any other call
  auto d = Load(Build(kFive));
  for (int32_t i : {-1, 5, INT32_MIN, INT32_MAX}) {
    EXPECT_STREQ(d->GetHeadword(i), "") << i;
    EXPECT_EQ(std::u16string(d->GetHeadwordText(i)), u"") << i;
    EXPECT_STREQ(d->GetDefinitionText(i), "") << i;
  }
}

TEST_F(FileDictionaryTest, UnopenedDictionaryReadsEmpty) {
  files_.fs.files[u"t.qvx"] = Build(kFive);
  FileDictionary d(u"t.qvx");
  ASSERT_TRUE(d.IsUsable());
  EXPECT_STREQ(d.GetHeadword(0), "");
  EXPECT_STREQ(d.GetDefinitionText(0), "");
  EXPECT_EQ(d.Open(), 0);
  EXPECT_EQ(d.Open(), 0);  // a second Open changes nothing
  EXPECT_STREQ(d.GetHeadword(0), "apple");
  EXPECT_EQ(d.Close(), 0);
  EXPECT_STREQ(d.GetHeadword(0), "");
}

// ---- Damaged files: bytes of a valid five-entry file (blocks of 2) patched
// at known offsets. The string block starts at 96; P is the index position.

struct Layout {
  size_t index;           // P
  size_t headwordTable;   // P + 8
  size_t definitionTable; // P + 8 + 4 * 3
};

Layout LayoutOf(const std::vector<uint8_t>& b) {
  size_t p = static_cast<size_t>(Int32At(b, 64));
  return {p, p + 8, p + 8 + 4 * 3};
}

TEST_F(FileDictionaryTest, DamagedHeadersAreRefused) {
  const std::vector<uint8_t> good = Build(kFive, Blocks(2, 2));
  const Layout at = LayoutOf(good);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> patch;
    DictionaryFault fault;
  };
  const std::vector<Case> cases = {
      {"shorter than the header", [](auto* b) { b->resize(40); }, DictionaryFault::kShortHeader},
      {"index position 0", [](auto* b) { PutInt32(b, 64, 0); }, DictionaryFault::kIndexPosition},
      {"index position inside the string offsets", [](auto* b) { PutInt32(b, 64, 96); },
       DictionaryFault::kIndexPosition},
      {"index position past the end", [](auto* b) { PutInt32(b, 64, b->size() - 7); },
       DictionaryFault::kIndexPosition},
      {"negative index position", [](auto* b) { PutInt32(b, 64, -8); },
       DictionaryFault::kIndexPosition},
      {"negative supplement length", [](auto* b) { PutInt32(b, 68, -1); },
       DictionaryFault::kNegativeSupplement},
      {"supplement longer than the file", [](auto* b) { PutInt32(b, 68, 0x7FFFFF00); },
       DictionaryFault::kIndexPosition},
      {"count 0", [&](auto* b) { PutInt32(b, at.index, 0); }, DictionaryFault::kNoEntries},
      {"negative count", [&](auto* b) { PutInt32(b, at.index, -5); }, DictionaryFault::kNoEntries},
      {"H 0", [&](auto* b) { (*b)[at.index + 4] = 0; }, DictionaryFault::kBlockSizes},
      {"H negative", [&](auto* b) { (*b)[at.index + 5] = 0x80; }, DictionaryFault::kBlockSizes},
      {"D 0", [&](auto* b) { (*b)[at.index + 6] = 0; }, DictionaryFault::kBlockSizes},
      {"tables past the end", [&](auto* b) { PutInt32(b, at.index, 0x7FFFFFFF); },
       DictionaryFault::kTablesPastEnd},
      {"file cut inside the tables", [&](auto* b) { b->resize(at.definitionTable + 4); },
       DictionaryFault::kTablesPastEnd},
      // Counts the tables would have room for, but not the blocks.
      {"2^31 - 1 entries in blocks of 32,767",
       [&](auto* b) {
         b->resize(530000);
         PutInt32(b, at.index, 0x7FFFFFFF);
         PutInt32(b, at.index + 4, 0x7FFF7FFF);
       },
       DictionaryFault::kNoRoomForBlocks},
      {"one block of more entries than 2,000 bytes hold",
       [&](auto* b) {
         PutInt32(b, at.index, 3000);
         PutInt32(b, at.index + 4, 0x7FFF7FFF);
       },
       DictionaryFault::kCountTooLarge},
      {"more blocks than the bytes after the tables can end",
       [&](auto* b) {
         b->resize(at.index + 8 + 8 * 20000 + 100);
         PutInt32(b, at.index, 20000);
         PutInt32(b, at.index + 4, 0x00010001);
       },
       DictionaryFault::kNoRoomForBlocks},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes);
    auto d = Load(bytes);
    EXPECT_FALSE(d->IsUsable()) << c.what;
    EXPECT_EQ(d->fault(), c.fault) << c.what << ": " << DictionaryFaultText(d->fault());
    EXPECT_EQ(d->Open(), FileDictionary::kOpenRefused) << c.what;
    EXPECT_EQ(d->GetCount(), 0) << c.what;
    EXPECT_STREQ(d->GetTitle(), "") << c.what;
    EXPECT_STREQ(d->GetHeadword(0), "") << c.what;
    EXPECT_STREQ(d->GetDefinitionText(0), "") << c.what;
  }
}

TEST_F(FileDictionaryTest, RefusalsNameTheirReason) {
  const std::vector<uint8_t> good = Build(kFive, Blocks(2, 2));
  {
    auto d = Load(good);
    EXPECT_EQ(d->fault(), DictionaryFault::kNone);
  }
  {
    FileDictionary missing(u"missing.qvx");
    EXPECT_EQ(missing.fault(), DictionaryFault::kNotOpened);
    EXPECT_STREQ(DictionaryFaultText(missing.fault()), "does not open");
  }
  files_.fs.files[u"t.qvx"] = good;
  files_.fs.failReadsFrom = 100;  // inside the string block
  FileDictionary unreadable(u"t.qvx");
  EXPECT_FALSE(unreadable.IsUsable());
  EXPECT_EQ(unreadable.fault(), DictionaryFault::kReadFailed);
}

TEST_F(FileDictionaryTest, StringOffsetOutsideTheBlockReadsEmpty) {
  BuildOptions o;
  o.title = "Title";
  o.rights = "Rights";
  std::vector<uint8_t> bytes = Build(kFive, o);
  PutInt32(&bytes, 72 + 4 * 2, -1);       // title: negative
  PutInt32(&bytes, 72 + 4 * 3, 100000);   // rights: past the block
  auto d = Load(bytes);
  ASSERT_TRUE(d->IsUsable());
  EXPECT_STREQ(d->GetTitle(), "");
  EXPECT_STREQ(d->GetRightsNotice(), "");
  EXPECT_STREQ(d->GetDefinitionText(0), "Fruit of the apple tree.");
}

// A headword block between two others is decoded whole (by a faster
// decoder) when it is sound; damage still reads as the plain inflate reads
// it.
TEST_F(FileDictionaryTest, HeadwordBlocksDecodedWholeReadAsThePlainInflateReadsThem) {
  Pairs forty;
  for (int k = 0; k < 40; ++k) {
    const std::string n = std::to_string(100 + k);
    forty.push_back({"word" + n, "definition " + n});
  }
  const std::vector<uint8_t> good = Build(forty, Blocks(2, 2));  // 20 headword blocks
  const Layout at = LayoutOf(good);
  auto element = [&](int k) { return Int32At(good, at.headwordTable + 4 * k); };
  constexpr uint8_t kInvalidDeflateBlock = 0x06;  // block type 11
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> patch;
    bool intact;  // block 15 (entries 30 and 31) reads whole, else empty
    bool whole;   // it was decoded whole
  };
  const std::vector<Case> cases = {
      {"sound", [](auto*) {}, true, true},
      {"block 15 bytes garbled",
       [&](auto* b) { for (int k = 0; k < 8; ++k) (*b)[element(15) + k] ^= 0x5A; }, false, false},
      {"block 15 an invalid deflate block", [&](auto* b) { (*b)[element(15)] = kInvalidDeflateBlock; },
       false, false},
      // The plain inflate never reads the last byte of the closing marker.
      {"block 15's closing marker broken in its last byte",
       [&](auto* b) { (*b)[element(16) - 1] = 0x00; }, true, false},
      {"block 15's opening marker broken", [&](auto* b) { (*b)[element(15) - 2] = 0x12; }, false,
       false},
      // Its span then holds blocks 15 and 16: four headwords, not two.
      {"block 16's element at block 17's", [&](auto* b) { PutInt32(b, at.headwordTable + 64, element(17)); },
       true, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes);
    auto d = Load(bytes);
    ASSERT_TRUE(d->IsUsable()) << c.what;
    for (int i : {30, 31}) {
      EXPECT_STREQ(d->GetHeadword(i), c.intact ? forty[i].first.c_str() : "") << c.what << " " << i;
    }
    EXPECT_EQ(d->headwordBlocksDecodedWhole(), c.whole ? 1 : 0) << c.what;
    // Blocks 1 to 13 are sound and decoded whole; block 0 (behind the
    // stream's header) never is, and 14 (whose closing marker opens block 15)
    // only when that marker is whole.
    for (int i = 0; i < 30; ++i) EXPECT_STREQ(d->GetHeadword(i), forty[i].first.c_str()) << c.what << " " << i;
    EXPECT_GE(d->headwordBlocksDecodedWhole(), (c.whole ? 1 : 0) + 13) << c.what;
    for (int i = 32; i < 40; ++i) d->GetHeadwordText(i);  // whatever the rest reads, it reads safely
  }
}

TEST_F(FileDictionaryTest, DamagedBlocksReadEmptyAndSpareTheOthers) {
  // Headword blocks {0, 1} {2, 3} {4}; definition blocks the same. A table
  // element is both the start of its block and the end of the one before.
  const std::vector<uint8_t> good = Build(kFive, Blocks(2, 2));
  const Layout at = LayoutOf(good);
  const int32_t hw1 = Int32At(good, at.headwordTable + 4);
  const int32_t df1 = Int32At(good, at.definitionTable + 4);
  constexpr uint8_t kInvalidDeflateBlock = 0x06;  // block type 11
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> patch;
    std::vector<int> emptyHeadwords, intactHeadwords;
    std::vector<int> emptyDefinitions, intactDefinitions;
  };
  const std::vector<Case> cases = {
      {"headword block start negative", [&](auto* b) { PutInt32(b, at.headwordTable, -100); },
       {0, 1}, {2, 3, 4}, {}, {0, 1, 2, 3, 4}},
      {"headword block longer than 2,000 bytes, the next one past the file",
       [&](auto* b) { PutInt32(b, at.headwordTable + 8, hw1 + 3000); },
       {2, 3, 4}, {0, 1}, {}, {0, 1, 2, 3, 4}},
      {"headword block ending before its start",
       [&](auto* b) { PutInt32(b, at.headwordTable + 8, hw1 - 50); },
       {2, 3}, {0, 1}, {}, {0, 1, 2, 3, 4}},
      {"headword block bytes garbled",
       [&](auto* b) { for (int k = 0; k < 8; ++k) (*b)[hw1 + k] ^= 0x5A; },
       {}, {0, 1, 4}, {}, {0, 1, 2, 3, 4}},
      // An invalid deflate block type where block 1 begins: zlib reports the
      // damage, and the block reads as empty rather than cut.
      {"headword block 1 damaged", [&](auto* b) { (*b)[hw1] = kInvalidDeflateBlock; },
       {2, 3}, {0, 1, 4}, {}, {0, 1, 2, 3, 4}},
      // Block 0's read runs on into block 1: damage there spares block 0.
      {"definition block 1 damaged", [&](auto* b) { (*b)[df1] = kInvalidDeflateBlock; },
       {}, {0, 1, 2, 3, 4}, {2, 3}, {0, 1, 4}},
      {"definition block start negative",
       [&](auto* b) { PutInt32(b, at.definitionTable + 4, 2); },
       {}, {0, 1, 2, 3, 4}, {2, 3}, {0, 1, 4}},
      {"definition block past the end of the file",
       [&](auto* b) { PutInt32(b, at.definitionTable + 4, 0x7FFFFFF0); },
       {}, {0, 1, 2, 3, 4}, {2, 3}, {0, 1, 4}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes);
    auto d = Load(bytes);
    ASSERT_TRUE(d->IsUsable()) << c.what;
    for (int i : c.emptyHeadwords) {
      EXPECT_STREQ(d->GetHeadword(i), "") << c.what << " " << i;
      EXPECT_EQ(std::u16string(d->GetHeadwordText(i)), u"") << c.what << " " << i;
    }
    for (int i : c.intactHeadwords) {
      EXPECT_STREQ(d->GetHeadword(i), kFive[i].first.c_str()) << c.what << " " << i;
      EXPECT_EQ(ToUtf8(d->GetHeadwordText(i)), kFive[i].first) << c.what << " " << i;
    }
    for (int i : c.emptyDefinitions) EXPECT_STREQ(d->GetDefinitionText(i), "") << c.what << " " << i;
    for (int i : c.intactDefinitions) {
      EXPECT_STREQ(d->GetDefinitionText(i), kFive[i].second.c_str()) << c.what << " " << i;
    }
    for (int i = 0; i < 5; ++i) d->GetHeadwordText(i);  // whatever the rest reads, it reads safely
  }
}

TEST_F(FileDictionaryTest, FailedReadsGiveEmptyTexts) {
  const std::vector<uint8_t> good = Build(kFive, Blocks(2, 2));
  const Layout at = LayoutOf(good);
  auto d = Load(good);
  files_.fs.failReadsFrom = static_cast<int64_t>(at.definitionTable);  // header read already
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(d->GetHeadword(i), "") << i;
    EXPECT_STREQ(d->GetDefinitionText(i), "") << i;
  }
}

}  // namespace
