// The reader at a keyboard and a wheel, through the whole program: the
// search field's focus, the marked row and RETURN, the keys over a
// definition, the input panel's enter key, the wheel over every scrolling
// control, Ctrl+A, RETURN and ESCAPE in dialogs, boxes and menus, and a
// double tap on a cross-reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"
#include "tests/e2e/screen_points.h"

namespace {

// A fixed moment in seconds from which the word lists' times are counted back, so the written
// files are the same on each run.
constexpr int32_t kNow = 1700000000;
constexpr int32_t kDay = 86400;

// Each of these is a whole script line with its own line break, so tests can join them with + in
// any order. Without the break the next command would run on in the same line.
const std::string kSearch = "tap 90 60\n";
const std::string kMyWordBox = "tap 170 263\n";
const std::string kStudyTab = "tap 72 37\n";
const std::string kMyWordTab = "tap 120 37\n";
const std::string kLookupTab = "tap 20 37\n";
const std::string kEditMenu = "tap 20 307\n";
const std::string kShowHide = "tap 129 160\n";
const std::string kPref = "tap 200 284\n";
// Over the list (or the definition, in its place) and the MyWord list.
const std::string kWheelOverPage = "wheel 100 150 ";
// Ends in a space because the test adds the notches and the line break, as in "-1\n". A negative
// count turns the wheel towards the end of the text or list, a positive one back.
const std::string kWheelOverStudyDefinition = "wheel 120 240 ";
// The bold "reinvestment risk" in the See also line of "bond ladder", shown
// from its top.
const std::string kDoubleTapCrossReference = "tap 130 227\ntap 130 227\n";

// Gives one `key` line per name, in order: {"b", "o"} becomes "key b\nkey o\n". An empty list
// gives an empty string.
std::string Keys(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += "key " + n + "\n";
  return out;
}

// Call it before the program runs, since the list goes into the data folder as a file. It returns
// void because ASSERT_TRUE can stand only in a void function.
void WriteList(const Device& device, int words) {
  WordListFile list;
  list.created = kNow - 10 * kDay;
  // Entry indexes are distinct and rising, so no word is on the list twice: 3 words give 100, 107
  // and 114, and 30 words end at 303. They are stored unmarked.
  for (int i = 0; i < words; ++i) list.entries.push_back({100 + 7 * i, kNow - kDay});
  ASSERT_TRUE(WriteDefaultWordList(device, list));
}

// No script line here taps the search field, so a typed letter reaches it only if the page gave it
// the focus. The text carries over from one state to the next, which shows whether typing was
// added or replaced a selection.
TEST(Keyboard, TheSearchFieldHasTheFocusWheneverTheLookupPageShows) {
  Device device;
  WriteList(device, 3);
  const RunResult run = RunOk(
      device,
      // At start, without a tap on the field.
      Keys({"b", "o", "n", "d"}) + "state\n" +
          // After a tab change and coming back.
          kStudyTab + kLookupTab + "type x\nstate\n" +
          // After a tapped button of the page (the My Word box) and Back.
          "key BACK\nkey SPACE\ntype ladder\nkey RETURN\n" + kMyWordBox +
          "key ESCAPE\ntype q\nstate\n" +
          // After a dialog closed with its key, and after Back from another page.
          "command 32777\nkey RETURN\ntype r\nstate\n" + kMyWordTab + "command 32771\n" +
          "type s\nstate\n");
  // One state per `state` line. The count is checked before the indexing below, so a script that
  // printed fewer fails here and not at an unrelated field.
  ASSERT_EQ(run.states.size(), 5u);
  EXPECT_EQ(run.State(0)["searchText"].text, "bond");
  EXPECT_EQ(run.State(1)["searchText"].text, "bondx");
  // The file held 3 words and the tapped box added the entry shown, which makes 4.
  EXPECT_EQ(run.State(2)["wordList"]["count"].Int(), 4) << "the box took bond ladder";
  EXPECT_EQ(run.State(2)["searchText"].text, "q") << "ESCAPE left the text selected";
  EXPECT_TRUE(run.State(3)["modal"].IsNull());
  // Closing the dialog gave the focus back without selecting the text, so r is added after q.
  EXPECT_EQ(run.State(3)["searchText"].text, "qr");
  EXPECT_EQ(run.State(4)["visiblePage"].text, "lookup");
  EXPECT_EQ(run.State(4)["searchText"].text, "qrs");
}

// Rows are checked relative to the row that "bon" finds, not by fixed indexes, so the test holds
// when the dictionary's numbering changes.
TEST(Keyboard, UpDownAndThePageKeysMoveTheMarkAndReturnOpensIt) {
  Device device;
  const RunResult run =
      RunOk(device, "type bon\nstate\nkey RETURN\nstate\nkey DOWN\nstate\n" +
                        Keys({"DOWN", "DOWN", "UP"}) + "state\nkey PAGEDOWN\nstate\nkey PAGEUP\n" +
                        "state\nkey RETURN\nstate\n" + Keys({"BACK", "BACK", "BACK", "BACK"}) +
                        "type bond ladder\nkey RETURN\nstate\nshot marked.png\n");
  ASSERT_EQ(run.states.size(), 8u);
  // With nothing marked yet, the top row is the place the typed text found. Later marks and list
  // tops are measured from it.
  const int found = run.State(0)["listTop"].Int();
  EXPECT_EQ(run.State(0)["marked"].Int(), -1) << "typing leaves nothing marked";
  EXPECT_EQ(run.State(1)["screenMode"].Int(), 1) << "bon is no headword: RETURN opens nothing";
  EXPECT_EQ(run.State(2)["marked"].Int(), found) << "the first Down marks the row found";
  // Down, Down, Up from the found row: +2 then -1 leaves the mark one below it.
  EXPECT_EQ(run.State(3)["marked"].Int(), found + 1);
  // The page length is taken from the mark's own move, then used to check that the list's top
  // moved by the same number of rows.
  const int page = run.State(4)["marked"].Int() - run.State(3)["marked"].Int();
  EXPECT_GT(page, 10) << "a page of rows";
  EXPECT_EQ(run.State(4)["listTop"].Int(), found + page) << "the list pages with the mark";
  EXPECT_EQ(run.State(5)["marked"].Int(), found + 1);
  EXPECT_EQ(run.State(5)["listTop"].Int(), found);
  EXPECT_EQ(run.State(5)["searchText"].text, "bon") << "the field kept its text and the keys";
  const Json& opened = run.State(6);
  EXPECT_EQ(opened["screenMode"].Int(), 2);
  EXPECT_EQ(opened["currentEntry"].Int(), found + 1);
  // A size of 1 also shows that the earlier RETURN on "bon" recorded nothing.
  ASSERT_EQ(opened["history"].size(), 1u) << "recorded as a tap records it";
  // Nothing marked and a text that is a headword: RETURN opens it.
  EXPECT_EQ(run.State(7)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(7)["searchText"].text, "bond ladder");
  EXPECT_EQ(run.State(7)["history"].size(), 2u);
}

// The state and the picture are taken before x is typed, because typing replaces the text and
// takes the list elsewhere.
TEST(Keyboard, TheMarkShowsOnTheListAfterEscape) {
  Device device;
  const RunResult run =
      RunOk(device, "type bond ladder\nkey RETURN\nkey ESCAPE\nstate\nshot escaped.png\n"
                    "type x\nstate\n");
  ASSERT_EQ(run.states.size(), 2u);
  const Json& s = run.State(0);
  EXPECT_EQ(s["screenMode"].Int(), 1);
  EXPECT_EQ(s["marked"].Int(), s["currentEntry"].Int());
  // The marked row is also the top row, and the pixel checks below depend on that.
  EXPECT_EQ(s["listTop"].Int(), s["currentEntry"].Int());
  EXPECT_EQ(run.State(1)["searchText"].text, "x") << "the text was selected: typing replaces it";
  // The marked first row is framed in navy, its stripe inside.
  Picture shot;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/escaped.png", &shot));
  const COLORREF navy = RGB(0, 0, 127);
  // x 21 lies on the left side of the frame, at the height of the first row.
  EXPECT_EQ(shot.At(21, kFirstRow.y), navy);
  EXPECT_EQ(shot.At(120, 74), navy) << "the frame's top edge";
  // 14 pixels is one row at the small text size, so this is the same height within the next row.
  EXPECT_NE(shot.At(120, kFirstRow.y + 14), navy) << "the second row is not marked";
}

TEST(Keyboard, KeysScrollADefinition) {
  Device device;
  // "stock" makes a page some lines taller than the screen.
  const RunResult run = RunOk(device, "type stock\nkey RETURN\nstate\nkey DOWN\nstate\n"
                                      "key SPACE\nstate\nkey UP\nstate\nkey shift+space\nstate\n"
                                      "key PAGEDOWN\nkey PAGEUP\nstate\n");
  ASSERT_EQ(run.states.size(), 6u);
  // The scroll positions in the order of the script, so that each key is judged against the
  // position before it.
  std::vector<int> at;
  for (const Json& s : run.states) at.push_back(s["definitionScroll"].Int());
  EXPECT_EQ(at[0], 0);
  EXPECT_GT(at[1], 0) << "Down scrolls a line";
  // The margin of 50 tells a page from a line: one more line of small text would not move that
  // far.
  EXPECT_GT(at[2], at[1] + 50) << "Space scrolls a page";
  EXPECT_LT(at[3], at[2]) << "Up";
  EXPECT_EQ(at[4], 0) << "Shift+Space back a page";
  EXPECT_EQ(at[5], 0);
  for (const Json& s : run.states) {
    // Space is the telling key here: had the field taken it, the text would have changed.
    EXPECT_EQ(s["searchText"].text, "stock") << "no key reached the field";
    EXPECT_EQ(s["screenMode"].Int(), 2);
  }
}

// The script has no RETURN key, so the tap on the panel must be what opened the entry. The panel
// has to be up first, or the tap would land on what lies beneath it.
TEST(Keyboard, TheInputPanelsEnterKeyOpensAsReturnDoes) {
  Device device;
  const RunResult run =
      RunOk(device, "sip up\nshot sip.png\ntype bond ladder\ntap 215 284\nstate\n");
  ASSERT_EQ(run.states.size(), 1u);
  EXPECT_EQ(run.State(0)["screenMode"].Int(), 2);
  EXPECT_EQ(run.State(0)["searchText"].text, "bond ladder");
  EXPECT_NE(run.State(0)["definition"].text.find("bond ladder"), std::string::npos);
}

TEST(Keyboard, TheWheelScrollsWhatLiesUnderThePointer) {
  Device device;
  WriteList(device, 30);
  // Twenty different letters fill the history to its limit of 20 entries, giving the drop-down
  // list something to scroll.
  std::string history;
  for (char c : std::string("abcdefghijklmnopqrst")) {
    // ESCAPE goes back to the list with the old text selected, so the letter replaces it. DOWN
    // then marks the row found, since RETURN alone opens nothing when the text is no headword.
    history += "key ESCAPE\ntype " + std::string(1, c) + "\nkey DOWN\nkey RETURN\n";
  }
  const RunResult run = RunOk(
      device, kWheelOverPage + "-2\nstate\n" + kWheelOverPage + "1\nstate\n" +
                  "type bond ladder\nkey RETURN\n" + kWheelOverPage + "-1\nstate\n" + kMyWordTab +
                  kWheelOverPage + "-2\nstate\n" + kStudyTab + kShowHide +
                  kWheelOverStudyDefinition + "-1\nstate\n" + kLookupTab + history +
                  "tap 178 60\nshot dropped.png\nwheel 100 100 -2\nshot wheeled.png\n");
  ASSERT_EQ(run.states.size(), 5u);
  // Two notches down give 2 x 3 = 6; the one notch up that follows leaves 6 - 3 = 3.
  EXPECT_EQ(run.State(0)["listTop"].Int(), 6) << "three rows a notch";
  EXPECT_EQ(run.State(1)["listTop"].Int(), 3);
  EXPECT_GT(run.State(2)["definitionScroll"].Int(), 0);
  EXPECT_EQ(run.State(3)["myWordFirstRow"].Int(), 6);
  // The definition must be showing before the wheel can scroll it, which the tap on kShowHide
  // brought about.
  EXPECT_EQ(run.State(4)["definitionHidden"].Int(), 0);
  EXPECT_GT(run.State(4)["studyDefinitionScroll"].Int(), 0);
  // The open drop-down list of the history turns too.
  Picture dropped, wheeled;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/dropped.png", &dropped));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/wheeled.png", &wheeled));
  // This says only that the wheel changed what is drawn, not how far the list moved.
  EXPECT_NE(dropped.pixels, wheeled.pixels);
}

