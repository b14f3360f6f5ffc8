// The MyWord page through the whole program: words added on the Lookup page,
// the sort orders of the header, marks, Remove and Cancel, paging, a word
// opened on the Lookup page and Back, the goal dialog and the goal bars.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

constexpr int32_t kNow = 1700000000;
constexpr int32_t kDay = 86400;
constexpr COLORREF kGreen = RGB(0, 65, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTriangleOn = RGB(96, 144, 80);
constexpr COLORREF kTriangleOff = RGB(176, 208, 192);

// Screen places. The page starts at y 48; the list at (21, 49), its header
// 15 pixels high, its rows 16 apart; x1 = 41 and x2 = 165 on the screen.
const std::string kLookupTab = "tap 20 37\n";
const std::string kStudyTab = "tap 72 37\n";
const std::string kMyWordTab = "tap 120 37\n";
const std::string kSearch = "tap 90 60\n";
const std::string kClear = "tap 199 60\n";
const std::string kMyWordBox = "tap 170 263\n";
const std::string kToolBack = "tap 88 307\n";
const std::string kWordHeader = "tap 100 56\n";
const std::string kGoalHeader = "tap 190 56\n";
const std::string kRemove = "tap 50 284\n";
const std::string kCancel = "tap 120 284\n";
const std::string kPref = "tap 200 284\n";
const std::string kPageDown = "tap 228 243\n";
constexpr int kHeaderBottom = 48 + 1 + 15;
constexpr int kX2 = 21 + 144;
constexpr int kRight = 21 + 201;

int RowY(int k) { return kHeaderBottom + 1 + 16 * k + 7; }
std::string Box(int k) { return "tap 30 " + std::to_string(RowY(k)) + "\n"; }
std::string Word(int k) { return "tap 80 " + std::to_string(RowY(k)) + "\n"; }
// Types text into the Lookup page's search field, opens the first row and
// puts it on the MyWord list.
std::string AddFromLookup(const std::string& text) {
  return kLookupTab + kClear + kSearch + "type " + text + "\ntap 60 81\n" + kMyWordBox;
}

// A MyWord list file with the given (entry, time added) entries, order 4.
void WriteList(const Device& device, const std::vector<std::pair<int32_t, int32_t>>& entries,
               int32_t order = 4, int32_t goalDays = 30) {
  WordListFile list;
  list.created = kNow - 100 * kDay;
  list.sortOrder = order;
  list.goal = goalDays;
  list.name = u"Default List";
  list.entries = entries;
  ASSERT_TRUE(WriteDefaultWordList(device, list));
}

std::vector<int> Entries(const Json& state) {
  std::vector<int> out;
  const Json& list = state["wordList"]["entries"];
  for (size_t i = 0; i < list.size(); ++i) out.push_back(list[i]["entry"].Int());
  return out;
}

TEST(PagesMyWord, WordsAddedOnTheLookupPageShowAndSortByTheHeader) {
  Device device;
  const std::string clock = "clock " + std::to_string(kNow) + "\n";
  const RunResult run = RunOk(
      device, clock + AddFromLookup("bond") + "clock " + std::to_string(kNow + 10) + "\n" +
                  AddFromLookup("equity") + "clock " + std::to_string(kNow + 20) + "\n" +
                  AddFromLookup("loan") + kMyWordTab + "state\n" + kWordHeader + "state\n" +
                  Box(0) + Box(2) + "shot pages_mywords_sorted.png\nstate\n" + kGoalHeader +
                  "state\n" + kGoalHeader + "state\n" + kWordHeader + "state\n");
  ASSERT_EQ(run.states.size(), 6u);
  const std::vector<int> added = Entries(run.State(0));
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(run.State(0)["visiblePage"].text, "myword");
  EXPECT_EQ(run.State(0)["wordList"]["sortOrder"].Int(), 4);
  EXPECT_LT(added[0], added[1]);
  EXPECT_LT(added[1], added[2]);
  EXPECT_EQ(run.State(1)["wordList"]["sortOrder"].Int(), 8);
  EXPECT_EQ(Entries(run.State(1)), (std::vector<int>{added[2], added[1], added[0]}));
  EXPECT_EQ(run.State(2)["wordList"]["entries"][0]["mark"].Int(), 1);
  EXPECT_EQ(run.State(2)["wordList"]["entries"][1]["mark"].Int(), 0);
  EXPECT_EQ(run.State(2)["wordList"]["entries"][2]["mark"].Int(), 1);
  EXPECT_EQ(run.State(3)["wordList"]["sortOrder"].Int(), 2);
  EXPECT_EQ(run.State(4)["wordList"]["sortOrder"].Int(), 1);
  EXPECT_EQ(run.State(5)["wordList"]["sortOrder"].Int(), 4);

  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/pages_mywords_sorted.png", &shot));
  // Z to A: the down triangle at x2 is lit, the up one not.
  EXPECT_EQ(shot.At(kX2 - 8, kHeaderBottom - 5), kTriangleOn);
  EXPECT_EQ(shot.At(kX2 - 7, kHeaderBottom - 10), kTriangleOff);
  // The strip and the banner's ground on the left.
  EXPECT_EQ(shot.At(5, 60), kGreen);
}

TEST(PagesMyWord, RemoveAndCancel) {
  Device device;
  WriteList(device, {{10, kNow}, {20, kNow}, {30, kNow}, {40, kNow}, {50, kNow}});
  const RunResult run =
      RunOk(device, kMyWordTab + Box(1) + Box(2) + kRemove + "state\n" + Box(0) + Box(2) +
                        kCancel + "state\n" + Box(0) + Box(1) + Box(2) + "state\n" + kRemove +
                        "shot emptied.png\nstate\n");
  ASSERT_EQ(run.states.size(), 4u);
  EXPECT_EQ(Entries(run.State(0)), (std::vector<int>{10, 40, 50}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.State(1)["wordList"]["entries"][i]["mark"].Int(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run.State(2)["wordList"]["entries"][i]["mark"].Int(), 1);
  EXPECT_EQ(run.State(3)["wordList"]["count"].Int(), 0);
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/emptied.png", &shot));
  EXPECT_EQ(shot.At(30, RowY(0)), kWhite) << "no rows are left";
}

TEST(PagesMyWord, PageDownOnThirtyEntriesStopsAtTheLastPage) {
  Device device;
  std::vector<std::pair<int32_t, int32_t>> entries;
  for (int i = 0; i < 30; ++i) entries.push_back({100 + i, kNow});
  WriteList(device, entries);
  const RunResult run = RunOk(device, kMyWordTab + "state\n" + kPageDown + "state\n" + kPageDown +
                                          "state\n" + kPageDown + "state\n");
  ASSERT_EQ(run.states.size(), 4u);
  EXPECT_EQ(run.State(0)["myWordFirstRow"].Int(), 0);
  const int page = run.State(1)["myWordFirstRow"].Int();
  EXPECT_GT(page, 5);
  EXPECT_EQ(run.State(2)["myWordFirstRow"].Int(), std::min(2 * page, 30 - page));
  EXPECT_EQ(run.State(3)["myWordFirstRow"].Int(), 30 - page);
}

TEST(PagesMyWord, AWordOpensOnTheLookupPageAndBackReturns) {
  Device device;
  WriteList(device, {{10, kNow}, {20, kNow}});
  const RunResult run = RunOk(device, kMyWordTab + Word(1) + "state\n" + kToolBack + "state\n");
  ASSERT_EQ(run.states.size(), 2u);
  EXPECT_EQ(run.State(0)["visiblePage"].text, "lookup");
  EXPECT_EQ(run.State(0)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(0)["currentEntry"].Int(), 20);
  EXPECT_EQ(run.State(1)["visiblePage"].text, "myword");
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 4);
}

TEST(PagesMyWord, TheGoalDialogKeepsTheGoalWithinOneToNinetyNine) {
  Device device;
  // The dialog sits at the foot of the screen: its box's edit part at
  // (110, 271), OK at (207, 271).
  const std::string clear = kPref + "tap 110 271\nkey END\nkey BACK\nkey BACK\n";
  const std::string ok = "tap 207 271\n";
  const RunResult run = RunOk(device, kMyWordTab + clear + "type 150\nstate\n" + ok + "state\n" +
                                          clear + "type 0\n" + ok + "state\n" + clear +
                                          "type 42\n" + ok + clear + "state\n" + ok + "state\n");
  ASSERT_EQ(run.states.size(), 5u);
  EXPECT_EQ(run.State(0)["modal"].text, "Preference");
  EXPECT_EQ(run.State(0)["modalTexts"][3].text, "99") << "the label follows at once";
  EXPECT_EQ(run.State(1)["goal"].Int(), 99);
  EXPECT_EQ(run.State(1)["wordList"]["goal"].Int(), 99);
  EXPECT_EQ(run.State(2)["goal"].Int(), 1);
  EXPECT_EQ(run.State(3)["modalTexts"][5].text, "") << "empty while the focus stays";
  EXPECT_EQ(run.State(4)["goal"].Int(), 1) << "an empty goal becomes 1 when OK takes the focus";
  EXPECT_TRUE(run.State(4)["modal"].IsNull());
}

TEST(PagesMyWord, GoalBarsCountTheDaysSinceAdding) {
  Device device;
  WriteList(device, {{10, kNow - 40 * kDay}, {20, kNow}}, 1);
  RunOk(device, "clock " + std::to_string(kNow) + "\n" + kMyWordTab + "shot bars.png\n");
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/bars.png", &shot));
  // Oldest first: row 0 is older than the goal (full), row 1 added now (empty).
  EXPECT_EQ(shot.At(kRight - 6, RowY(0)), kGreen);
  EXPECT_EQ(shot.At(kRight - 6, RowY(1)), kWhite);
  EXPECT_EQ(shot.At(kX2 + 5, RowY(1)), kWhite);
}

}  // namespace
