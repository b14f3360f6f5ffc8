/*
 * Drives a real page over a test document and checks the document, the child texts, the scroll
 * range and the screen pixels. Most cases send the page the messages its buttons or its parent
 * would send. The goal cases install a host that supplies taps and keys while the modal dialog
 * runs, then remove it again. The last fixture makes its own pages, since it needs several
 * heights.
 */
#include "app/mywords/my_word_page.h"

#include "app/engine/word_list.h"
#include "app/pages/testing/page_test_support.h"
#include "platform/controls/combo_box.h"
#include "platform/device/resource_bitmap.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/scroll_bar.h"

namespace {

using page_test::PageFixture;

class MyWordPageTest : public PageFixture {
 protected:
  // Called by each test itself, so the list can be filled before or after the page exists. A
  // failed assertion here leaves only this helper, not the test.
  void MakePage() {
    ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 240, 268}, &view,
                            kMyWordPageId));
    ProcessPendingMessages();
  }
  // BN_CLICKED is 0, so the bare id in wParam already reads as a click.
  void Click(int id) { SendMessage(&page, WM_COMMAND, static_cast<WPARAM>(id), 0); }
  std::u16string Text(int id) { return GetWindowTextString(GetDlgItem(&page, id)); }
  std::vector<int32_t> Entries() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < doc.wordList->GetCount(0); ++i) out.push_back(doc.wordList->GetWordAt(0, i));
    return out;
  }
  int ScrollMax() {
    SCROLLINFO info;
    info.fMask = SIF_RANGE;
    GetScrollInfo(&page.List(), SB_VERT, &info);
    return info.nMax;
  }
  // As a member of the derived fixture, the page is destroyed before anything PageFixture itself
  // holds.
  MyWordPage page;
};

TEST_F(MyWordPageTest, ShowsTheTotalAndTheGoal) {
  // Filled before MakePage, so the total checked is the one Create writes, without a change
  // message.
  AddFirst(12);
  MakePage();
  EXPECT_EQ(Text(kTotalTextId), u"Total: 12 words");
  EXPECT_EQ(Text(kGoalTextId), u"Goal: 30 days");
  EXPECT_EQ(Text(kRemoveButtonId), u"Remove");
  EXPECT_EQ(Text(kCancelButtonId), u"Cancel");
  EXPECT_EQ(Text(kPrefButtonId), u"Pref");
}

