// The Lookup page through the whole program: typing, tapping a headword,
// the history, every kind of Back, Jump, the text size, the My Word box,
// Copy and Paste with the clipboard's failures, and the input panel.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/e2e_support.h"

namespace {

// Screen places (the page starts 48 pixels down, below the navigation bar
// and the tab row; the list's rows are 14 pixels high at text size 14).
const std::string kSearch = "tap 90 60\n";
const std::string kClear = "tap 199 60\n";
const std::string kSize = "tap 222 60\n";
const std::string kBackButton = "tap 50 263\n";
const std::string kMyWordBox = "tap 170 263\n";
const std::string kToolBack = "tap 88 307\n";
const std::string kToolJump = "tap 110 307\n";
const std::string kStudyTab = "tap 72 37\n";
const std::string kMyWordTab = "tap 120 37\n";
const std::string kLookupTab = "tap 20 37\n";
constexpr int kFirstRowY = 81;
constexpr int kRowHeight = 14;

std::string Row(int i) { return "tap 60 " + std::to_string(kFirstRowY + kRowHeight * i) + "\n"; }
std::string Type(const std::string& text) { return kSearch + "type " + text + "\n"; }
// A double tap on the word "loan" of the definition of bond(1), which
// selects it.
const std::string kSelectLoan = "tap 148 122\ntap 148 122\n";
// A double tap on the word "a" of the same line.
const std::string kSelectA = "tap 172 122\ntap 172 122\n";

constexpr COLORREF kGreen = RGB(0, 65, 0);
constexpr COLORREF kLightGreen = RGB(155, 255, 155);
constexpr COLORREF kWhite = RGB(255, 255, 255);

TEST(LookupPage, TypingMovesTheListTop) {
  Device device;
  const RunResult run = RunOk(device, Type("b") + "state\ntype ond\nstate\n" +
                                          "shot typed.png\n"
                                          "key BACK\nkey BACK\nkey BACK\nkey BACK\nstate\n" +
                                          "type zzzzzz\nstate\ntype z\nstate\n");
  ASSERT_EQ(run.states.size(), 5u);
  const int b = run.State(0)["listTop"].Int();
  const int bond = run.State(1)["listTop"].Int();
  EXPECT_GT(b, 0);
  EXPECT_GT(bond, b);
  EXPECT_EQ(run.State(1)["searchText"].text, "bond");
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 1);
  EXPECT_EQ(run.State(2)["listTop"].Int(), 0) << "the empty text shows the first headword";
  // After every headword: the last page, which a longer text does not move.
  const int last = run.State(3)["listTop"].Int();
  EXPECT_GT(last, bond);
  EXPECT_EQ(run.State(4)["listTop"].Int(), last);

  // The first row's stripe follows its index's parity.
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/typed.png", &shot));
  EXPECT_EQ(shot.At(215, kFirstRowY), bond % 2 == 0 ? kLightGreen : kWhite);
  EXPECT_EQ(shot.At(215, kFirstRowY + kRowHeight), bond % 2 == 0 ? kWhite : kLightGreen);
}

TEST(LookupPage, ATapShowsTheDefinitionAndRecordsTheHistory) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + "state\n" + Row(0) + "state\nshot def.png\n");
  const int top = run.State(0)["listTop"].Int();
  const Json& s = run.State(1);
  EXPECT_EQ(s["screenMode"].Int(), 2);
  EXPECT_EQ(s["previousScreenMode"].Int(), 1);
  EXPECT_EQ(s["lookupView"].Int(), 2);
  EXPECT_EQ(s["currentEntry"].Int(), top);
  ASSERT_EQ(s["history"].size(), 1u);
  EXPECT_EQ(s["history"][0]["entry"].Int(), top);
  EXPECT_EQ(s["searchText"].text, s["history"][0]["text"].text);
  EXPECT_NE(s["definition"].text.find("<h3>bond"), std::string::npos);

  // The definition covers the list: no stripes where the rows were.
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/def.png", &shot));
  EXPECT_EQ(shot.Count(kLightGreen, 21, 74, 220, 240), 0);
  EXPECT_EQ(shot.At(5, 300 - 30), kGreen) << "the page's ground left of the strip's foot";
}

