// The importers on Debian's GCIDE and WordNet databases (dict-gcide,
// dict-wn), when they are installed: every block sound, known words found
// and whole, the longest entries' plain text uncut.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/qvx_run.h"

namespace {

namespace fs = std::filesystem;

const char kDictd[] = "/usr/share/dictd/";

class RealDictionaryTest : public ::testing::Test {
 protected:
  // Imports NAME.index and NAME.dict.dz; false (the test skipped) when they
  // are not installed.
  bool Import(const std::string& name) {
    const std::string index = std::string(kDictd) + name + ".index";
    const std::string data = std::string(kDictd) + name + ".dict.dz";
    if (!fs::exists(index) || !fs::exists(data)) return false;
    out_ = (fs::path(temp_.Path()) / (name + ".qvx")).string();
    QvxRun r = RunQvx({"import", "dictd", index, data, out_});
    EXPECT_EQ(r.code, 0) << r.err;
    summary_ = r.out;
    return r.code == 0;
  }
  QvxRun Lookup(const std::string& word) { return RunQvx({"lookup", out_, word}); }

  TempFolder temp_{"qvx_real_test"};
  std::string out_, summary_;
};

TEST_F(RealDictionaryTest, Gcide) {
  if (!Import("gcide")) GTEST_SKIP() << "dict-gcide is not installed";
  EXPECT_EQ(RunQvx({"check", out_}).code, 0);
  EXPECT_NE(RunQvx({"info", out_}).out.find(
                "\ntitle: The Collaborative International Dictionary of English"),
            std::string::npos);
  QvxRun allnight = Lookup("Allnight");
  EXPECT_EQ(allnight.code, 0);
  EXPECT_NE(allnight.out.find("Light, fuel, or food for the whole night."), std::string::npos);
  // "bank" is found only ignoring case, as the run of Bank's homographs.
  QvxRun bank = Lookup("bank");
  EXPECT_EQ(bank.code, 0);
  EXPECT_EQ(bank.out.find("Bank(1)\n"), 0u) << bank.out.substr(0, 200);
  EXPECT_NE(bank.out.find("\nBank(2)\n"), std::string::npos);
  EXPECT_NE(bank.out.find("A mound, pile, or ridge of earth"), std::string::npos);
  // One of the longest entries, whole on the page and in its plain text.
  QvxRun law = Lookup("Law");
  EXPECT_NE(law.out.find("executive government. See Justice.\n[1913 Webster]\n"), std::string::npos);
  const std::string index = RunQvx({"find", out_, "Law(1)"}).out;
  ASSERT_NE(index.find(" exact"), std::string::npos) << index;
  const std::string plain = RunQvx({"definition", out_, index.substr(0, index.find(' '))}).out;
  EXPECT_NE(plain.find("executive government. See Justice.\r\n[1913 Webster]"), std::string::npos);
  EXPECT_EQ(Lookup("qwxzvk").code, 1);
}

TEST_F(RealDictionaryTest, WordNet) {
  if (!Import("wn")) GTEST_SKIP() << "dict-wn is not installed";
  EXPECT_EQ(RunQvx({"check", out_}).code, 0);
  // Its short definitions would fit 43 a block; a lookup inflates at most 16.
  EXPECT_NE(RunQvx({"info", out_}).out.find("\ndefinitions-per-block: 16\n"), std::string::npos);
  QvxRun dog = Lookup("dog");
  EXPECT_EQ(dog.code, 0);
  EXPECT_NE(dog.out.find("Canis familiaris"), std::string::npos);
  QvxRun two = RunQvx({"lookup", "--json", out_, "sonnet", "photosynthesis"});
  EXPECT_EQ(two.code, 0);
  EXPECT_NE(two.out.find("\"headword\":\"sonnet\""), std::string::npos);
  EXPECT_NE(two.out.find("synthesis of compounds with the aid of radiant energy"), std::string::npos);
}

}  // namespace