TEST_F(MyWordPageTest, RemoveTakesEveryMarkedEntryAdjacentOnesIncluded) {
  AddFirst(6);
  MakePage();
  // Positions 1 and 2 are neighbours, which a loop that advanced after each removal would get
  // wrong; 5 is the last entry.
  for (int p : {1, 2, 5}) doc.wordList->SetMark(0, p, 1);
  Click(kRemoveButtonId);
  EXPECT_EQ(Entries(), (std::vector<int32_t>{0, 3, 4}));
  EXPECT_EQ(Text(kTotalTextId), u"Total: 3 words");
  EXPECT_EQ(ScrollMax(), 2);
  Click(kRemoveButtonId);  // nothing marked: unchanged
  EXPECT_EQ(Entries(), (std::vector<int32_t>{0, 3, 4}));
  // Marks all the entries that are left, so the removal runs down to an empty list and a range end
  // of -1.
  SendMessage(&page.List(), WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  Click(kRemoveButtonId);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(Text(kTotalTextId), u"Total: 0 words");
  EXPECT_EQ(ScrollMax(), -1);
}

TEST_F(MyWordPageTest, CancelClearsEveryMark) {
  AddFirst(3);
  MakePage();
  // The marks are set through the list control and checked in the document, so the test covers the
  // state both share.
  SendMessage(&page.List(), WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  Click(kCancelButtonId);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(doc.wordList->IsMarked(0, p), 0) << p;
}

TEST_F(MyWordPageTest, AWordListChangeRefreshesTheTotal) {
  MakePage();
  // Added after the page was built with a total of 0, so the new total and range must come from
  // the message handler.
  AddFirst(2);
  EXPECT_EQ(SendMessage(&page, UM_WORDLISTCHANGED, 0, 0), 1);
  EXPECT_EQ(Text(kTotalTextId), u"Total: 2 words");
  EXPECT_EQ(ScrollMax(), 1);
}

TEST_F(MyWordPageTest, PrefAppliesTheGoalShownHoweverTheDialogCloses) {
  MakePage();
  // Pick the 30th item, then close with Escape (no OK).
  LookingHost pick([&] {
    // Looked up inside the lambda because the dialog's windows and their places are known only
    // once it is open.
    HWND box = GetDlgItem(&page.Preference(), kGoalBoxId);
    RECT r;
    GetWindowRect(box, &r);
    // The tap lands in the edit part of the box. Two backspaces take 30 to 3 and then to nothing,
    // and typing 7 sets the label to 7. Escape must not undo that, because the page takes the
    // label whatever closed the dialog.
    return "tap " + std::to_string(r.left + 4) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\nkey END\nkey BACK\nkey BACK\ntype 7\nkey ESCAPE\n";
  });
  SetCurrentHost(&pick);
  Click(kPrefButtonId);
  SetCurrentHost(nullptr);
  EXPECT_EQ(Text(kGoalTextId), u"Goal: 7 days");
  EXPECT_EQ(doc.wordList->GetGoal(0), 7);
  EXPECT_EQ(doc.pages.goal, 7);

  // The list's 30th item; OK.
  LookingHost choose([&] {
    HWND box = GetDlgItem(&page.Preference(), kGoalBoxId);
    // Index 29 is the thirtieth item, goal 30. CB_SETCURSEL sends no notification of its own, so
    // CBN_SELCHANGE is sent by hand.
    SendMessage(box, CB_SETCURSEL, 29, 0);
    SendMessage(&page.Preference(), WM_COMMAND, MAKEWPARAM(kGoalBoxId, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(box));
    RECT r;
    GetWindowRect(GetDlgItem(&page.Preference(), IDOK), &r);
    return "tap " + std::to_string((r.left + r.right) / 2) + " " +
           std::to_string((r.top + r.bottom) / 2) + "\n";
  });
  SetCurrentHost(&choose);
  Click(kPrefButtonId);
  SetCurrentHost(nullptr);
  EXPECT_EQ(Text(kGoalTextId), u"Goal: 30 days");
  EXPECT_EQ(doc.pages.goal, 30);
}

TEST_F(MyWordPageTest, AnEmptyGoalBecomesOneWhenTheFocusLeaves) {
  MakePage();
  LookingHost clear([&] {
    HWND box = GetDlgItem(&page.Preference(), kGoalBoxId);
    RECT r;
    GetWindowRect(box, &r);
    RECT ok;
    GetWindowRect(GetDlgItem(&page.Preference(), IDOK), &ok);
    // Empties the box, then taps OK. The tap takes the focus away, and the handler for that
    // replaces the empty text with 1 before the page reads the label.
    return "tap " + std::to_string(r.left + 4) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\nkey END\nkey BACK\nkey BACK\ntap " + std::to_string((ok.left + ok.right) / 2) +
           " " + std::to_string((ok.top + ok.bottom) / 2) + "\n";
  });
  SetCurrentHost(&clear);
  Click(kPrefButtonId);
  SetCurrentHost(nullptr);
  EXPECT_EQ(page.Preference().GoalText(), u"1");
  // The unit is fixed text, so a goal of one still reads "days".
  EXPECT_EQ(Text(kGoalTextId), u"Goal: 1 days");
  EXPECT_EQ(doc.pages.goal, 1);
}

TEST_F(MyWordPageTest, LayoutFollowsTheSizeAndIgnoresANonzeroWParam) {
  MakePage();
  RECT before;
  GetWindowRect(&page.List(), &before);
  // The size differs from the current one, so an unchanged rectangle proves that the nonzero
  // wParam was what stopped the layout.
  EXPECT_EQ(SendMessage(&page, UM_LAYOUT, 1, MAKELPARAM(240, 200)), 1);
  RECT after;
  GetWindowRect(&page.List(), &after);
  EXPECT_EQ(before, after);
  SendMessage(&page, UM_LAYOUT, 0, MAKELPARAM(240, 200));
  ProcessPendingMessages();
  GetWindowRect(&page.List(), &after);
  // The list is 30 narrower than the page: 240 - 30.
  EXPECT_EQ(RectWidth(after), 210);
  RECT pref;
  GetWindowRect(GetDlgItem(&page, kPrefButtonId), &pref);
  // With W = 240 the button starts at 240 - 72 + 2 = 170 and is 72 - 12 = 60 wide.
  EXPECT_EQ(pref.right, 230);
}

}  // namespace

namespace {

using page_test::PageFixture;

class MyWordPagePaintTest : public PageFixture {};

TEST_F(MyWordPagePaintTest, TheStripAndTheBannerFollowThePageHeight) {
  // Loaded separately from the page's copy, to serve as the expected pixels.
  BitmapHandle banner(LoadBitmap(kMyWordBannerId));
  ASSERT_NE(banner, nullptr);
  struct Row {
    const char* what;
    // One height on each side of kBannerRows, so both branches of the banner placement are drawn.
    int height;
    int y;     // where the banner's rows land
    int from;  // the first banner row shown
  } rows[] = {{"tall page", 268, 45, 0}, {"short page", 150, 0, kBannerRows - 150}};
  for (const Row& r : rows) {
    MyWordPage page;
    ASSERT_TRUE(page.Create(u"STATIC", u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 240, r.height},
                            &view, kMyWordPageId));
    ProcessPendingMessages();
    int differ = 0, lettering = 0;
    // Stops at the banner's end or the page's foot. The tall page compares all 200 rows, the short
    // one rows 50 to 199 at y 0 to 149.
    for (int by = r.from; by < kBannerRows && r.y + by - r.from < r.height; ++by) {
      for (int x = 0; x < kBannerWidth; ++x) {
        const COLORREF want = banner->Pixels().Pixel(x, by);
        const POINT at = OnScreen(&page, x, r.y + by - r.from);
        differ += ScreenPixel(at.x, at.y) != want;
        // Counts the expected pixels that are not plain green; without them a bare strip could
        // match and pass.
        lettering += want != kPageGreen;
      }
    }
    EXPECT_EQ(differ, 0) << r.what;
    EXPECT_GT(lettering, 0) << r.what << ": the part shown carries the lettering";
    // Column 19 lies beyond the 18-pixel banner, so its green comes from the strip; column 20 is
    // the frame.
    const POINT strip = OnScreen(&page, 19, 2);
    EXPECT_EQ(ScreenPixel(strip.x, strip.y), kPageGreen) << r.what;
    const POINT frame = OnScreen(&page, 20, r.height / 2);
    EXPECT_EQ(ScreenPixel(frame.x, frame.y), RGB(0, 0, 0)) << r.what;
    DestroyWindow(&page);
  }
}

}  // namespace