TEST(LookupPage, ATwentyFirstEntryDropsTheOldest) {
  Device device;
  std::string script = Type("bond") + Row(0) + "state\n";
  // Back to the list (it stands at the entry shown), then the next row.
  for (int i = 0; i < 20; ++i) script += kBackButton + Row(1);
  script += "state\n";
  const RunResult run = RunOk(device, script);
  const int first = run.State(0)["currentEntry"].Int();
  const Json& s = run.State(1);
  ASSERT_EQ(s["history"].size(), 20u);
  EXPECT_EQ(s["history"][0]["entry"].Int(), first + 1) << "the oldest went";
  EXPECT_EQ(s["history"][19]["entry"].Int(), first + 20);
  EXPECT_EQ(s["currentEntry"].Int(), first + 20);
}

TEST(LookupPage, ShowingAnEntryAgainMovesItToTheFront) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + Row(0) + "state\n" + kBackButton + Row(1) +
                                          kClear + Type("bond") + Row(0) + "state\n");
  const int bond = run.State(0)["currentEntry"].Int();
  const Json& h = run.State(1)["history"];
  ASSERT_EQ(h.size(), 2u) << "the entry is never twice in the history";
  EXPECT_EQ(h[0]["entry"].Int(), bond + 1);
  EXPECT_EQ(h[1]["entry"].Int(), bond);
}

TEST(LookupPage, BackBetweenTheListAndTheDefinition) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + Row(0) + "state\n" + kToolBack + "state\n" +
                                          kToolBack + "state\n" + kBackButton + "state\n");
  const int entry = run.State(0)["currentEntry"].Int();
  // Back from a definition opened from the list: the list.
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 1);
  EXPECT_EQ(run.State(1)["lookupView"].Int(), 1);
  EXPECT_EQ(run.State(1)["tab"].Int(), 0);
  // Back from the list after a definition: that definition again.
  EXPECT_EQ(run.State(2)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(2)["lookupView"].Int(), 2);
  EXPECT_EQ(run.State(2)["currentEntry"].Int(), entry);
  // The Back button: the list, at the entry's place.
  EXPECT_EQ(run.State(3)["screenMode"].Int(), 1);
  EXPECT_EQ(run.State(3)["lookupView"].Int(), 1);
  EXPECT_EQ(run.State(3)["listTop"].Int(), entry);
}

TEST(LookupPage, BackBetweenTwoDefinitionsAlternates) {
  Device device;
  // bond(1), then loan by an exact Jump from its definition.
  const RunResult run = RunOk(device, Type("bond") + Row(0) + "state\n" + kSelectLoan + kToolJump +
                                          "state\n" + kToolBack + "state\n" + kToolBack +
                                          "state\n");
  const int bond = run.State(0)["currentEntry"].Int();
  const int loan = run.State(1)["currentEntry"].Int();
  ASSERT_NE(bond, loan);
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(1)["previousScreenMode"].Int(), 2);
  EXPECT_EQ(run.State(2)["currentEntry"].Int(), bond);
  EXPECT_EQ(run.State(2)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(3)["currentEntry"].Int(), loan);
  const Json& h = run.State(3)["history"];
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[1]["entry"].Int(), loan);
}

TEST(LookupPage, BackWithOneEntryBetweenDefinitionsDoesNothing) {
  Device device;
  // The one history item picked again from the drop-down list: a
  // definition reached from a definition, with nothing before it.
  const RunResult run = RunOk(device, Type("bond") + Row(0) + kSearch +
                                          "key F4\nkey DOWN\nkey RETURN\nstate\n" + kToolBack +
                                          "state\n");
  const Json& before = run.State(0);
  ASSERT_EQ(before["screenMode"].Int(), 2);
  ASSERT_EQ(before["previousScreenMode"].Int(), 2);
  const Json& after = run.State(1);
  EXPECT_EQ(after["screenMode"].Int(), 2);
  EXPECT_EQ(after["currentEntry"].Int(), before["currentEntry"].Int());
  EXPECT_EQ(after["definition"].text, before["definition"].text);
  EXPECT_EQ(after["history"].size(), 1u);
}

