// qvx history and qvx mywords, run as the tool itself on files written by the
// history store and the word list.

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

#include "tools/qvx/qvx_run.h"
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/file_word_list.h"
#include "app/engine/history_store.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_system.h"


namespace {


// Gives each test an empty folder of its own. TearDown resets the clock because MyWords sets it,
// and the setting would otherwise carry over into later tests.
class QvxUserFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.Path();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { ClearClock(); }
  std::string File(const char* name) const { return dir_ + "/" + name; }

  TempFolder folder_{"qvxfiles"};
  std::string dir_;
};

// Writes two entries through HistoryStore and checks the tool's printout of the stored ring
// against them, including a word with letters outside ASCII. The last two lines fix the exit
// codes: 1 for a file that can't be read, 2 for a command line without its file.
TEST_F(QvxUserFilesTest, History) {
  HistoryStore h;
  h.Add(u"bond", 0);
  h.Add(u"équité", 7);
  ASSERT_EQ(h.Store(FromUtf8(File("fn_history"))), 0);
  QvxRun r = RunQvxLine("history '" + File("fn_history") + "'");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "head: 0\ntail: 1\ncursor: 0\ncount: 2\n"
            " 0  slot  0  entry 0        bond\n"
            " 1  slot  1  entry 7        équité\n");

  EXPECT_EQ(RunQvxLine("history '" + File("absent") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("history").code, 2);
}

