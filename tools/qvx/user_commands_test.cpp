// qvx search and the user's dictionaries, run as a user would, with
// XDG_DATA_HOME pointed at a folder made here.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/search_index.h"
#include "tools/qvx/qvx_run.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own data folder holding one bundled dictionary (fin), one linked copy that
// the listing must leave out, and two of the reader's own (animals and rivers). The word "bank" is
// in both fin and rivers, so lookups over several dictionaries have something to find twice. Tests
// may rebuild or damage these files, as SetUp makes them afresh in a new folder.
class UserCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp_.Path().empty());
    data_ = fs::path(temp_.Path()) / "data";
    // The bundled file sits three folders below device, so the listing finds it only by going down
    // into subfolders.
    const fs::path bundled = data_ / "wordmere/device/Program Files/Maker/Finance";
    fs::create_directories(bundled);
    fs::create_directories(data_ / "wordmere/device/Dictionaries/copy");
    fs::create_directories(data_ / "wordmere/dictionaries");
    Build(bundled / "fin.qvx", "Finance Title",
          "bank\tA place that keeps money.\nbond\tA loan that pays interest.\n");
    // A dictionary the reader linked into its device folder is not the bundled one.
    Build(data_ / "wordmere/device/Dictionaries/copy/copy.qvx", "Copy Title", "copy\tA copy.\n");
    Build(data_ / "wordmere/dictionaries/animals.qvx", "Animals Title",
          "dog\tA loyal animal that barks.\ncat\tAn animal that purrs.\n"
          "wolf\tA wild animal, loyal to its pack.\n");
    Build(data_ / "wordmere/dictionaries/rivers.qvx", "Rivers Title",
          "bank\tThe land along a river.\n");
    // The environment belongs to the whole process, so TearDown has to take this out again or
    // later tests would see a folder that is gone.
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
  }
  void TearDown() override { unsetenv("XDG_DATA_HOME"); }

  // Writes a tab-separated source beside the output, with the "#" header lines first, and runs qvx
  // build on it. Building to a path that exists replaces that dictionary, which
  // TheIndexFollowsTheDictionary relies on. The source stays behind as "animals.qvx.tsv", which
  // doesn't end in ".qvx" and so isn't listed as a dictionary. A failed ASSERT here leaves only
  // this helper, not the test that called it.
  void Build(const fs::path& out, const std::string& title, const std::string& entries) {
    const fs::path source = out.string() + ".tsv";
    std::ofstream(source, std::ios::binary)
        << "#id: 3\n#name: N\n#title: " << title << "\n#rights: R\n#about: A\n" << entries;
    ASSERT_EQ(RunQvx({"build", source.string(), out.string()}).code, 0) << out;
  }
  std::string Animals() { return (data_ / "wordmere/dictionaries/animals.qvx").string(); }

  TempFolder temp_{"qvx_user_commands"};
  fs::path data_;
};

// The columns are name, title, number of entries and host path, separated by tabs. fin comes
// before animals, which shows that the bundled dictionary leads whatever its name, and the whole
// output is compared, so the linked copy would show up if it were listed.
TEST_F(UserCommandsTest, TheUserDictionariesAreTheBundledOneThenTheOwnByName) {
  QvxRun r = RunQvx({"dictionaries"});
  EXPECT_EQ(r.code, 0);
  const std::string d = data_.string() + "/wordmere/";
  EXPECT_EQ(r.out, "fin\tFinance Title\t2\t" + d + "device/Program Files/Maker/Finance/fin.qvx\n"
                   "animals\tAnimals Title\t3\t" + d + "dictionaries/animals.qvx\n"
                   "rivers\tRivers Title\t1\t" + d + "dictionaries/rivers.qvx\n");
}