TEST(LookupPage, BackFromTheOtherPagesReturnsToTheLookupPage) {
  Device device;
  const RunResult run = RunOk(device, kStudyTab + "state\n" + kToolBack + "state\n" + Type("bond") +
                                          Row(0) + kMyWordTab + "state\n" + kToolBack + "state\n");
  EXPECT_EQ(run.State(0)["visiblePage"].text, "study");
  EXPECT_EQ(run.State(1)["visiblePage"].text, "lookup");
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 1);
  EXPECT_EQ(run.State(2)["visiblePage"].text, "myword");
  EXPECT_EQ(run.State(3)["visiblePage"].text, "lookup");
  EXPECT_EQ(run.State(3)["screenMode"].Int(), 2) << "the definition it left";
  EXPECT_EQ(run.State(3)["lookupView"].Int(), 2);
}

TEST(LookupPage, BackFromTheLookupPageReturnsToThePageBefore) {
  Device device;
  const RunResult run = RunOk(device, kStudyTab + kLookupTab + kToolBack + "state\n" + kMyWordTab +
                                          kLookupTab + kToolBack + "state\n");
  EXPECT_EQ(run.State(0)["visiblePage"].text, "study");
  EXPECT_EQ(run.State(0)["tab"].Int(), 1);
  EXPECT_EQ(run.State(0)["screenMode"].Int(), 3);
  EXPECT_EQ(run.State(1)["visiblePage"].text, "myword");
  EXPECT_EQ(run.State(1)["tab"].Int(), 2);
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 4);
}

TEST(LookupPage, NavigatingToAnEntryShowsItWhateverShowedBefore) {
  Device device;
  const RunResult run = RunOk(device, kMyWordTab + "navigate 5\nstate\n" + kStudyTab +
                                          "navigate 7\nstate\n");
  for (int i : {0, 1}) {
    const Json& s = run.State(i);
    const int entry = i == 0 ? 5 : 7;
    EXPECT_EQ(s["visiblePage"].text, "lookup") << i;
    EXPECT_EQ(s["tab"].Int(), 0) << i;
    EXPECT_EQ(s["screenMode"].Int(), 2) << i;
    EXPECT_EQ(s["lookupView"].Int(), 2) << i;
    EXPECT_EQ(s["currentEntry"].Int(), entry) << i;
    ASSERT_GE(s["history"].size(), 1u);
    EXPECT_EQ(s["history"][s["history"].size() - 1]["entry"].Int(), entry) << i;
  }
}

TEST(LookupPage, JumpWithAnExactMatchShowsTheEntry) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + Row(0) + kSelectLoan + kToolJump + "state\n");
  const Json& s = run.State(0);
  EXPECT_EQ(s["jumpText"].text, "loan");
  EXPECT_EQ(s["searchText"].text, "loan");
  EXPECT_EQ(s["screenMode"].Int(), 2);
  EXPECT_EQ(s["lookupView"].Int(), 2);
  EXPECT_NE(s["definition"].text.find("<h3>loan"), std::string::npos);
  EXPECT_TRUE(s["clipboard"].IsNull()) << "the Jump empties the clipboard";
}

