// The Study page through the whole program: next and previous around both
// ends, a shuffle stored in the list file and kept across a restart,
// Show/Hide, More, Copy with the definition shown and hidden, the empty
// list, and the position after words were removed on the MyWord page.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

// The times written into the list files are counted back from this fixed moment, in seconds, so
// they don't depend on the day the tests run.
constexpr int32_t kNow = 1700000000;
constexpr int32_t kDay = 86400;

// Screen places: the page starts at y 48, the card's client area at (21, 52).
const std::string kStudyTab = "tap 72 37\n";
const std::string kMyWordTab = "tap 120 37\n";
const std::string kShuffle = "tap 221 66\n";
const std::string kPrevious = "tap 34 159\n";
const std::string kNext = "tap 221 159\n";
const std::string kShowHide = "tap 129 160\n";
const std::string kMore = "tap 130 283\n";
// This place belongs to the MyWord page, so a script has to tap kMyWordTab before it.
const std::string kRemove = "tap 50 284\n";
const std::string kCopy = "key ctrl+c\n";

// Writes the list in the order given, with one time added for every entry, a day before kNow.
// ASSERT_TRUE needs a function that returns void, and its failure ends this helper rather than the
// calling test.
void WriteList(const Device& device, const std::vector<int32_t>& entries) {
  WordListFile list;
  list.created = kNow - 10 * kDay;
  for (const int32_t entry : entries) list.entries.push_back({entry, kNow - kDay});
  ASSERT_TRUE(WriteDefaultWordList(device, list));
}

// Keeps the order of the list in the state, so comparing two results compares the order as well as
// the words.
std::vector<int> Entries(const Json& state) {
  std::vector<int> out;
  const Json& list = state["wordList"]["entries"];
  for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]["entry"].Int());
  return out;
}

TEST(PagesStudy, NextAndPreviousWrapAtBothEnds) {
  Device device;
  WriteList(device, {10, 20, 30});
  const RunResult run = RunOk(device, kStudyTab + "state\n" + kPrevious + "state\n" + kNext +
                                          "state\n" + kNext + "state\n");
  ASSERT_EQ(run.states.size(), 4u);
  // Pairs of studyIndex and studyWord, one for each state. Previous from index 0 wraps to 2 (word
  // 30), Next from there wraps back to 0 (word 10), and one more Next is a plain step to 1 (word
  // 20).
  const int expected[][2] = {{0, 10}, {2, 30}, {0, 10}, {1, 20}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(run.State(i)["studyIndex"].Int(), expected[i][0]) << i;
    EXPECT_EQ(run.State(i)["studyWord"].Int(), expected[i][1]) << i;
  }
  EXPECT_EQ(run.State(0)["visiblePage"].text, "study");
}

TEST(PagesStudy, AShuffleIsStoredAndSurvivesARestart) {
  Device device;
  WriteList(device, {10, 20, 30, 40, 50, 60, 70, 80});
  // Next moves to index 1 before the shuffle, so the index 0 expected below shows that shuffling
  // goes back to the start.
  const RunResult first =
      RunOk(device, "clock " + std::to_string(kNow) + "\n" + kStudyTab + kNext + kShuffle + "state\n");
  ASSERT_EQ(first.states.size(), 1u);
  EXPECT_EQ(first.State(0)["wordList"]["sortOrder"].Int(), 16);
  EXPECT_EQ(first.State(0)["studyIndex"].Int(), 0);
  const std::vector<int> shuffled = Entries(first.State(0));
  EXPECT_EQ(first.State(0)["studyWord"].Int(), shuffled[0]);
  // A shuffle that happened to leave all eight words in place would fail here, one order out of
  // 40320.
  EXPECT_NE(shuffled, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80}));
  // A second run on the same Device, with no shuffle in its script, so the order can only come
  // from what the first run stored. The first state is taken before any tap, the second after the
  // MyWord page opens, which must not sort the list again.
  const RunResult second = RunOk(device, "state\n" + kMyWordTab + "state\n");
  ASSERT_EQ(second.states.size(), 2u);
  EXPECT_EQ(second.State(0)["wordList"]["sortOrder"].Int(), 16);
  EXPECT_EQ(Entries(second.State(0)), shuffled);
  EXPECT_EQ(Entries(second.State(1)), shuffled) << "the MyWord page shows the same order";
}