TEST_F(UserCommandsTest, LookupWithoutAFileLooksInEach) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;
    std::string out;
  };
  // "bank" with both animals and rivers picked prints rivers alone: a dictionary without the word
  // adds no heading as long as another one has it. Only when all the picked ones miss does each
  // show its suggestions, with exit code 1.
  const std::vector<Case> cases = {
      {"found in one", {"lookup", "dog"}, 0, "== Animals Title ==\ndog\nA loyal animal that barks.\n"},
      {"found in two, each headed", {"lookup", "bank"}, 0,
       "== Finance Title ==\nbank\nA place that keeps money.\n\n"
       "== Rivers Title ==\nbank\nThe land along a river.\n"},
      {"-d picks", {"lookup", "-d", "RIVERS", "bank"}, 0, "== Rivers Title ==\nbank\nThe land along a river.\n"},
      {"-d takes a list", {"lookup", "-d", "animals,rivers", "bank"}, 0, "== Rivers Title ==\nbank\n"},
      {"a miss everywhere shows each", {"lookup", "-d", "animals", "dgo"}, 1,
       "== Animals Title ==\n\"dgo\" is not in the dictionary; perhaps you mean:\n  dog\n"},
      {"a file still comes first", {"lookup", Animals(), "cat"}, 0, "cat\nAn animal that purrs.\n"},
  };
  for (const Case& c : cases) {
    QvxRun r = RunQvx(c.args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    // Only as much output as the case spells out is compared, so a case may give just the
    // beginning. What follows it goes unchecked.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.what << "\n" << r.out;
  }
  QvxRun none = RunQvx({"lookup", "-d", "nowhere", "dog"});
  EXPECT_EQ(none.code, 1);
  // The message is the one from PickDictionaries with the tool's "qvx: " put before it.
  EXPECT_EQ(none.err, "qvx: no dictionary is named 'nowhere' (qvx dictionaries lists them)\n");
  QvxRun json = RunQvx({"lookup", "-d", "animals", "cat", "--json"});
  // 74 is the length of the expected text up to the comma after "found":true. It has to change
  // along with that text, while fields after it may change freely.
  EXPECT_EQ(json.out.substr(0, 74),
            "{\"dictionary\":\"animals\",\"title\":\"Animals Title\",\"word\":\"cat\",\"found\":true,");
}

