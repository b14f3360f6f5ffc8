// Start-up and shut-down of the whole program: the first screen, a missing
// dictionary, damaged files, the files written at quit and read again, and
// a storage card holding the program's folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_points.h"

namespace {

constexpr COLORREF kDarkGreen = RGB(0, 65, 0);
constexpr COLORREF kGrey = RGB(156, 156, 156);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(Startup, FirstScreenShowsTheLookupTabAndTheCommandBar) {
  Device device;
  const RunResult run = device.Run("clock 1700000000\nstate\nshot start.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json& s = run.State(0);
  EXPECT_EQ(s["screenMode"].Int(), 1);
  EXPECT_EQ(s["previousScreenMode"].Int(), 1);
  EXPECT_EQ(s["textSize"].Int(), 14);
  EXPECT_EQ(s["lookupView"].Int(), 1);
  EXPECT_EQ(s["largeText"].Int(), 0);
  EXPECT_EQ(s["currentEntry"].Int(), -1);
  EXPECT_EQ(s["tab"].Int(), 0);
  EXPECT_EQ(s["visiblePage"].text, "lookup");
  EXPECT_FALSE(s["sip"].boolean);
  EXPECT_TRUE(s["modal"].IsNull());
  EXPECT_TRUE(s["clipboard"].IsNull());
  EXPECT_EQ(s["history"].size(), 0u);
  EXPECT_EQ(s["wordList"]["count"].Int(), 0);
  EXPECT_EQ(s["wordList"]["name"].text, "Default List");
  EXPECT_EQ(s["goal"].Int(), s["wordList"]["goal"].Int());
  EXPECT_EQ(s["cardIndex"].Int(), -1);

  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/start.png", &shot));
  ASSERT_EQ(shot.width, 240);
  ASSERT_EQ(shot.height, 320);
  // The selected Lookup tab is dark green inside a white frame; Study and
  // MyWord are grey; the page ground below the row is dark green.
  EXPECT_EQ(shot.At(kLookupTab.x, 44), kDarkGreen);
  EXPECT_EQ(shot.At(kStudyTab.x, 44), kGrey);
  EXPECT_EQ(shot.At(kMyWordTab.x, 44), kGrey);
  EXPECT_EQ(shot.At(0, 30), kWhite);        // the selected tab's frame
  EXPECT_EQ(shot.At(200, 37), kWhite);      // right of the tabs
  EXPECT_GT(shot.Count(kDarkGreen, 0, 47, 240, 49), 200);  // the band over the page
  // The command bar holds the tool images: the Back arrow is dark green.
  EXPECT_GT(shot.Count(kDarkGreen, 85, 298, 101, 314), 20);
}

TEST(Startup, MissingDictionaryShowsItsMessageAndExitsWithOne) {
  Device device;
  std::filesystem::remove(device.InstallFolder() + "/Kestrel_Finance.qvx");
  const RunResult run = device.Run("state\nkey RETURN\nstate\n");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  ASSERT_EQ(run.states.size(), 1u) << run.out;
  const std::string& message = run.State(0)["modal"].text;
  EXPECT_EQ(message.rfind("No dictionary files were found!\n\nPlease see the User Guide", 0), 0u)
      << message;
  EXPECT_NE(message.find("please contact support@wordmere.example."), std::string::npos);
  EXPECT_EQ(message.find("%s"), std::string::npos);
  // Nothing was written on the way out.
  EXPECT_FALSE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
  EXPECT_FALSE(HostFileExists(device.InstallFolder() + "/fn_history"));
}

// A run that looks up the first headword and puts it on the MyWord list.
std::string LookUpAndKeepFirstRow() {
  return "clock 1700000000\n" + Tap(kFirstRow) + Tap(kMyWordBox) + "state\nquit\n";
}

TEST(Startup, HistoryAndListAreWrittenAtQuitAndReadAtTheNextStart) {
  Device device;
  const RunResult first = device.Run(LookUpAndKeepFirstRow());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Json& shown = first.State(0);
  ASSERT_EQ(shown["history"].size(), 1u) << first.out;
  EXPECT_EQ(shown["history"][0]["entry"].Int(), 0);
  ASSERT_EQ(shown["wordList"]["count"].Int(), 1);
  EXPECT_EQ(shown["wordList"]["entries"][0]["time"].Int(), 1700000000);
  EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_history"));
  EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));

  const RunResult second = device.Run("state\n");
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const Json& read = second.State(0);
  ASSERT_EQ(read["history"].size(), 1u);
  EXPECT_EQ(read["history"][0]["entry"].Int(), 0);
  EXPECT_EQ(read["history"][0]["text"].text, shown["history"][0]["text"].text);
  ASSERT_EQ(read["wordList"]["count"].Int(), 1);
  EXPECT_EQ(read["wordList"]["entries"][0]["entry"].Int(), 0);
  EXPECT_EQ(read["wordList"]["entries"][0]["time"].Int(), 1700000000);
}