TEST(Keyboard, ThePageKeysScrollTheMyWordListAndTheStudyDefinition) {
  Device device;
  WriteList(device, 30);
  const RunResult run =
      RunOk(device, kMyWordTab + "key PAGEDOWN\nstate\nkey DOWN\nkey END\nstate\nkey HOME\n" +
                        "state\n" + kStudyTab + kShowHide + "key SPACE\nstate\nkey UP\nstate\n" +
                        kMyWordTab + "key ctrl+a\nstate\n");
  ASSERT_EQ(run.states.size(), 6u);
  // Page Down from row 0 puts the page's length in the first row's number, which the End check
  // reuses: with 12 rows a page, End would show row 30 - 12 = 18 first.
  const int page = run.State(0)["myWordFirstRow"].Int();
  EXPECT_GT(page, 5) << "a page of rows";
  EXPECT_EQ(run.State(1)["myWordFirstRow"].Int(), 30 - page) << "End: the last page";
  EXPECT_EQ(run.State(2)["myWordFirstRow"].Int(), 0);
  const int scrolled = run.State(3)["studyDefinitionScroll"].Int();
  EXPECT_GT(scrolled, 0);
  EXPECT_LT(run.State(4)["studyDefinitionScroll"].Int(), scrolled);
  // Ctrl+A on the MyWord page marks every word, as Select All does.
  const Json& entries = run.State(5)["wordList"]["entries"];
  ASSERT_EQ(entries.size(), 30u);
  // The words were written unmarked, so a mark of 1 can come only from Ctrl+A. The script returns
  // to the MyWord page first, because on the Lookup page the same key selects the search text.
  for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]["mark"].Int(), 1) << i;
}

