/*
 * Checks how the page follows changes of the word list and what More sends. The page notices a
 * changed list only when it is shown again, so the tests change the list, call Show() and then
 * read the position, the child windows or the recorded navigations.
 */
#include "app/study/study_page.h"

#include "app/engine/word_list.h"
#include "app/pages/testing/page_test_support.h"
#include "platform/html/html_control.h"

namespace {

using page_test::PageFixture;

class StudyPageTest : public PageFixture {
 protected:
  void SetUp() override {
    PageFixture::SetUp();
    InitHtmlControl(nullptr);
    doc.pages.studyIndex = 0;
    doc.pages.studyWord = 0;
    ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD, RECT{0, 0, 240, 268}, &view, 4099));
  }
  // Hides the page first, because showing a window that is already visible sends no
  // WM_WINDOWPOSCHANGED and the page would not look at the list.
  void Show() {
    ShowWindow(&page, SW_HIDE);
    ShowWindow(&page, SW_SHOW);
    ProcessPendingMessages();
  }
  StudyPage page;
};

// The definition is shown before the last word goes, so the page has to hide it itself and not
// merely find it hidden.
TEST_F(StudyPageTest, TheEmptyListForcesTheHiddenState) {
  AddFirst(1);
  Show();
  SendMessage(&page.Card(), WM_COMMAND, kShowHideButtonId, 0);
  ASSERT_EQ(page.DefinitionHidden(), 0);
  doc.wordList->RemoveAt(0, 0);
  Show();
  EXPECT_EQ(doc.pages.studyIndex, -1);
  EXPECT_EQ(doc.pages.studyWord, -1);
  EXPECT_EQ(page.DefinitionHidden(), 1);
  EXPECT_TRUE(page.DefinitionSource().empty());
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(&page.Card(), kShowHideButtonId)));
  EXPECT_FALSE(IsWindowVisible(page.MoreButton()));
}

TEST_F(StudyPageTest, ThePositionFollowsRemovalsAndAdditions) {
  AddFirst(5);
  Show();
  // Wraps from index 0 to 4, the last of five. Removing the last two words then leaves 3, and the
  // position falls back to index 2.
  SendMessage(&page.Card(), WM_COMMAND, kPreviousButtonId, 0);
  ASSERT_EQ(doc.pages.studyIndex, 4);
  doc.wordList->RemoveAt(0, 4);
  doc.wordList->RemoveAt(0, 3);
  Show();
  EXPECT_EQ(doc.pages.studyIndex, 2);
  EXPECT_EQ(doc.pages.studyWord, 2);
  for (int i = 0; i < 3; ++i) doc.wordList->RemoveAt(0, 0);
  Show();
  // The position is -1 here; the first word added takes index 0, with its own entry number 9.
  Add({9});
  Show();
  EXPECT_EQ(doc.pages.studyIndex, 0);
  EXPECT_EQ(doc.pages.studyWord, 9);
}

TEST_F(StudyPageTest, MoreOpensTheWordOnTheLookupPage) {
  Add({6});
  Show();
  SendMessage(&page, WM_COMMAND, kMoreButtonId, 0);
  ASSERT_EQ(recorder.navigations.size(), 1u);
  EXPECT_EQ(recorder.navigations[0], std::make_pair(WPARAM{6}, LPARAM{1}));
}

// Covers both refusals: a listed entry beyond the dictionary's end, then a list with no word.
TEST_F(StudyPageTest, MoreWithoutAWordOfTheDictionarySendsNothing) {
  Add({kEntries + 3});
  Show();
  SendMessage(&page, WM_COMMAND, kMoreButtonId, 0);  // its message finds no host to answer
  doc.wordList->RemoveAt(0, 0);
  Show();
  SendMessage(&page, WM_COMMAND, kMoreButtonId, 0);
  EXPECT_TRUE(recorder.navigations.empty());
}

TEST_F(StudyPageTest, LayoutWithANonzeroWParamChangesNothing) {
  RECT before;
  GetWindowRect(&page.Card(), &before);
  SendMessage(&page, UM_LAYOUT, 1, MAKELPARAM(200, 200));
  RECT after;
  GetWindowRect(&page.Card(), &after);
  EXPECT_EQ(before, after);
  SendMessage(&page, UM_LAYOUT, 0, MAKELPARAM(240, 294));
  GetWindowRect(&page.Card(), &after);
  EXPECT_EQ(RectWidth(after), 240 - 29);
}

}  // namespace