TEST(Startup, DamagedListIsKeptAsBadAndANewListIsWritten) {
  Device device;
  const std::string list = device.InstallFolder() + "/fn_default.mwl";
  const std::string damaged = "not a word list at all";
  ASSERT_TRUE(WriteHostFile(list, damaged));
  const RunResult run = device.Run("state\nquit\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.State(0)["modal"].IsNull());
  EXPECT_EQ(run.State(0)["wordList"]["name"].text, "Default List");
  EXPECT_EQ(ReadHostFile(list + ".bad"), damaged);
  const std::string written = ReadHostFile(list);
  EXPECT_FALSE(written.empty());
  EXPECT_NE(written, damaged);
  // The list written over the path loads at the next start.
  const RunResult again = device.Run("state\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.State(0)["wordList"]["name"].text, "Default List");
  EXPECT_EQ(ReadHostFile(list + ".bad"), damaged);
}

TEST(Startup, DamagedHistoryStartsEmptyAndIsReplacedByAGoodOne) {
  Device device;
  const std::string history = device.InstallFolder() + "/fn_history";
  const std::string damaged(8104, '\x7f');
  ASSERT_TRUE(WriteHostFile(history, damaged));
  const RunResult run = device.Run(LookUpAndKeepFirstRow());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.State(0)["history"].size(), 1u);
  // The refused file was kept aside before the new history replaced it.
  EXPECT_EQ(ReadHostFile(history + ".bad"), damaged);
  EXPECT_NE(ReadHostFile(history), damaged);
  const RunResult again = device.Run("state\n");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  ASSERT_EQ(again.State(0)["history"].size(), 1u);
  EXPECT_EQ(again.State(0)["history"][0]["entry"].Int(), 0);
}

TEST(Startup, CardHoldingTheProgramsFolderTakesTheListAndTheHistory) {
  Device device;
  const std::string card = device.MakeCard("card");
  std::filesystem::create_directories(card + "/Quarnel Wordmere Finance");
  const RunResult run = device.Run(LookUpAndKeepFirstRow(), {"--card", card});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json& s = run.State(0);
  EXPECT_EQ(s["cardIndex"].Int(), 0);
  EXPECT_EQ(s["wordListPath"].text, "\\Storage Card\\Quarnel Wordmere Finance\\fn_default.mwl");
  EXPECT_EQ(s["historyPath"].text, "\\Storage Card\\Quarnel Wordmere Finance\\fn_history");
  EXPECT_TRUE(HostFileExists(card + "/Quarnel Wordmere Finance/fn_default.mwl"));
  EXPECT_TRUE(HostFileExists(card + "/Quarnel Wordmere Finance/fn_history"));
  EXPECT_FALSE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
  EXPECT_FALSE(HostFileExists(device.InstallFolder() + "/fn_history"));
  // The card is taken out again when the program ends.
  EXPECT_FALSE(std::filesystem::is_symlink(device.Path() + "/Storage Card"));

  const RunResult again = device.Run("state\n", {"--card", card});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(again.State(0)["wordList"]["count"].Int(), 1);
  EXPECT_EQ(again.State(0)["history"].size(), 1u);
}

// The program's folder on the second card: that card is the one used, and
// a real folder of a card's name in the device folder is left alone.
TEST(Startup, SecondCardHoldingTheFolderIsFound) {
  Device device;
  std::filesystem::create_directories(device.Path() + "/Storage Card");
  const std::string empty = device.MakeCard("empty");
  const std::string card = device.MakeCard("card");
  std::filesystem::create_directories(card + "/Quarnel Wordmere Finance");
  const RunResult run = device.Run("state\nquit\n", {"--card", empty, "--card", card});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.State(0)["cardIndex"].Int(), 1);
  EXPECT_EQ(run.State(0)["historyPath"].text,
            "\\Storage Card3\\Quarnel Wordmere Finance\\fn_history");
  EXPECT_TRUE(HostFileExists(card + "/Quarnel Wordmere Finance/fn_history"));
  EXPECT_TRUE(std::filesystem::is_directory(device.Path() + "/Storage Card"));
  EXPECT_FALSE(std::filesystem::exists(device.Path() + "/Storage Card2"));
}

TEST(Startup, ListInMainMemoryStaysThereWhileTheHistoryGoesToTheCard) {
  Device device;
  ASSERT_EQ(device.Run("quit\n").exitCode, 0);  // writes a list in main memory
  const std::string card = device.MakeCard("card");
  std::filesystem::create_directories(card + "/Quarnel Wordmere Finance");
  const RunResult run = device.Run("state\nquit\n", {"--card", card});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.State(0)["wordListPath"].text,
            "\\Program Files\\Quarnel\\Wordmere\\Finance\\fn_default.mwl");
  EXPECT_EQ(run.State(0)["historyPath"].text, "\\Storage Card\\Quarnel Wordmere Finance\\fn_history");
  EXPECT_TRUE(HostFileExists(card + "/Quarnel Wordmere Finance/fn_history"));
  EXPECT_FALSE(HostFileExists(card + "/Quarnel Wordmere Finance/fn_default.mwl"));
}

// A history that cannot be written at exit is reported with its code after
// the list has been written, and the exit code tells of it. The close box
// ends the program here, so the script still runs while the message shows.
TEST(Startup, HistoryThatCannotBeWrittenIsReportedAndTheListIsStillWritten) {
  Device device;
  std::filesystem::create_directories(device.InstallFolder() + "/fn_history");
  const RunResult run = device.Run(Tap(kFirstRow) + Tap(kCloseBox) + "state\nkey RETURN\n");
  ASSERT_EQ(run.exitCode, 1) << run.err;
  ASSERT_EQ(run.states.size(), 1u) << run.out;
  EXPECT_EQ(run.State(0)["modal"].text,
            "Unable to write out search history, please contact Wordmere Support at "
            "support@wordmere.example.\nHistory Store() returned: 1");
  EXPECT_TRUE(HostFileExists(device.InstallFolder() + "/fn_default.mwl"));
}

}  // namespace