TEST_F(UserCommandsTest, SearchFindsEveryWordAndMarksIt) {
  struct Case {
    const char* what;
    std::vector<std::string> terms;
    int code;
    std::string out;
  };
  // "loyal" is in both dog and wolf but "barks" only in dog, so a search that took either word
  // would show wolf as well. The last case passes characters that FTS5 treats as operators or
  // quotes: they must lead to an ordinary miss with exit code 1, not to a syntax error.
  const std::vector<Case> cases = {
      {"every word must be there", {"loyal", "barks"}, 0, "dog\n    A *loyal* animal that *barks*.\n"},
      {"a phrase", {"wild animal"}, 0, "wolf\n    A *wild animal*, loyal to its pack.\n"},
      {"a phrase out of order finds nothing", {"animal wild"}, 1, "no definition holds every word\n"},
      {"a word's beginning", {"purr*"}, 0, "cat\n    An animal that *purrs*.\n"},
      {"query syntax is only text", {"NEAR(dog", "\"", "OR", "-x"}, 1, "no definition holds every word\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"search", Animals()};
    args.insert(args.end(), c.terms.begin(), c.terms.end());
    QvxRun r = RunQvx(args);
    EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
    // As in the lookup test, only the beginning of the output is compared.
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.what << "\n" << r.out;
  }
  QvxRun both = RunQvx({"search", Animals(), "loyal"});
  // Both definitions hold "loyal"; the test asks only that both are shown and leaves their order
  // open.
  EXPECT_NE(both.out.find("dog\n"), std::string::npos);
  EXPECT_NE(both.out.find("wolf\n"), std::string::npos);
  // With no file named, the search goes through the user's dictionaries. The whole output is
  // compared, so those without a match must print nothing, neither a heading nor a miss.
  QvxRun all = RunQvx({"search", "land"});
  EXPECT_EQ(all.out, "== Rivers Title ==\nbank\n    The *land* along a river.\n");
}

// A file named on the command line is named as the user's dictionaries are:
// without its ".qvx" in any letter case.
TEST_F(UserCommandsTest, ANamedFileIsNamedWithoutItsExtensionInAnyCase) {
  const struct {
    const char* file;
    const char* name;
  } cases[] = {{"Birds.qvx", "Birds"}, {"Birds.QVX", "Birds"}, {"Birds.Qvx", "Birds"}};
  for (const auto& c : cases) {
    // Lies outside the data folder, so the dictionary can be reached only by its path and not
    // through the user's listing.
    const fs::path file = fs::path(temp_.Path()) / c.file;
    Build(file, "Birds Title", "wren\tA small brown bird.\n");
    QvxRun r = RunQvx({"search", file.string(), "brown", "--json"});
    EXPECT_EQ(r.code, 0) << c.file << "\n" << r.err;
    // rfind with position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(r.out.rfind(std::string("{\"dictionary\":\"") + c.name + "\",", 0), 0u)
        << c.file << "\n" << r.out;
    // Where the file system ignores case the three spellings are one file, so each is removed
    // before the next is built.
    fs::remove(file);
  }
}

// Takes an index through two changes made behind its back: first its dictionary is rebuilt, then
// the index file itself is overwritten. Both times a plain search, with no qvx index run in
// between, must give the right answer.
TEST_F(UserCommandsTest, TheIndexFollowsTheDictionary) {
  ASSERT_EQ(RunQvx({"index", Animals()}).code, 0);
  ASSERT_TRUE(fs::exists(Animals() + ".fts"));
  // "howls" isn't in the first build. This miss proves that the hit below comes from the rebuilt
  // dictionary.
  EXPECT_EQ(RunQvx({"search", Animals(), "howls"}).code, 1);
  // Replaces the dictionary and leaves the .fts file from the old one beside it.
  Build(Animals(), "Animals Title", "dog\tA loyal animal that howls.\n");
  QvxRun r = RunQvx({"search", Animals(), "howls"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "dog\n    A loyal animal that *howls*.\n");
  // A damaged index is made again, never read as it is.
  std::ofstream(Animals() + ".fts", std::ios::binary) << "SQLite format 3 but not really";
  r = RunQvx({"search", Animals(), "howls"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "dog\n    A loyal animal that *howls*.\n");
}

// Words in so many definitions that bm25 would score most of the dictionary
// are answered in the index's stored order: the definitions with the fewest
// words first, ties by first entry. Below that count, bm25 as ever. Here
// the count is 3 (GCIDE's is kCommonMatches), where "the" is in four.
TEST_F(UserCommandsTest, VeryCommonWordsAreRankedFewestWordsFirst) {
  const std::string file = (fs::path(temp_.Path()) / "common.qvx").string();
  Build(file, "Common Title",
        "alpha\tOf the long river of the north.\n"  // 7 words, "the" twice
        "beta\tThe seashore.\n"                     // 2 words, first of the two
        "delta\tA bird of the marsh.\n"             // 5 words
        "epsilon\tNo such word here.\n"
        "gamma\tThe sea.\n");                       // 2 words, fewer bytes than beta
  ASSERT_EQ(RunQvx({"index", file}).code, 0);
  // Runs the search directly, as the count that makes a word common is a parameter there, and
  // joins the headwords in ranked order with spaces. The limit of 10 is above the five entries, so
  // no match is cut off.
  auto headwords = [&](const std::vector<std::string>& terms, int common) {
    std::vector<qvx::SearchHit> hits;
    std::string error;
    EXPECT_TRUE(qvx::Search(file, terms, 10, "*", "*", &hits, &error, common)) << error;
    std::string out;
    for (const qvx::SearchHit& h : hits) out += (out.empty() ? "" : " ") + h.headword;
    return out;
  };
  struct Case {
    const char* what;
    std::vector<std::string> terms;
    int common;
    std::string headwords;
  };
  // With the count at 3, "river" is in one definition and keeps the query on bm25. With the count
  // at 2, "of" is in two (alpha and delta) and "the" in four, so both are common: the stored order
  // puts delta with 5 words before alpha with 7, and beta and gamma drop out for want of "of".
  const std::vector<Case> cases = {
      // bm25 puts alpha ("the" twice in 7 words) over delta (once in 5).
      {"bm25 below the count", {"the"}, qvx::kCommonMatches, "beta gamma alpha delta"},
      {"fewest words first at the count", {"the"}, 3, "beta gamma delta alpha"},
      {"a rarer word keeps bm25", {"the", "river"}, 3, "alpha"},
      {"every word must still be there", {"of", "the"}, 2, "delta alpha"},
  };
  for (const Case& c : cases) EXPECT_EQ(headwords(c.terms, c.common), c.headwords) << c.what;
  // beta and gamma lead in both rankings above, so this result doesn't depend on the count the
  // command uses.
  QvxRun limited = RunQvx({"search", file, "the", "--limit", "2"});
  EXPECT_EQ(limited.out, "beta\n    *The* seashore.\ngamma\n    *The* sea.\n");
}

// The ranking below the count is FTS5's own bm25, to the order of equal
// scores, also where a word's count comes from the index's words table (here
// "the", in 520 of 1300 definitions; "rare" in 100; their repetitions and
// the lengths varied apart, so that each word's weight decides the order).
TEST_F(UserCommandsTest, TypicalQueriesRankAsFts5sOwnBm25) {
  const std::string file = (fs::path(temp_.Path()) / "many.qvx").string();
  std::string entries;
  for (int k = 0; k < 1300; ++k) {
    // True for two values of k in five, 520 of 1300; the next line is true for 100 of them.
    const bool the = k % 5 < 2;
    const bool rare = k % 13 == 0;
    std::string definition = the ? "The" : "A";
    if (rare) definition += (k / 13) % 2 ? " rare rare" : " rare";
    definition += " word";
    // Adds "the" up to two more times, so it occurs one to three times where it occurs at all.
    for (int i = 0; the && i < (k / 5) % 3; ++i) definition += " of the list";
    if (k % 7 == 0) definition += " and more words here";
    // Counting from 10000 keeps the headwords equally long, so they sort in the order of k. The
    // number at the end makes each definition's text different from the others.
    entries += "w" + std::to_string(10000 + k) + "\t" + definition + ", " + std::to_string(k) + ".\n";
  }
  Build(file, "Many Title", entries);
  ASSERT_EQ(RunQvx({"index", file}).code, 0);
  // "rare" alone matches 100 definitions, and together with "the" 40, so both queries have more
  // matches than the limit of 25 and the cut-off is tested as well.
  for (const std::vector<std::string>& terms : std::vector<std::vector<std::string>>{{"rare", "the"}, {"rare"}}) {
    std::vector<qvx::SearchHit> hits;
    std::string error;
    ASSERT_TRUE(qvx::Search(file, terms, 25, "*", "*", &hits, &error)) << error;
    std::vector<int> got;
    for (const qvx::SearchHit& h : hits) got.push_back(h.entry);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((file + ".fts").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Asks the index file itself for the reference order. bm25() gives better matches lower
    // values, so ascending order puts the best first. A text can belong to several entries, and
    // the lowest one stands for it. No second sort key is given: equal scores come as FTS5 yields
    // them, and the search has to agree even there.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT (SELECT min(entry) FROM entries WHERE body = t.rowid) FROM texts AS t"
                                 " WHERE texts MATCH ?1 ORDER BY bm25(texts) LIMIT 25",
                                 -1, &st, nullptr),
              SQLITE_OK);
    // Uses the same match text the search builds from these terms, so the two sides can differ
    // only in ranking.
    const std::string query = qvx::SearchQuery(terms);
    sqlite3_bind_text(st, 1, query.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<int> want;
    while (sqlite3_step(st) == SQLITE_ROW) want.push_back(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Two empty lists would be equal too; this makes sure there was something to compare.
    EXPECT_EQ(got.size(), 25u);
    EXPECT_EQ(got, want) << query;
  }
}

// An index of an older format (its bodies in another order) is made again.
TEST_F(UserCommandsTest, AnIndexOfAnOlderFormatIsMadeAgain) {
  ASSERT_EQ(RunQvx({"index", Animals()}).code, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((Animals() + ".fts").c_str(), &db), SQLITE_OK);
  // Changes only the stored version number. The rest of the index still fits the dictionary, so
  // the version alone must cause the rebuild.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = 2 WHERE key = 'version'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Closed before the search, which has to open and replace the same file.
  sqlite3_close(db);
  QvxRun r = RunQvx({"search", Animals(), "purrs"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find("indexing"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "cat\n    An animal that *purrs*.\n");
  // No message the second time: the index made by the search before was kept and is current.
  EXPECT_EQ(RunQvx({"search", Animals(), "purrs"}).err, "");
}

}  // namespace