// Each refused history file is named with the check it failed.
TEST_F(QvxUserFilesTest, HistoryRefusalsNameTheCheck) {
  HistoryStore h;
  h.Add(u"bond", 3);
  ASSERT_EQ(h.Store(FromUtf8(File("fn_history"))), 0);
  std::ifstream in(File("fn_history"), std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // The cases below patch fixed offsets and name this size in their messages, so a change of
  // format should fail here first.
  ASSERT_EQ(good.size(), 8104u);

  // One way to spoil the good file: four bytes overwritten at offset, then the length set to keep.
  // says is the message expected after the file's name.
  struct Case {
    const char* shows;
    size_t offset;  // where the four bytes go, or SIZE_MAX for none
    const char* patch;
    size_t keep;
    const char* says;
  };
  const size_t none = SIZE_MAX;
  // The patched numbers are little-endian, so the bytes BE BA 6C 03 are reported as 0x036CBABE.
  // The last case keeps the size, signature and version right and spoils only the count: with head
  // and tail both 0 the ring holds one entry, so a count of 2 contradicts them.
  const Case cases[] = {
      {"empty file", none, "", 0, "not a history file (0 bytes, no signature)"},
      {"other signature", 0, "\xBE\xBA\x6C\x03", 8104,
       "not a history file (signature 0x036CBABE, not 0xFADEBABE)"},
      {"version 2", 4, "\x02\x00\x00\x00", 8104,
       "history file version 2 is not supported (only 1)"},
      {"cut after head", none, "", 12, "damaged history file (12 bytes, not 8104)"},
      {"cut inside the slots", none, "", 8000, "damaged history file (8000 bytes, not 8104)"},
      {"one byte over", none, "", 8105, "damaged history file (8105 bytes, not 8104)"},
      {"count 2 for one tail", 20, "\x02\x00\x00\x00", 8104,
       "damaged history file (head 0, tail 0, cursor 0 and count 2 do not describe a ring)"},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    // The length 4 is passed because the patches contain zero bytes, at which a plain C string
    // would end.
    if (c.offset != none) bytes.replace(c.offset, 4, c.patch, 4);
    // Cuts the file or, for 8105, adds one zero byte.
    bytes.resize(c.keep);
    std::ofstream(File("damaged"), std::ios::binary | std::ios::trunc) << bytes;
    QvxRun r = RunQvxLine("history '" + File("damaged") + "'");
    EXPECT_EQ(r.code, 1) << c.shows;
    // A refused file must print nothing on standard output, not even the fields that could be
    // read.
    EXPECT_EQ(r.out, "") << c.shows;
    EXPECT_EQ(r.err, "qvx: " + File("damaged") + ": " + c.says + "\n") << c.shows;
  }
}

// Builds a small dictionary and a word list that refers to it by entry number, then prints the
// list plain, with headwords and as CSV. Entries count from 0 in the source's order, so bond is 0,
// equity 1 and yield 2.
TEST_F(QvxUserFilesTest, MyWords) {
  std::ofstream(File("words.tsv")) << "bond\tA debt.\nequity, \"common\"\tShares.\nyield\tIncome.\n";
  ASSERT_EQ(RunQvxLine("build '" + File("words.tsv") + "' '" + File("words.qvx") + "'").code, 0);

  // A fixed time makes the dates in the output predictable; it also appears below as the list's
  // seed.
  SetClock(86400);  // 1970-01-02 00:00:00
  auto list = CreateWordList(0, 1, u"", 200, u"Mine");
  list->AddWord(2);
  // Gives the two words different times: entry 2 is added at 00:00:00 and entry 1 at 00:01:01.
  // They are printed the other way round, so the list follows the entries and not the time of
  // adding.
  AdvanceClock(61);
  list->AddWord(1);
  list->SetMark(0, 0, 1);  // "equity, ..." sorts first by index
  ASSERT_EQ(list->StoreList(FromUtf8(File("mine.mwl"))), 0);

  QvxRun plain = RunQvxLine("mywords '" + File("mine.mwl") + "'");
  EXPECT_EQ(plain.code, 0);
  EXPECT_EQ(plain.out,
            "name: Mine\nversion: 1\nspare1: 0\n"
            "created: 1970-01-02 00:00:00 UTC (86400)\nspare2: 200\n"
            "sort-order: 4 (alphabetical)\nseed: 86400\ngoal: 30 days\ncount: 2\n"
            "   0  entry 1        added 1970-01-02 00:01:01 UTC  marked\n"
            "   1  entry 2        added 1970-01-02 00:00:00 UTC\n");

  // With a dictionary the headword ends each line, and an unmarked word leaves blanks in place of
  // "marked" so that the headwords line up.
  QvxRun named = RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary '" + File("words.qvx") + "'");
  EXPECT_EQ(named.code, 0);
  EXPECT_NE(named.out.find("UTC  marked  equity, \"common\"\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("UTC          yield\n"), std::string::npos) << named.out;

  // The options stand on both sides of the file here, so their place must not matter. A headword
  // with a comma or quotes is put in quotes, with its own quotes doubled, and lines end in CR LF.
  QvxRun csv = RunQvxLine("mywords --dictionary '" + File("words.qvx") + "' '" + File("mine.mwl") + "' --csv");
  EXPECT_EQ(csv.code, 0);
  EXPECT_EQ(csv.out,
            "headword,added,marked\r\n"
            "\"equity, \"\"common\"\"\",1970-01-02 00:01:01,yes\r\n"
            "yield,1970-01-02 00:00:00,no\r\n");

  // Without a dictionary there are no headwords to show, so the first column holds entry numbers
  // and its heading changes to match.
  QvxRun bare = RunQvxLine("mywords '" + File("mine.mwl") + "' --csv");
  EXPECT_EQ(bare.out, "entry,added,marked\r\n1,1970-01-02 00:01:01,yes\r\n2,1970-01-02 00:00:00,no\r\n");

  // A version other than 1 is named as the file holds it.
  std::ifstream stored(File("mine.mwl"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(stored)), {});
  for (const auto& [version, text] : {std::pair<std::string, std::string>{"\x02\x00\x00\x00", "2"},
                                      {"\xFF\xFF\xFF\xFF", "-1"}}) {
    bytes.replace(4, 4, version);
    std::ofstream(File("other.mwl"), std::ios::binary | std::ios::trunc) << bytes;
    QvxRun r = RunQvxLine("mywords '" + File("other.mwl") + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qvx: " + File("other.mwl") + ": MyWord list version " + text +
                         " is not supported\n");
  }

  // A file of another kind, a missing list and a missing dictionary each end with 1. The two lines
  // after them, with no list or no value for --dictionary, are usage errors and end with 2.
  EXPECT_EQ(RunQvxLine("mywords '" + File("words.qvx") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords '" + File("absent.mwl") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary '" + File("absent.qvx") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords").code, 2);
  EXPECT_EQ(RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary").code, 2);
}

}  // namespace
