/*
 * Drives the study card through a StudyPage, because the card reports its commands to its parent
 * and the definition appears there. The window tests fill the word list, or leave it empty, before
 * the page is shown, since showing it settles the study position and the counter. Commands then go
 * to the card, or to the page where forwarding matters. Results are read back from the document's
 * page state, the counter, the clipboard or the pixels on the screen, the last only after pending
 * messages have let the windows paint.
 */
#include "app/study/study_card.h"

#include "app/engine/word_list.h"
#include "app/pages/testing/page_test_support.h"
#include "app/study/study_page.h"
#include "platform/html/html_control.h"

namespace {

using page_test::PageFixture;

// Both line breaks stay even when the notice is empty, so that row ends in CR LF. The row "&#1" is
// shorter than the reference and must come through unchanged, without a read past its end.
TEST(StudyCopyText, TakesTheNoticeAfterItsReferenceOnly) {
  struct Row {
    const char* what;
    const char* notice;
    const char16_t* expected;
  } rows[] = {
      {"reference first", "&#169; 2024 Press", u"w\r\nd\r\n\u00A9 2024 Press"},
      {"no reference", "2024 Press", u"w\r\nd\r\n2024 Press"},
      {"shorter than the reference", "&#1", u"w\r\nd\r\n&#1"},
      {"empty", "", u"w\r\nd\r\n"},
      {"the reference alone", "&#169;", u"w\r\nd\r\n\u00A9"},
  };
  for (const Row& r : rows) EXPECT_EQ(StudyCopyText(u"w", "d", r.notice), r.expected) << r.what;
  // A null notice gives the same text as an empty one. The definition's bytes C3 A9 are UTF-8 and
  // must arrive as the single character U+00E9.
  EXPECT_EQ(StudyCopyText(u"", "caf\xC3\xA9", nullptr), u"\r\ncaf\u00E9\r\n");
}

// Starts at index 0 and word 0. Tests call AddFirst before MakePage: with an empty list, showing
// the page would set both to -1.
class StudyCardTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InitHtmlControl(nullptr);
    doc.pages.studyIndex = 0;
    doc.pages.studyWord = 0;
  }
  void MakePage() {
    // Created without WS_VISIBLE, so that the ShowWindow below is a real change and sends the
    // WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW on which the page fills the counter.
    ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD, RECT{0, 0, 240, 268}, &view, 4099));
    ShowWindow(&page, SW_SHOW);
    ProcessPendingMessages();
  }
  // The high word of wParam is 0, as in a button click. SendMessage returns only when the command
  // has been handled, so state can be checked right after it.
  void Command(int id) { SendMessage(&page.Card(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
  std::u16string CounterText() { return GetWindowTextString(GetDlgItem(&page.Card(), kCounterId)); }
  std::u16string Clipboard() { return PeekClipboardText().value_or(u"<none>"); }
  StudyPage page;
};

// With three words, Previous from index 0 goes to 2 and reads 3/3, and Next from 2 goes back to 0.
TEST_F(StudyCardTest, NextAndPreviousWrapAtBothEnds) {
  AddFirst(3);
  MakePage();
  EXPECT_EQ(CounterText(), u"1/3");
  Command(kPreviousButtonId);
  EXPECT_EQ(doc.pages.studyIndex, 2);
  EXPECT_EQ(doc.pages.studyWord, 2);
  EXPECT_EQ(CounterText(), u"3/3");
  Command(kNextButtonId);
  EXPECT_EQ(doc.pages.studyIndex, 0);
  EXPECT_EQ(CounterText(), u"1/3");
  Command(kNextButtonId);
  EXPECT_EQ(doc.pages.studyWord, 1);
}

// With a count of 1, the step back, the step forward and the shuffle must all land on index 0
// again.
TEST_F(StudyCardTest, OneWordStaysAtOneOfOne) {
  AddFirst(1);
  MakePage();
  for (int id : {kPreviousButtonId, kNextButtonId, kShuffleButtonId}) {
    Command(id);
    EXPECT_EQ(doc.pages.studyIndex, 0);
    EXPECT_EQ(CounterText(), u"1/1");
  }
}

TEST_F(StudyCardTest, ShuffleStoresANewSeedAndTheRandomOrder) {
  AddFirst(10);
  MakePage();
  // Moves off index 0 first, so that finding 0 after the shuffle shows that the shuffle itself
  // went back to the start.
  Command(kNextButtonId);
  // Moves the clock on, so that a seed left from before the command cannot equal CurrentTime().
  AdvanceClock(5000);
  Command(kShuffleButtonId);
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortRandom);
  EXPECT_EQ(doc.wordList->GetSeed(), CurrentTime());
  EXPECT_EQ(doc.pages.studyIndex, 0);
  EXPECT_EQ(doc.pages.studyWord, doc.wordList->GetWordAt(0, 0));
  EXPECT_EQ(CounterText(), u"1/10");
  // The order must survive the file as well: the reopened list has to give the same entry at each
  // of the ten positions.
  ASSERT_EQ(doc.wordList->StoreList(u"s.mwl"), 0);
  std::unique_ptr<WordList> again = OpenWordList(u"s.mwl");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetSortOrder(0), kSortRandom);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(again->GetWordAt(0, i), doc.wordList->GetWordAt(0, i));
}