TEST(LookupPage, JumpWithoutAnExactMatchShowsTheListNearTheWord) {
  Device device;
  const RunResult run = RunOk(device, Type("a") + "state\n" + kClear + Type("bond") + Row(0) + kSelectA +
                                          kToolJump + "state\n" + kStudyTab + kLookupTab +
                                          "state\n");
  const int place = run.State(0)["listTop"].Int();  // where "a" finds
  const Json& s = run.State(1);
  EXPECT_EQ(s["jumpText"].text, "a");
  EXPECT_EQ(s["searchText"].text, "a");
  EXPECT_EQ(s["screenMode"].Int(), 1);
  EXPECT_EQ(s["previousScreenMode"].Int(), 2);
  EXPECT_EQ(s["lookupView"].Int(), 1) << "the list shows";
  EXPECT_EQ(s["listTop"].Int(), place - 1) << "the row before the word's place";
  EXPECT_TRUE(s["clipboard"].IsNull());
  // Away and back: still the list.
  EXPECT_EQ(run.State(2)["screenMode"].Int(), 1);
  EXPECT_EQ(run.State(2)["listTop"].Int(), place - 1);
}

TEST(LookupPage, PickingFromTheHistoryShowsThatEntry) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + Row(0) + kBackButton + Row(1) + "state\n" +
                                          kSearch + "key F4\nkey DOWN\nkey DOWN\nkey RETURN\n" +
                                          "state\n");
  const Json& before = run.State(0);
  const int older = before["history"][0]["entry"].Int();
  const int newer = before["history"][1]["entry"].Int();
  const Json& s = run.State(1);
  EXPECT_EQ(s["currentEntry"].Int(), older);
  EXPECT_EQ(s["screenMode"].Int(), 2);
  ASSERT_EQ(s["history"].size(), 2u);
  EXPECT_EQ(s["history"][0]["entry"].Int(), newer);
  EXPECT_EQ(s["history"][1]["entry"].Int(), older);
  EXPECT_EQ(s["searchText"].text, s["history"][1]["text"].text);
}

TEST(LookupPage, TheSizeButtonSwitchesTheTextSize) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + "shot small.png\n" + kSize + "state\n" +
                                          "shot large.png\n" + Row(0) + "state\n" + kSize +
                                          "state\n");
  EXPECT_EQ(run.State(0)["textSize"].Int(), 18);
  EXPECT_EQ(run.State(0)["largeText"].Int(), 1);
  EXPECT_NE(run.State(1)["definition"].text.find("l.bmp"), std::string::npos)
      << "the large pronunciation pictures";
  EXPECT_EQ(run.State(2)["textSize"].Int(), 14);
  EXPECT_EQ(run.State(2)["largeText"].Int(), 0);
  EXPECT_EQ(run.State(2)["definition"].text.find("l.bmp"), std::string::npos)
      << "rendered anew at the small size";

  // Taller rows: the second row's band starts lower.
  Picture small, large;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/small.png", &small));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/large.png", &large));
  const int y = kFirstRowY + 10;  // in the second small row, still in the first large one
  EXPECT_NE(small.At(215, y), small.At(215, kFirstRowY));
  EXPECT_EQ(large.At(215, y), large.At(215, kFirstRowY));
}

TEST(LookupPage, TheMyWordBoxPutsTheEntryOnTheListAndTakesItOff) {
  Device device;
  const RunResult run = RunOk(device, kMyWordBox + "state\n" + Type("bond") + Row(0) + kMyWordBox +
                                          "state\n" + kMyWordBox + "state\n");
  EXPECT_EQ(run.State(0)["wordList"]["count"].Int(), 0) << "no entry loaded: nothing added";
  const Json& added = run.State(1);
  ASSERT_EQ(added["wordList"]["count"].Int(), 1);
  EXPECT_EQ(added["wordList"]["entries"][0]["entry"].Int(), added["currentEntry"].Int());
  EXPECT_EQ(run.State(2)["wordList"]["count"].Int(), 0);
}

