/*
 * Checks the dictionary set's result codes, its count and its lookup by place and by id. The
 * fixture puts small built dictionaries into in-memory files, and each test adds them to a fresh
 * set; the folder test works on disk instead.
 */
#include "app/engine/dictionary_set.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine/testing/reader_test_support.h"
#include "platform/testing/temp_folder.h"

namespace {

using reader_test::Build;
using reader_test::ScopedMemoryFiles;

class DictionarySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildOptions a;
    a.id = 7;
    files_.fs.files[u"a.qvx"] = Build({{"alpha", "first"}}, a);
    // Shares id 7 with a.qvx, which gives the search by id two candidates.
    files_.fs.files[u"B.QvX"] = Build({{"beta", "second"}}, a);
    BuildOptions c;
    c.id = 9;
    files_.fs.files[u"c.qvx"] = Build({{"gamma", "third"}}, c);
    // Three bytes are fewer than the 72-byte fixed header.
    files_.fs.files[u"bad.qvx"] = {1, 2, 3};
    // The content is sound, so only the name can cause a refusal.
    files_.fs.files[u"a.txt"] = files_.fs.files[u"a.qvx"];
    files_.fs.files[u"qvx"] = files_.fs.files[u"a.qvx"];
  }
  ScopedMemoryFiles files_;
};

TEST_F(DictionarySetTest, AddDictionaryResults) {
  struct Case {
    const char* what;
    int32_t place;
    const char16_t* path;
    int expected;
  };
  // The rows run in order on one set and depend on each other: the second finds place 0 taken by
  // the first.
  const std::vector<Case> cases = {
      {"stored", 0, u"a.qvx", 0},
      {"place in use", 0, u"c.qvx", -2},
      {"place below 0", -1, u"c.qvx", -1},
      {"place past 15", 16, u"c.qvx", -1},
      {"extension in other letter case", 1, u"B.QvX", 0},
      {"other extension", 2, u"a.txt", -3},
      {"no such file", 2, u"none.qvx", -3},
      {"damaged file", 2, u"bad.qvx", -3},
      {"path of three units is enough", 2, u"qvx", 0},
      {"path shorter than three units", 3, u"vx", -3},
      {"empty path", 3, u"", -3},
      {"null path", 3, nullptr, -3},
      {"last place", 15, u"c.qvx", 0},
  };
  DictionarySet set;
  int32_t count = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(set.AddDictionary(c.place, c.path), c.expected) << c.what;
    if (c.expected == 0) ++count;
    EXPECT_EQ(set.count(), count) << c.what;
  }
  EXPECT_EQ(std::u16string(set.GetDictionary(1)->GetPath()), u"B.QvX");
  EXPECT_EQ(set.GetDictionary(3), nullptr);
  EXPECT_EQ(set.GetDictionary(-1), nullptr);
  EXPECT_EQ(set.GetDictionary(16), nullptr);
}

// The places are filled in the order 5, 3, 4, so a search that followed insertion order would also
// have to pick place 3 by its number.
TEST_F(DictionarySetTest, FindDictionaryTakesTheLowestPlace) {
  DictionarySet set;
  ASSERT_EQ(set.AddDictionary(5, u"c.qvx"), 0);
  ASSERT_EQ(set.AddDictionary(3, u"B.QvX"), 0);
  ASSERT_EQ(set.AddDictionary(4, u"a.qvx"), 0);
  EXPECT_EQ(set.FindDictionary(7), set.GetDictionary(3));
  EXPECT_EQ(set.FindDictionary(9), set.GetDictionary(5));
  EXPECT_EQ(set.FindDictionary(8), nullptr);
}

TEST_F(DictionarySetTest, RemoveAllEmptiesEveryPlace) {
  DictionarySet set;
  ASSERT_EQ(set.AddDictionary(0, u"a.qvx"), 0);
  ASSERT_EQ(set.AddDictionary(9, u"c.qvx"), 0);
  set.RemoveAll();
  EXPECT_EQ(set.count(), 0);
  EXPECT_EQ(set.GetDictionary(0), nullptr);
  EXPECT_EQ(set.GetDictionary(9), nullptr);
  // Would return -2 if the place were still held.
  EXPECT_EQ(set.AddDictionary(0, u"a.qvx"), 0);
}

// The folder's name ends in qvx and so passes the name check; the refusal has to come from opening
// or reading it.
TEST(DictionarySetHost, AFolderIsRefused) {
  TempFolder temp("dictionary_set");
  ASSERT_FALSE(temp.Path().empty());
  const std::filesystem::path dir = std::filesystem::path(temp.Path()) / "folder.qvx";
  std::filesystem::create_directories(dir);
  DictionarySet set;
  EXPECT_EQ(set.AddDictionary(0, FromUtf8(dir.string()).c_str()), -3);
  EXPECT_EQ(set.count(), 0);
}

}  // namespace
