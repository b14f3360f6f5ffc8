// qvx history and qvx mywords, run as the tool itself on files written by the
// history store and the word list.

#include <gtest/gtest.h>

#include "platform/sys/temp_folder.h"

#include "tools/qvx/qvx_run.h"
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/history_store.h"
#include "app/mywords/file_word_list.h"
#include "platform/sys/clock.h"
#include "platform/sys/file_system.h"


namespace {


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

  std::ofstream(File("bad")) << "not a history";
  EXPECT_EQ(RunQvxLine("history '" + File("bad") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("history '" + File("absent") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("history").code, 2);
}

TEST_F(QvxUserFilesTest, MyWords) {
  std::ofstream(File("words.tsv")) << "bond\tA debt.\nequity, \"common\"\tShares.\nyield\tIncome.\n";
  ASSERT_EQ(RunQvxLine("build '" + File("words.tsv") + "' '" + File("words.qvx") + "'").code, 0);

  SetClock(86400);  // 1970-01-02 00:00:00
  auto list = CreateWordList(0, 1, u"", 200, u"Mine");
  list->AddWord(2);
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

  QvxRun named = RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary '" + File("words.qvx") + "'");
  EXPECT_EQ(named.code, 0);
  EXPECT_NE(named.out.find("UTC  marked  equity, \"common\"\n"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("UTC          yield\n"), std::string::npos) << named.out;

  QvxRun csv = RunQvxLine("mywords --dictionary '" + File("words.qvx") + "' '" + File("mine.mwl") + "' --csv");
  EXPECT_EQ(csv.code, 0);
  EXPECT_EQ(csv.out,
            "headword,added,marked\r\n"
            "\"equity, \"\"common\"\"\",1970-01-02 00:01:01,yes\r\n"
            "yield,1970-01-02 00:00:00,no\r\n");

  QvxRun bare = RunQvxLine("mywords '" + File("mine.mwl") + "' --csv");
  EXPECT_EQ(bare.out, "entry,added,marked\r\n1,1970-01-02 00:01:01,yes\r\n2,1970-01-02 00:00:00,no\r\n");

  EXPECT_EQ(RunQvxLine("mywords '" + File("words.qvx") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords '" + File("absent.mwl") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary '" + File("absent.qvx") + "'").code, 1);
  EXPECT_EQ(RunQvxLine("mywords").code, 2);
  EXPECT_EQ(RunQvxLine("mywords '" + File("mine.mwl") + "' --dictionary").code, 2);
}

}  // namespace