// Follows the state through both windows: the card flips it and reports it, and the page renders
// or clears the pane and shows or hides More.
TEST_F(StudyCardTest, ShowHideRendersAndClearsTheDefinition) {
  AddFirst(2);
  MakePage();
  EXPECT_EQ(page.DefinitionHidden(), 1);
  EXPECT_TRUE(page.DefinitionSource().empty());
  EXPECT_FALSE(IsWindowVisible(page.MoreButton()));
  Command(kShowHideButtonId);
  EXPECT_EQ(page.DefinitionHidden(), 0);
  EXPECT_NE(page.DefinitionSource().find("Meaning of word00"), std::string::npos);
  EXPECT_TRUE(IsWindowVisible(page.MoreButton()));
  EXPECT_EQ(GetWindowTextString(GetDlgItem(&page.Card(), kShowHideButtonId)), u"Hide");
  // Moving on while the definition is shown must replace the text, not append to it, so word00 has
  // to be gone as well as word01 present.
  Command(kNextButtonId);
  EXPECT_NE(page.DefinitionSource().find("Meaning of word01"), std::string::npos);
  EXPECT_EQ(page.DefinitionSource().find("Meaning of word00"), std::string::npos);
  Command(kShowHideButtonId);
  EXPECT_TRUE(page.DefinitionSource().empty());
  EXPECT_FALSE(IsWindowVisible(page.MoreButton()));
}

// The command goes to the page, which forwards it to the card. Copy works while the definition is
// hidden and must change neither that state nor what the pane shows.
TEST_F(StudyCardTest, CopyPutsTheWordAndDefinitionOnTheClipboard) {
  AddFirst(2);
  MakePage();
  SendMessage(&page, WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_EQ(Clipboard(), u"word00\r\nMeaning of word00.\r\n\u00A9 2024 Test Press");
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
  EXPECT_TRUE(page.DefinitionSource().empty()) << "hidden stays hidden";
  Command(kShowHideButtonId);
  SendMessage(&page, WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_NE(page.DefinitionSource().find("Meaning of word00"), std::string::npos);
}

// Turns on each of the two clipboard faults alone. In both cases no text may arrive and the
// clipboard must not stay open, which would keep other windows from using it.
TEST_F(StudyCardTest, CopyFailuresLeaveTheClipboardClosedAndUnchanged) {
  AddFirst(1);
  MakePage();
  SetClipboardFaults(true, false);
  SendMessage(&page, WM_COMMAND, ID_EDIT_COPY, 0);  // the message box finds no host
  EXPECT_EQ(Clipboard(), u"<none>");
  SetClipboardFaults(false, true);
  SendMessage(&page, WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_EQ(Clipboard(), u"<none>");
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);
  EXPECT_TRUE(OpenClipboard(nullptr)) << "the card closed it";
  CloseClipboard();
}

// Without a word, the headword and the definition are both empty, which leaves their two line
// breaks and then the notice.
TEST_F(StudyCardTest, CopyWithAnEmptyListCopiesTheNoticeOnly) {
  MakePage();
  SendMessage(&page, WM_COMMAND, ID_EDIT_COPY, 0);
  EXPECT_EQ(Clipboard(), u"\r\n\r\n\u00A9 2024 Test Press");
}

}  // namespace

namespace {

class StudyCardBarTest : public page_test::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InitHtmlControl(nullptr);
    doc.pages.studyIndex = 0;
    doc.pages.studyWord = 0;
  }
  StudyPage page;
};

