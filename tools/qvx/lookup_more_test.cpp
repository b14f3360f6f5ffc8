// `qvx lookup` beyond plain headwords, run as a user would: suggestions on a
// miss, patterns, and headwords that hold a wildcard character.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/qvx_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the lookup command end to end on a small dictionary. Before each test the fixture writes a
// tab-separated source into a temporary folder and builds it, and the tests then check the exit
// code and output of RunQvx. A changed dictionary is tested by appending to the same source and
// building again over the same path.
class LookupMoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With an empty path, dir_ / "w.tsv" would be relative and land in the working directory.
    ASSERT_FALSE(temp_.Path().empty());
    dir_ = temp_.Path();
    // The unnamed stream closes at the end of this statement, so the whole file is on disk before
    // the build reads it.
    std::ofstream(dir_ / "w.tsv", std::ios::binary)
        << "#id: 5\n#name: More\n#title: More Title\n#rights: Us\n#about: About\n"
           "dog\tA hound.\n"
           "doge\tA magistrate.\n"
           "dogma\tA belief.\n"
           "cat\tA feline.\n"
           "a*b\tA starred term.\n"
           "hotdog\tA sausage.\n"
           "caf\xC3\xA9\tCoffee.\n";
    ASSERT_EQ(RunQvx({"build", (dir_ / "w.tsv").string(), Dict()}).code, 0);
  }
  std::string Dict() { return (dir_ / "w.qvx").string(); }

  TempFolder temp_{"qvx_lookup_more"};
  fs::path dir_;
};

TEST_F(LookupMoreTest, WordsPatternsAndMisses) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int code;
    std::string out;
  };
  // A word is tried as it stands, then unescaped, and only then as a pattern, so "a*b" prints an
  // entry with its definition while "DOG*" prints bare headwords.
  const std::vector<Case> cases = {
      {"a miss suggests near headwords, best first", {"dogs"}, 1,
       "\"dogs\" is not in the dictionary; perhaps you mean:\n  dog\n  doge\n"
       "nearest headwords:\n"},
      {"a swap and folded letters", {"CAEF"}, 1,
       "\"CAEF\" is not in the dictionary; perhaps you mean:\n  caf\xC3\xA9\n"},
      {"a pattern lists its headwords in dictionary order", {"DOG*"}, 0, "dog\ndoge\ndogma\n"},
      {"'?' stands for one letter", {"?at"}, 0, "cat\n"},
      {"a set", {"*[gt]"}, 0, "cat\ndog\nhotdog\n"},
      {"a pattern nothing matches", {"z*"}, 1, "no headword matches \"z*\"\n"},
      {"a headword with '*' finds itself", {"a*b"}, 0, "a*b\nA starred term.\n"},
      {"so does its escaped form", {"a\\*b"}, 0, "a*b\nA starred term.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"lookup", Dict()};
    args.insert(args.end(), c.words.begin(), c.words.end());
    QvxRun r = RunQvx(args);
    EXPECT_EQ(r.code, c.code) << c.what;
    // Only the start of the output is compared, so a miss need not spell out its nearest
    // headwords.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.what << "\n" << r.out;
  }
}

TEST_F(LookupMoreTest, JsonCarriesSuggestionsAndMatches) {
  QvxRun miss = RunQvx({"lookup", Dict(), "dgo", "--json"});
  EXPECT_EQ(miss.code, 1);
  EXPECT_NE(miss.out.find("\"found\":false,\"suggestions\":[\"dog\"],\"nearest\":["),
            std::string::npos)
      << miss.out;
  QvxRun pattern = RunQvx({"lookup", Dict(), "dog?", "--json"});
  EXPECT_EQ(pattern.code, 0);
  // Entries count from 0 in dictionary order: a*b, cat, café and dog come before doge, hence 4.
  EXPECT_EQ(pattern.out,
            "{\"word\":\"dog?\",\"found\":true,\"matches\":[{\"entry\":4,\"headword\":\"doge\"}]}\n");
}

TEST_F(LookupMoreTest, AChangedDictionaryRenewsItsKeys) {
  // This has to miss: an exact hit returns without asking for the keys, and no sidecar would be
  // written.
  ASSERT_EQ(RunQvx({"lookup", Dict(), "zebr"}).code, 1);
  ASSERT_TRUE(fs::exists(Dict() + ".keys"));
  std::ofstream(dir_ / "w.tsv", std::ios::app) << "zebra\tA striped horse.\n";
  ASSERT_EQ(RunQvx({"build", (dir_ / "w.tsv").string(), Dict()}).code, 0);
  QvxRun r = RunQvx({"lookup", Dict(), "zebr"});
  // The heading is part of the match because zebra could also appear under the nearest headwords,
  // which don't need the keys.
  EXPECT_NE(r.out.find("perhaps you mean:\n  zebra\n"), std::string::npos) << r.out;
  // A damaged sidecar is made again, never trusted.
  std::ofstream(Dict() + ".keys", std::ios::binary) << "QVXKEYS1 and then nonsense";
  r = RunQvx({"lookup", Dict(), "zebr"});
  EXPECT_NE(r.out.find("perhaps you mean:\n  zebra\n"), std::string::npos) << r.out;
}

}  // namespace
