// The application shell driven whole: tabs and Back between pages, the
// order in which Back and show-entry broadcasts reach the Lookup page and
// the tab strip, the input panel raising and lowering the layout, the
// commands the view forwards, and the Tips and About dialogs.

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_points.h"

namespace {

constexpr COLORREF kDarkGreen = RGB(0, 65, 0);
constexpr COLORREF kGrey = RGB(156, 156, 156);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct Modes {
  int screen, previous, tab;
  const char* page;
};

void ExpectModes(const Json& s, const Modes& m, const std::string& where) {
  EXPECT_EQ(s["screenMode"].Int(), m.screen) << where;
  EXPECT_EQ(s["previousScreenMode"].Int(), m.previous) << where;
  EXPECT_EQ(s["tab"].Int(), m.tab) << where;
  EXPECT_EQ(s["visiblePage"].text, m.page) << where;
}

TEST(Tabs, SwitchingPagesRecordsTheScreenModes) {
  Device device;
  const RunResult run = device.Run(Tap(kStudyTab) + "state\n" + Tap(kMyWordTab) + "state\n" +
                                   Tap(kLookupTab) + "state\nshot study-back.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {3, 1, 1, "study"}, "Study");
  ExpectModes(run.State(1), {4, 3, 2, "myword"}, "MyWord");
  ExpectModes(run.State(2), {1, 4, 0, "lookup"}, "Lookup");
}

// Back follows previousScreenMode: from Study to the Lookup list, from
// Study reached from MyWord to MyWord.
TEST(Tabs, BackReturnsToThePreviousPage) {
  Device device;
  const RunResult run = device.Run(Tap(kStudyTab) + Tap(kBackTool) + "state\n" + Tap(kMyWordTab) +
                                   Tap(kStudyTab) + Tap(kBackTool) + "state\nshot back.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {1, 3, 0, "lookup"}, "Back from Study");
  ExpectModes(run.State(1), {4, 3, 2, "myword"}, "Back from Study after MyWord");
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/back.png", &shot));
  EXPECT_EQ(shot.At(kMyWordTab.x, 44), kDarkGreen);  // the selected tab
  EXPECT_EQ(shot.At(kLookupTab.x, 44), kGrey);
}

// Back between the list and a definition is the tab strip's and the page's:
// from a definition opened from the list back to the list, and from the
// list back to that definition.
TEST(Tabs, BackBetweenTheListAndTheDefinition) {
  Device device;
  const RunResult run =
      device.Run(Tap(kFirstRow) + "state\n" + Tap(kBackTool) + "state\n" + Tap(kBackTool) + "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {2, 1, 0, "lookup"}, "definition");
  EXPECT_EQ(run.State(0)["lookupView"].Int(), 2);
  ExpectModes(run.State(1), {1, 2, 0, "lookup"}, "back to the list");
  EXPECT_EQ(run.State(1)["lookupView"].Int(), 1);
  ExpectModes(run.State(2), {2, 1, 0, "lookup"}, "back to the definition");
  EXPECT_EQ(run.State(2)["lookupView"].Int(), 2);
  EXPECT_EQ(run.State(2)["currentEntry"].Int(), 0);
}

// A tap on the Lookup tab while it shows a definition returns to the list;
// a tap while the list shows changes nothing.
TEST(Tabs, TappingTheLookupTabOverADefinitionShowsTheList) {
  Device device;
  const RunResult run =
      device.Run(Tap(kFirstRow) + Tap(kLookupTab) + "state\n" + Tap(kLookupTab) + "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {1, 2, 0, "lookup"}, "first tap");
  EXPECT_EQ(run.State(0)["lookupView"].Int(), 1);
  ExpectModes(run.State(1), {1, 2, 0, "lookup"}, "second tap");
}

// The Lookup page, raised at creation, hears UM_NAVIGATE before the tab
// strip: it shows the entry (screenMode 2 after 4) before the strip selects
// the Lookup tab, so Back returns to the MyWord page. The other order would
// leave previousScreenMode at 1 and Back would show the list.
TEST(Tabs, ShowEntryFromAnotherPageAndBackReturnThere) {
  Device device;
  const RunResult run = device.Run(Tap(kMyWordTab) + "navigate 5\nstate\n" + Tap(kBackTool) +
                                   "state\n" + Tap(kStudyTab) + "navigate 7\n" + Tap(kBackTool) +
                                   "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {2, 4, 0, "lookup"}, "entry shown");
  EXPECT_EQ(run.State(0)["currentEntry"].Int(), 5);
  ASSERT_EQ(run.State(0)["history"].size(), 1u);
  EXPECT_EQ(run.State(0)["history"][0]["entry"].Int(), 5);
  ExpectModes(run.State(1), {4, 2, 2, "myword"}, "Back");
  ExpectModes(run.State(2), {3, 2, 1, "study"}, "Back to Study");
}

TEST(Commands, EditCommandsWithTheStudyPageShowingDoNothing) {
  Device device;
  // Select All and Paste on the Study page do nothing; Ctrl+C there reaches
  // the Study page, whose card copies the (empty) word, its (empty)
  // definition and the rights notice.
  const RunResult run = device.Run(Tap(kStudyTab) + "command 57642\ncommand 57637\nkey ctrl+c\n"
                                   "command 32775\ncommand 32776\nstate\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ExpectModes(run.State(0), {3, 1, 1, "study"}, "Study");
  EXPECT_EQ(run.State(0)["clipboard"].text.rfind("\r\n\r\n\u00a9", 0), 0u)
      << run.State(0)["clipboard"].text;
  EXPECT_TRUE(run.State(0)["modal"].IsNull());
}

TEST(InputPanel, RaisingAndLoweringLaysThePagesOutAgain) {
  Device device;
  const RunResult run = device.Run("clock 1700000000\nsip up\nstate\nshot sip-up.png\nsip down\n"
                                   "state\nshot sip-down.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.State(0)["sip"].boolean);
  EXPECT_FALSE(run.State(1)["sip"].boolean);
  Picture up, down;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/sip-up.png", &up));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/sip-down.png", &down));
  // The Lookup page's white band lies 42 to 18 pixels above its foot: with
  // the panel up the page ends at y 214 (the visible desktop's bottom), with
  // it down at y 294 (above the command bar).
  EXPECT_EQ(up.At(120, 185), kWhite);
  EXPECT_EQ(up.At(120, 200), kDarkGreen);
  EXPECT_EQ(down.At(120, 265), kWhite);
  EXPECT_EQ(down.At(120, 280), kDarkGreen);
}

TEST(Dialogs, AboutShowsTheVersionAndItsTextOnceHoweverOftenOpened) {
  Device device;
  const std::string open = Tap(kHelpMenu) + Tap(kAboutItem);
  const RunResult run = device.Run("clock 1700000000\n" + open + "state\nshot about.png\n" +
                                   Tap(kAboutOk) + "state\n" + open + "state\n" + Tap(kAboutOk));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 3u);
  EXPECT_EQ(run.State(0)["modal"].text, "About Wordmere");
  EXPECT_TRUE(run.State(1)["modal"].IsNull());
  for (size_t i : {size_t{0}, size_t{2}}) {
    const Json& texts = run.State(i)["modalTexts"];
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[1].text, "1.1.1 Build 4");
    const std::string& about = texts[2].text;
    EXPECT_EQ(about.rfind("Wordmere 1.1.1\r\n", 0), 0u);
    const std::string tail = "\r\n\r\n\r\nKestrel Finance Dictionary";
    const size_t first = about.find(tail);
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(about.find(tail, first + 1), std::string::npos) << "opened " << i;
    EXPECT_EQ(about.find("Wordmere 1.1.1", 1), std::string::npos);
  }
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/about.png", &shot));
  EXPECT_GT(shot.Count(RGB(0, 0, 0), 0, 0, 240, 320), 100);  // the texts
}

TEST(Dialogs, TipsOpensFromItsButtonAndMenuAndIgnoresTapsOnItsSurface) {
  Device device;
  const RunResult run = device.Run("clock 1700000000\n" + Tap(kTipsTool) + "state\nshot tips.png\n" +
                                   "tap 30 200\ntap 120 280\nstate\n" + Tap(kTipsDone) + "state\n" +
                                   Tap(kHelpMenu) + Tap(kTipsItem) + "state\n" + Tap(kTipsDone) +
                                   "state\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 5u);
  EXPECT_EQ(run.State(0)["modal"].text, "Dialog");
  EXPECT_EQ(run.State(0)["modalTexts"][1].text, "Tips on Using Wordmere");
  EXPECT_EQ(run.State(1)["modal"].text, "Dialog");  // taps on the surface
  EXPECT_TRUE(run.State(2)["modal"].IsNull());
  EXPECT_EQ(run.State(3)["modal"].text, "Dialog");
  EXPECT_TRUE(run.State(4)["modal"].IsNull());
  ExpectModes(run.State(4), {1, 1, 0, "lookup"}, "after Tips");
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/tips.png", &shot));
  // The three tab pictures stand left of their tips, dark green.
  EXPECT_GT(shot.Count(kDarkGreen, 10, 90, 60, 250), 300);
}

}  // namespace