// Compares the same pixel of the bar for two words: entry 4, added 40 days before, has it green,
// and entry 8, added today, has it white.
TEST_F(StudyCardBarTest, TheGoalBarIsEmptyForTodayAndFullPastTheGoal) {
  Add({4});
  AdvanceClock(40 * page_test::kDay);
  Add({8});  // order 4: position 0 is entry 4 (old), 1 is entry 8 (today)
  ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD, RECT{0, 0, 240, 268}, &view, 4099));
  ShowWindow(&page, SW_SHOW);
  ProcessPendingMessages();
  RECT c;
  GetClientRect(&page.Card(), &c);
  // A point just inside the bar's right end, so that green there means a bar filled almost to its
  // end. For a client width of 213 it is 133 - 3 = 130.
  const int x = RectWidth(c) * 5 / 8 - 3;
  const POINT full = OnScreen(&page.Card(), x, 14);
  EXPECT_EQ(ScreenPixel(full.x, full.y), RGB(0, 65, 0));
  SendMessage(&page.Card(), WM_COMMAND, kNextButtonId, 0);
  // The command only changes the position; the bar on the screen changes when the queued paint has
  // run.
  ProcessPendingMessages();
  const POINT empty = OnScreen(&page.Card(), x, 14);
  EXPECT_EQ(ScreenPixel(empty.x, empty.y), RGB(255, 255, 255));
  // The black frame is still there around an empty bar: its left edge lies at 3/8 of the width,
  // column 79 of 213.
  const POINT frame = OnScreen(&page.Card(), RectWidth(c) * 3 / 8, 14);
  EXPECT_EQ(ScreenPixel(frame.x, frame.y), RGB(0, 0, 0));
}

}  // namespace

namespace {

// Adds no words, so the page shows its empty state as soon as it is visible.
class StudyCardCounterTest : public page_test::PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InitHtmlControl(nullptr);
  }
  StudyPage page;
};

// With the list empty the counter is empty, and its box is white, not what
// the screen held there before.
TEST_F(StudyCardCounterTest, AnEmptyCounterIsPaintedWhite) {
  // A colour the page does not use, laid down before the window exists, so that a pixel left
  // unpainted can be told from a white one.
  ScreenSurface().Fill(RGB(200, 0, 200));
  ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD, RECT{0, 0, 240, 268}, &view, 4099));
  ShowWindow(&page, SW_SHOW);
  ProcessPendingMessages();
  HWND counter = GetDlgItem(&page.Card(), kCounterId);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(GetWindowTextString(counter), u"");
  RECT c;
  GetClientRect(counter, &c);
  int stale = 0;
  for (int y = 0; y < c.bottom; ++y) {
    for (int x = 0; x < c.right; ++x) {
      const POINT p = OnScreen(counter, x, y);
      if (ScreenPixel(p.x, p.y) != RGB(255, 255, 255)) ++stale;
    }
  }
  EXPECT_EQ(stale, 0);
}

// The text of the empty list is drawn whole and clear of the buttons (which
// would hide what runs under them) however short the card: with the input
// panel up as much of it shows as on the full page, at either text size.
TEST_F(StudyCardCounterTest, TheEmptyListTextShowsWholeOnAShortCard) {
  ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD, RECT{0, 0, 240, 268}, &view, 4099));
  ShowWindow(&page, SW_SHOW);
  // The pixels of the card's client area that are not white and not under
  // one of its children.
  auto ink = [&](int viewHeight) {
    // The page gives its card (viewHeight - 20) / 2 - 3 rows: 121 for 268, 81 for 188 and 72 for
    // 170.
    SendMessage(&page, UM_LAYOUT, 0, MAKELPARAM(240, viewHeight));
    ProcessPendingMessages();
    RECT c;
    GetClientRect(&page.Card(), &c);
    int n = 0;
    for (int y = 0; y < c.bottom; ++y) {
      for (int x = 0; x < c.right; ++x) {
        const POINT p = OnScreen(&page.Card(), x, y);
        bool covered = false;
        // Relies on the ids of the counter and the four buttons being consecutive, 4880 to 4884.
        for (int id = kCounterId; id <= kShowHideButtonId; ++id) {
          HWND child = GetDlgItem(&page.Card(), id);
          RECT r;
          // A hidden child covers nothing, so Show/Hide, hidden while the list is empty, does not
          // mask the text. The child's rectangle and p are both in screen coordinates.
          covered = covered || (IsWindowVisible(child) && GetWindowRect(child, &r) &&
                                PtInRect(&r, p));
        }
        if (!covered && ScreenPixel(p.x, p.y) != RGB(255, 255, 255)) ++n;
      }
    }
    return n;
  };
  const struct Row {
    const char* what;
    TextSize size;
  } rows[] = {{"small text", TextSize::kSmall}, {"large text", TextSize::kLarge}};
  int small = 0;
  for (const Row& r : rows) {
    doc.pages.textSize = r.size;
    const int full = ink(268);
    // Makes sure there is text at all; otherwise the next check could pass by comparing nothing
    // with nothing.
    EXPECT_GT(full, 200) << r.what;
    EXPECT_EQ(ink(188), full) << r.what << ", input panel up";
    if (r.size == TextSize::kSmall) small = full;
  }
  // Where even the room between the buttons is too short for the large
  // text, it shows whole in the small font.
  doc.pages.textSize = TextSize::kLarge;
  // An equal pixel count stands for the same text in the same font, so this expects exactly what
  // the small size gave on the full page.
  EXPECT_EQ(ink(170), small);
}

}  // namespace