TEST(PagesStudy, ShowHideMoreAndCopy) {
  Device device;
  WriteList(device, {10, 20});
  const RunResult run = RunOk(device, kStudyTab + kCopy + "state\n" + kShowHide +
                                          "shot pages_study_shown.png\nstate\n" + kCopy + "state\n" +
                                          kShowHide + "shot pages_study_hidden.png\nstate\n" +
                                          kShowHide + kMore + "state\n");
  ASSERT_EQ(run.states.size(), 5u);
  // Copy was pressed while the definition was hidden, yet the clipboard must hold the definition
  // too.
  const Json& hidden = run.State(0);
  EXPECT_EQ(hidden["definitionHidden"].Int(), 1);
  EXPECT_EQ(hidden["studyDefinition"].text, "");
  const std::string copied = hidden["clipboard"].text;
  EXPECT_NE(copied.find("\r\n"), std::string::npos);
  EXPECT_NE(copied.find("\r\n\xC2\xA9"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("&#169;"), std::string::npos);

  const Json& shown = run.State(1);
  EXPECT_EQ(shown["definitionHidden"].Int(), 0);
  EXPECT_FALSE(shown["studyDefinition"].text.empty());
  EXPECT_EQ(run.State(2)["studyDefinition"].text, shown["studyDefinition"].text)
      << "Copy renders the shown definition again";
  // The copied text is the same whether the definition is shown or hidden.
  EXPECT_EQ(run.State(2)["clipboard"].text, copied);
  EXPECT_EQ(run.State(3)["definitionHidden"].Int(), 1);
  EXPECT_EQ(run.State(3)["studyDefinition"].text, "");

  const Json& more = run.State(4);
  EXPECT_EQ(more["visiblePage"].text, "lookup");
  EXPECT_EQ(more["screenMode"].Int(), 2);
  // Neither Copy nor Show/Hide moves the position, so More opens the first word.
  EXPECT_EQ(more["currentEntry"].Int(), 10);
}

TEST(PagesStudy, AnEmptyListHasNoPosition) {
  Device device;
  WriteList(device, {});
  const RunResult run = RunOk(device, kStudyTab + kShowHide + "state\n");
  ASSERT_EQ(run.states.size(), 1u);
  // With no words, -1 stands for both the index and the word, as 0 would be a valid index.
  EXPECT_EQ(run.State(0)["studyIndex"].Int(), -1);
  EXPECT_EQ(run.State(0)["studyWord"].Int(), -1);
  EXPECT_EQ(run.State(0)["definitionHidden"].Int(), 1) << "Show/Hide is hidden: the tap missed";
}

TEST(PagesStudy, ThePositionIsFixedAfterRemovals) {
  Device device;
  WriteList(device, {10, 20, 30, 40, 50});
  // Study the last word, then remove every word but the first two.
  const std::string boxes = "tap 30 104\ntap 30 120\ntap 30 136\n";
  // Previous from index 0 wraps to the last word, index 4. The boxes lie 16 pixels apart, and y
  // 104, 120 and 136 are rows 2 to 4, so words 30, 40 and 50 go.
  const RunResult run = RunOk(device, kStudyTab + kPrevious + "state\n" + kMyWordTab + boxes +
                                          kRemove + kStudyTab + "state\n");
  ASSERT_EQ(run.states.size(), 2u);
  EXPECT_EQ(run.State(0)["studyIndex"].Int(), 4);
  EXPECT_EQ(run.State(1)["wordList"]["count"].Int(), 2);
  // The old index 4 is past the end of the two words left, so the position must fall on the last
  // of them, index 1, word 20.
  EXPECT_EQ(run.State(1)["studyIndex"].Int(), 1);
  EXPECT_EQ(run.State(1)["studyWord"].Int(), 20);
}

}  // namespace