// LEFT puts the caret before the d, so without the selection x would give "bonxd".
TEST(Keyboard, CtrlASelectsAllOfTheSearchText) {
  Device device;
  const RunResult run = RunOk(device, "type bond\nkey LEFT\nkey ctrl+a\ntype x\nstate\n");
  ASSERT_EQ(run.states.size(), 1u);
  EXPECT_EQ(run.State(0)["searchText"].text, "x");
}

TEST(Keyboard, ReturnAndEscapeCloseDialogsBoxesAndMenus) {
  Device device;
  WriteList(device, 3);
  // The clipboard fault is set just to raise a message box and is lifted again afterwards, so that
  // it does not reach the later steps.
  const RunResult run = RunOk(
      device, "command 32777\nstate\nkey RETURN\nstate\n"        // Tips: Done
              "command 57664\nstate\nkey ESCAPE\nstate\n"        // About
              "clipboard-faults open\ncommand 57637\nstate\nkey ESCAPE\nstate\n"  // a box
              "clipboard-faults none\n" +
                  kEditMenu + "shot menu.png\nkey ESCAPE\nshot closed.png\n" + kEditMenu +
                  "tap 120 150\nshot tapped.png\n" + kMyWordTab + kPref + "state\n" +
                  "key ESCAPE\nstate\n");
  ASSERT_EQ(run.states.size(), 8u);
  EXPECT_EQ(run.State(0)["modal"].text, "Dialog");
  EXPECT_TRUE(run.State(1)["modal"].IsNull());
  EXPECT_EQ(run.State(2)["modal"].text, "About Wordmere");
  EXPECT_TRUE(run.State(3)["modal"].IsNull());
  EXPECT_FALSE(run.State(4)["modal"].IsNull());
  EXPECT_TRUE(run.State(5)["modal"].IsNull());
  EXPECT_EQ(run.State(6)["modal"].text, "Preference");
  EXPECT_TRUE(run.State(7)["modal"].IsNull()) << "the goal dialog closes without OK";
  EXPECT_EQ(run.State(7)["visiblePage"].text, "myword");

  // The menu shows over the page; ESCAPE and a tap outside take it away.
  Picture menu, closed, tapped;
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/menu.png", &menu));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/closed.png", &closed));
  ASSERT_TRUE(ReadPicture(device.Scratch() + "/tapped.png", &tapped));
  const int white = menu.Count(RGB(255, 255, 255), 0, 230, 80, 294);
  // The page has white of its own in this area, so the menu is recognised by the gain over the
  // closed picture, at least 500 pixels more, not by a total.
  EXPECT_GT(white, closed.Count(RGB(255, 255, 255), 0, 230, 80, 294) + 500);
  // Equal pictures show that the tap outside did no more than close the menu: it did not act on
  // the page under it.
  EXPECT_EQ(closed.pixels, tapped.pixels);
}