TEST(LookupPage, CopyAndPasteGoThroughTheClipboard) {
  Device device;
  // The shown entry's headword stands wholly selected in the search field.
  const RunResult run = RunOk(device, Type("bond") + Row(0) + "key ctrl+c\nstate\n" + kClear +
                                          "state\nkey ctrl+v\nstate\n");
  const Json& copied = run.State(0);
  EXPECT_EQ(copied["clipboard"].text, copied["searchText"].text);
  EXPECT_EQ(copied["clipboard"].text, "bond(1)");
  const Json& cleared = run.State(1);
  EXPECT_EQ(cleared["searchText"].text, "");
  EXPECT_EQ(cleared["listTop"].Int(), 0) << "the clear button repositions the list";
  EXPECT_EQ(cleared["screenMode"].Int(), 1);
  const Json& pasted = run.State(2);
  EXPECT_EQ(pasted["searchText"].text, "bond(1)");
  EXPECT_EQ(pasted["listTop"].Int(), copied["currentEntry"].Int()) << "Paste repositions it";
}

TEST(LookupPage, ClipboardFailuresShowTheirMessages) {
  Device device;
  const std::string openText = "Cannot open the Clipboard, unable to complete operation.";
  const std::string emptyText = "Cannot empty the Clipboard, unable to complete operation.";
  const RunResult run = device.Run(
      Type("bond") + "clipboard-faults open\nkey ctrl+v\nstate\nkey RETURN\nstate\n" + Row(0) +
      "state\n" + kSelectLoan + kToolJump + "state\nkey RETURN\nstate\n" +
      // The headword on the clipboard; the Jump's own copy then cannot
      // replace it, and the Jump goes on with it.
      "clipboard-faults none\nkey ctrl+c\nclipboard-faults empty\n" + kSelectLoan + kToolJump +
      "state\nkey RETURN\nclipboard-faults none\nstate\n");
  if (run.err.find("clipboard-faults") != std::string::npos) {
    GTEST_SKIP() << "the program does not register the clipboard-faults command: " << run.err;
  }
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.states.size(), 7u);
  // Paste: the message (with an OK button), and the search text stays.
  EXPECT_EQ(run.State(0)["modal"].text, openText);
  EXPECT_TRUE(run.State(1)["modal"].IsNull());
  EXPECT_EQ(run.State(1)["searchText"].text, "bond");
  // A Jump that cannot open the clipboard: the message and nothing else.
  const Json& shown = run.State(2);
  EXPECT_EQ(run.State(3)["modal"].text, openText);
  const Json& afterOpen = run.State(4);
  EXPECT_TRUE(afterOpen["modal"].IsNull());
  EXPECT_EQ(afterOpen["currentEntry"].Int(), shown["currentEntry"].Int());
  EXPECT_EQ(afterOpen["screenMode"].Int(), 2);
  EXPECT_EQ(afterOpen["jumpText"].text, "");
  // A Jump that cannot empty it: the message, then the Jump goes on with
  // the text it read, which stays on the clipboard.
  EXPECT_EQ(run.State(5)["modal"].text, emptyText);
  const Json& last = run.State(6);
  EXPECT_EQ(last["clipboard"].text, "bond(1)");
  EXPECT_EQ(last["jumpText"].text, "bond(1") << "the closing parenthesis is trimmed";
  EXPECT_EQ(last["screenMode"].Int(), 1) << "not a headword: the list near it";
  EXPECT_EQ(last["searchText"].text, "bond(1");
}

TEST(LookupPage, TheInputPanelRaisesAndLowersTheLayout) {
  Device device;
  const RunResult run = RunOk(device, Type("bond") + "shot down.png\nsip up\nstate\nshot up.png\n" +
                                          "sip down\nstate\nshot down2.png\n");
  EXPECT_TRUE(run.State(0)["sip"].boolean);
  EXPECT_FALSE(run.State(1)["sip"].boolean);
  Picture down, up, down2;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/down.png", &down));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/up.png", &up));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/down2.png", &down2));
  // The list's stripes end higher with the panel up.
  auto lowestStripe = [](const Picture& p) {
    int lowest = -1;
    for (int y = 0; y < p.height; ++y) {
      if (p.At(215, y) == kLightGreen) lowest = y;
    }
    return lowest;
  };
  EXPECT_LT(lowestStripe(up), lowestStripe(down) - 40);
  EXPECT_EQ(lowestStripe(down2), lowestStripe(down));
}

}  // namespace