TEST(Keyboard, ReturnInTheGoalDialogIsOkAndAnEmptyGoalBecomesOne) {
  Device device;
  // The goal box's edit part at (110, 271).
  const std::string clear = kPref + "tap 110 271\nkey END\nkey BACK\nkey BACK\n";
  // Each round opens the dialog anew and deletes two characters from the end. In the second round
  // that empties the 42 just stored, and RETURN is pressed on an empty box.
  const RunResult run = RunOk(device, kMyWordTab + clear + "type 42\nkey RETURN\nstate\n" +
                                          clear + "key RETURN\nstate\n");
  ASSERT_EQ(run.states.size(), 2u);
  EXPECT_TRUE(run.State(0)["modal"].IsNull());
  EXPECT_EQ(run.State(0)["goal"].Int(), 42);
  // The goal is kept in the word list too, and both must agree.
  EXPECT_EQ(run.State(0)["wordList"]["goal"].Int(), 42);
  EXPECT_EQ(run.State(1)["goal"].Int(), 1) << "RETURN takes the focus to OK, as a tap does";
}

TEST(Keyboard, ADoubleTapOnACrossReferenceJumpsToIt) {
  Device device;
  const RunResult run =
      RunOk(device, "type bond ladder\nkey RETURN\n" + kDoubleTapCrossReference + "state\n");
  ASSERT_EQ(run.states.size(), 1u);
  const Json& s = run.State(0);
  EXPECT_EQ(s["jumpText"].text, "reinvestment risk") << "the whole bold run";
  EXPECT_EQ(s["searchText"].text, "reinvestment risk");
  EXPECT_EQ(s["screenMode"].Int(), 2);
  // The heading proves that the entry itself is shown, not just that the field holds its name.
  EXPECT_NE(s["definition"].text.find("<h3>reinvestment risk"), std::string::npos);
  EXPECT_TRUE(s["clipboard"].IsNull()) << "as after any Jump";
}

// The counterpart of the test above: the same double tap away from a bold run must leave the entry
// and the jump text as they were.
TEST(Keyboard, ADoubleTapOnPlainTextOnlySelectsTheWord) {
  Device device;
  const RunResult run = RunOk(device, "type bond ladder\nkey RETURN\ntap 100 130\ntap 100 130\n"
                                      "state\n");
  ASSERT_EQ(run.states.size(), 1u);
  EXPECT_EQ(run.State(0)["searchText"].text, "bond ladder");
  EXPECT_EQ(run.State(0)["jumpText"].text, "");
}

}  // namespace
