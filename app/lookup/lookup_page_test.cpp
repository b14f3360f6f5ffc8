/*
 * Creates a real Lookup page over a small in-memory dictionary and drives it with window messages,
 * button clicks and key presses. The fixture opens the dictionary, attaches the search and sets
 * the page document before it creates the page, which takes its document at creation. Entries are
 * numbered in dictionary order: 0 is asset, 1 bond, 2 yield. The tests then compare the document's
 * history, word list and screen modes with the children's state and the painted pixels. The second
 * group adds keyboard input that goes through the focus.
 */
#include "app/lookup/lookup_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/document/document.h"
#include "app/engine/file_word_list.h"
#include "app/engine/testing/reader_test_support.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/static_control.h"
#include "platform/html/html_control.h"
#include "platform/testing/test_canvas.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// A three-entry dictionary in memory, a document around it and the page on
// a screen-sized parent; R is the page area the main view would give.
class LookupPageTest : public ::testing::Test {
 protected:
  static constexpr RECT kArea{0, 22, 240, 268};

  void SetUp() override {
    // The static runs once in the test process, so the control and the resources are registered by
    // the first test and shared by the rest. If it failed, the assertion stops every test that
    // uses this fixture before its body runs.
    static const bool ready = [] {
      InitHtmlControl(nullptr);
      return RegisterProgramResources();
    }();
    ASSERT_TRUE(ready);
    files_.fs.files[u"\\d.qvx"] =
        reader_test::Build({{"asset", "Owned."}, {"bond", "A loan."}, {"yield", "Income."}});
    ASSERT_EQ(doc_.dictionaries.AddDictionary(0, u"\\d.qvx"), 0);
    doc_.dictionaries.GetDictionary(0)->Open();
    ASSERT_EQ(doc_.headwordSearch.Attach(doc_.dictionaries.GetDictionary(0)), 0);
    doc_.history = std::make_unique<HistoryStore>();
    doc_.wordList = CreateWordList(0, 1, u"", 200, u"Test");
    SetPageDocument(&doc_);
    ASSERT_TRUE(screen_.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0));
    ASSERT_TRUE(page_.Create(kStaticClass, u"", 0x50000000, kArea, &screen_, kLookupPageId));
    ProcessPendingMessages();
  }
  // The page goes before its parent, and pending messages are drained while the document is still
  // set. The global pointer is cleared last because doc_ dies with the fixture.
  void TearDown() override {
    DestroyWindow(&page_);
    DestroyWindow(&screen_);
    ProcessPendingMessages();
    SetPageDocument(nullptr);
  }

  HWND Child(int id) { return GetDlgItem(&page_, id); }
  RECT RectOf(int id) { return AsWindow(Child(id))->Rect(); }
  // Reads the child's own style bit, so a hidden page does not make its children count as hidden.
  bool Shown(int id) { return (GetWindowStyle(Child(id)) & WS_VISIBLE) != 0; }
  // UM_SHOWENTRY carries a pointer to the entry, not its number. The static keeps that pointer
  // valid after this call returns.
  LRESULT Show(int32_t entry) {
    static int32_t index = 0;
    index = entry;
    return SendMessage(&page_, UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&index));
  }
  bool Checked() { return SendMessage(Child(kMyWordBoxId), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  ScopedMemoryFiles files_;
  DocumentEngine doc_;
  Window screen_;
  LookupPage page_;
};

TEST_F(LookupPageTest, ChildrenStandAtTheirPlaces) {
  struct Case {
    int id;
    RECT rect;
  };
  for (const Case& c : {Case{kHeadwordListId, {20, 25, 235, 228}},
                        Case{kDefinitionViewId, {20, 25, 234, 203}},
                        Case{kClearButtonId, {190, 3, 209, 22}},
                        Case{kSizeButtonId, {213, 3, 232, 22}},
                        Case{kBackButtonId, {21, 208, 80, 223}},
                        Case{kMyWordBoxId, {158, 208, 233, 223}}}) {
    EXPECT_EQ(RectOf(c.id), c.rect) << c.id;
  }
  // Only the left, top and right edges of the search field are pinned; its height is left open.
  const RECT search = RectOf(kSearchFieldId);
  EXPECT_EQ(search.left, 0);
  EXPECT_EQ(search.top, 2);
  EXPECT_EQ(search.right, 184);
  EXPECT_TRUE(Shown(kHeadwordListId));
  EXPECT_FALSE(Shown(kDefinitionViewId));
  EXPECT_EQ(doc_.pages.lookupView, ScreenMode::kList);
  EXPECT_EQ(page_.CurrentEntry(), -1);
}

// The list spans y 25 to 228 and both buttons lie at y 208 to 223 inside it, so they would be
// covered if the list were above them.
TEST_F(LookupPageTest, TheBackButtonAndMyWordBoxLieAboveTheList) {
  const std::vector<Window*>& order = page_.Children();  // topmost first
  // The position counts from the top, so a smaller number is nearer the viewer. A child that is
  // not found gives the size of the list.
  auto at = [&](int id) {
    return std::find(order.begin(), order.end(), AsWindow(Child(id))) - order.begin();
  };
  EXPECT_LT(at(kBackButtonId), at(kHeadwordListId));
  EXPECT_LT(at(kMyWordBoxId), at(kHeadwordListId));
  EXPECT_LT(at(kSearchFieldId), at(kHeadwordListId)) << "the rest keep their creation order";
  EXPECT_LT(at(kHeadwordListId), at(kDefinitionViewId));
}

TEST_F(LookupPageTest, ShowEntryRecordsAndShowsAValidEntryOnly) {
  // One below the range, the first past the three entries, and one far beyond. The message returns
  // 1 for these too, so only the unchanged state shows the refusal.
  for (int32_t bad : {-1, 3, 1 << 30}) {
    EXPECT_EQ(Show(bad), 1);
    EXPECT_EQ(doc_.history->Count(), 0) << bad;
    EXPECT_EQ(doc_.pages.screenMode, ScreenMode::kList) << bad;
    EXPECT_EQ(page_.CurrentEntry(), -1) << bad;
  }
  EXPECT_EQ(Show(1), 1);
  EXPECT_EQ(doc_.history->Count(), 1);
  EXPECT_EQ(doc_.history->EntryAt(0), 1);
  EXPECT_EQ(page_.CurrentEntry(), 1);
  EXPECT_EQ(doc_.pages.screenMode, ScreenMode::kDefinition);
  EXPECT_EQ(doc_.pages.previousScreenMode, ScreenMode::kList);
  EXPECT_EQ(doc_.pages.lookupView, ScreenMode::kDefinition);
  EXPECT_TRUE(Shown(kDefinitionViewId));
  EXPECT_FALSE(Shown(kHeadwordListId));
  EXPECT_EQ(GetWindowTextString(Child(kSearchFieldId)), u"bond");
  EXPECT_NE(page_.Definition().Source().find("A loan."), std::string::npos);
}

TEST_F(LookupPageTest, AHistoryPickWithoutASelectionDoesNothing) {
  Show(0);
  Show(2);
  // The selection is set by message and the notification then sent by hand, together standing in
  // for a user's pick.
  SendMessage(Child(kSearchFieldId), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SendMessage(&page_, WM_COMMAND, MAKEWPARAM(kSearchFieldId, CBN_SELCHANGE),
              reinterpret_cast<LPARAM>(Child(kSearchFieldId)));
  // The store counts from the oldest while the drop-down lists the newest first. After entries 0
  // and 2, store index 1 is entry 2, and drop-down item 1 is store index 0, entry 0. Picking it
  // moves entry 0 to store index 1.
  EXPECT_EQ(doc_.history->EntryAt(1), 2);
  EXPECT_EQ(page_.CurrentEntry(), 2);

  // Item 1, the older entry: it moves to the front and is shown.
  SendMessage(Child(kSearchFieldId), CB_SETCURSEL, 1, 0);
  SendMessage(&page_, WM_COMMAND, MAKEWPARAM(kSearchFieldId, CBN_SELCHANGE),
              reinterpret_cast<LPARAM>(Child(kSearchFieldId)));
  EXPECT_EQ(doc_.history->EntryAt(1), 0);
  EXPECT_EQ(page_.CurrentEntry(), 0);
}

TEST_F(LookupPageTest, TheMyWordBoxAddsOnlyWhatItCan) {
  // No entry loaded: nothing is added and the box does not stay checked.
  SendMessage(Child(kMyWordBoxId), BM_CLICK, 0, 0);
  EXPECT_EQ(doc_.wordList->GetCount(0), 0);
  EXPECT_FALSE(Checked());

  Show(1);
  SendMessage(Child(kMyWordBoxId), BM_CLICK, 0, 0);
  EXPECT_EQ(doc_.wordList->GetCount(0), 1);
  EXPECT_TRUE(Checked());
  SendMessage(Child(kMyWordBoxId), BM_CLICK, 0, 0);
  EXPECT_EQ(doc_.wordList->GetCount(0), 0);
  EXPECT_FALSE(Checked());

  // A full list refuses the word: the box is cleared again.
  for (int i = 0; i < kWordListCapacity; ++i) ASSERT_EQ(doc_.wordList->AddWord(0), 0);
  SendMessage(Child(kMyWordBoxId), BM_CLICK, 0, 0);
  EXPECT_EQ(doc_.wordList->GetCount(0), kWordListCapacity);
  // The list was filled with entry 0 over and over, which AddWord accepts each time, so entry 1,
  // the one shown, was not in it beforehand. The -1 means that it did not get in.
  EXPECT_EQ(doc_.wordList->FindWord(0, 1), -1);
  EXPECT_FALSE(Checked());
}

TEST_F(LookupPageTest, SyncMyWordClearsABoxWhoseWordLeftTheList) {
  Show(1);
  SendMessage(Child(kMyWordBoxId), BM_CLICK, 0, 0);
  ASSERT_TRUE(Checked());
  EXPECT_EQ(SendMessage(&page_, UM_SYNCMYWORD, 0, 0), 1);
  EXPECT_TRUE(Checked());
  // The word is taken out of the list directly, not through the box, so the page has to be told by
  // the message that follows.
  doc_.wordList->RemoveAt(0, 0);
  SendMessage(&page_, UM_SYNCMYWORD, 0, 0);
  EXPECT_FALSE(Checked());
}

TEST_F(LookupPageTest, LayoutFollowsTheViewsSizeAndClampsAtZero) {
  EXPECT_EQ(SendMessage(&page_, UM_LAYOUT, 1, MAKELPARAM(100, 100)), 1);
  EXPECT_EQ(RectOf(kHeadwordListId), (RECT{20, 25, 235, 228})) << "a nonzero wParam is ignored";

  // The view's size is packed as width and height. From 240 by 188 the list ends at 230 and 143,
  // 10 short at the right and 45 at the foot. The My Word box keeps its left edge and loses width,
  // and the clear button does not move.
  EXPECT_EQ(SendMessage(&page_, UM_LAYOUT, 0, MAKELPARAM(240, 188)), 1);
  EXPECT_EQ(RectOf(kHeadwordListId), (RECT{20, 25, 230, 143}));
  EXPECT_EQ(RectOf(kDefinitionViewId), (RECT{20, 25, 230, 123}));
  EXPECT_EQ(RectOf(kBackButtonId), (RECT{21, 127, 80, 142}));
  EXPECT_EQ(RectOf(kMyWordBoxId), (RECT{158, 127, 230, 142}));
  EXPECT_EQ(RectOf(kClearButtonId), (RECT{190, 3, 209, 22}));

  // With the same margins the list would end at 0 and -25, before its own left 20 and top 25. The
  // sizes must stop at zero instead of turning negative.
  SendMessage(&page_, UM_LAYOUT, 0, MAKELPARAM(10, 20));
  EXPECT_EQ(RectWidth(RectOf(kHeadwordListId)), 0);
  EXPECT_EQ(RectHeight(RectOf(kHeadwordListId)), 0);
  EXPECT_EQ(RectHeight(RectOf(kDefinitionViewId)), 0);
}

TEST_F(LookupPageTest, TheUnnamedMessageIsAcceptedAndIgnored) {
  EXPECT_EQ(SendMessage(&page_, WM_USER + 7, 5, 6), 1);
  EXPECT_EQ(doc_.pages.screenMode, ScreenMode::kList);
}

TEST_F(LookupPageTest, PictureButtonsAreCopiedWholeAndNoFurther) {
  // The canvas starts in a colour unlikely to be in the picture, so any other pixel counts as ink.
  // It is 40 pixels square against the button's 19, which leaves room for drawing that runs too
  // far to show.
  TestCanvas canvas(40, 40, RGB(1, 2, 3));
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = kClearButtonId;
  item.hwndItem = Child(kClearButtonId);
  item.hDC = canvas.dc();
  item.rcItem = RECT{0, 0, 40, 40};
  item.itemAction = ODA_FOCUS;
  EXPECT_EQ(SendMessage(&page_, WM_DRAWITEM, kClearButtonId, reinterpret_cast<LPARAM>(&item)), 1);
  const RECT none = canvas.InkBounds(RGB(1, 2, 3));
  EXPECT_TRUE(IsRectEmpty(&none)) << "focus alone draws nothing";

  item.itemAction = ODA_DRAWENTIRE;
  SendMessage(&page_, WM_DRAWITEM, kClearButtonId, reinterpret_cast<LPARAM>(&item));
  const RECT ink = canvas.InkBounds(RGB(1, 2, 3));
  EXPECT_LE(ink.right, 19);
  EXPECT_LE(ink.bottom, 19);
  EXPECT_GT(ink.right, 10);
  const COLORREF normal = canvas.At(9, 9);

  item.itemState = ODS_SELECTED;
  SendMessage(&page_, WM_DRAWITEM, kClearButtonId, reinterpret_cast<LPARAM>(&item));
  EXPECT_NE(canvas.At(9, 9), normal) << "the pressed picture";
}

TEST_F(LookupPageTest, ThePagePaintsItsGroundBandAndStrip) {
  InvalidateRect(&page_, nullptr, true);
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  // Page client (0, 0) is screen (0, 22); its height B is 246.
  EXPECT_EQ(s.Pixel(238, 22 + 100), kLookupGround) << "ground right of the list";
  // Row 226 is still inside the list's height, so the band can be seen only to the right of it.
  EXPECT_EQ(s.Pixel(236, 22 + 246 - 20), RGB(255, 255, 255)) << "the band, right of the list";
  EXPECT_EQ(s.Pixel(239, 22 + 246 - 20), kLookupGround) << "the band ends 2 pixels short";
  EXPECT_EQ(s.Pixel(186, 22 + 10), kLookupGround) << "between the search field and the buttons";
  bool stripInk = false;
  // The strip's columns end before the children begin at x 20. One pixel that differs from the
  // ground is enough.
  for (int y = 25; y < 225 && !stripInk; ++y) {
    for (int x = 0; x < 18; ++x) stripInk |= s.Pixel(x, 22 + y) != kLookupGround;
  }
  EXPECT_TRUE(stripInk) << "the strip's picture";
}

TEST_F(LookupPageTest, APageShorterThanItsFootStillPaintsItsGround) {
  LookupPage small;
  // At 12 pixels high, a place such as 20 above the foot comes out at -8. This page lies below the
  // fixture's, which ends at 268, so the pixel checked cannot be left from that one.
  ASSERT_TRUE(small.Create(kStaticClass, u"", 0x50000000, RECT{0, 300, 240, 312}, &screen_, 5000));
  ProcessPendingMessages();
  EXPECT_EQ(ScreenSurface().Pixel(186, 301), kLookupGround);
  DestroyWindow(&small);
}

}  // namespace

namespace {

class LookupPageKeysTest : public LookupPageTest {
 protected:
  // A key press as the keyboard gives it, to whatever has the focus.
  void Key(uint32_t key) {
    // Host events are used instead of messages to the field, so that the focus decides who gets
    // the key and the page has its chance to take it first.
    DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, key});
    DeliverHostEvent(HostEvent{HostEvent::kKeyUp, 0, 0, key});
    ProcessPendingMessages();
  }
  std::u16string SearchText() { return GetWindowTextString(Child(kSearchFieldId)); }
};

TEST_F(LookupPageKeysTest, TheFieldHasTheFocusAndTheListTakesTheArrowsFromIt) {
  HWND focus = GetFocus();
  // The focus may be on the combo box itself or on a child window inside it, so both are accepted.
  EXPECT_TRUE(focus == Child(kSearchFieldId) || IsChild(Child(kSearchFieldId), focus));
  Key('B');
  EXPECT_EQ(SearchText(), u"b");
  // With nothing marked yet, the first Down marks the row that the text finds instead of moving
  // past it. The two presses therefore give 1 and then 2.
  Key(VK_DOWN);
  EXPECT_EQ(page_.List().Marked(), 1) << "the row the text finds: bond";
  Key(VK_DOWN);
  EXPECT_EQ(page_.List().Marked(), 2);
  Key(VK_RETURN);
  EXPECT_EQ(page_.CurrentEntry(), 2);
  EXPECT_TRUE(Shown(kDefinitionViewId));
  EXPECT_EQ(SearchText(), u"yield");
  Key(VK_ESCAPE);
  EXPECT_TRUE(Shown(kHeadwordListId));
  EXPECT_EQ(page_.List().Marked(), 2) << "the mark on the entry shown";
  // The result packs the start of the selection in the low word and its end in the high word; 0 to
  // 5 covers the five letters of yield.
  EXPECT_EQ(SendMessage(Child(kSearchFieldId), CB_GETEDITSEL, 0, 0), MAKELPARAM(0, 5))
      << "the search text is selected";
}

TEST_F(LookupPageKeysTest, KeysForTheOpenHistoryListStayTheFields) {
  // Shown in this order, the drop-down reads asset, yield. Down and RETURN there give entry 2,
  // while the headword list would move from 0 to 1, so the result tells which of them got the
  // keys.
  Show(2);
  Show(0);
  Key(VK_ESCAPE);
  ASSERT_EQ(page_.List().Marked(), 0);
  SendMessage(Child(kSearchFieldId), CB_SHOWDROPDOWN, 1, 0);
  ASSERT_NE(SendMessage(Child(kSearchFieldId), CB_GETDROPPEDSTATE, 0, 0), 0);
  Key(VK_DOWN);
  Key(VK_RETURN);  // picks the second history text, yield; the list would open bond
  EXPECT_EQ(page_.CurrentEntry(), 2);
  EXPECT_EQ(SearchText(), u"yield");
  EXPECT_EQ(page_.List().Marked(), 2) << "the mark follows the entry shown";
}

TEST_F(LookupPageKeysTest, AHiddenPageOrADisabledProgramLeavesTheFocusAlone) {
  // The field got the focus when the page was shown, so it is dropped first; otherwise a focus
  // wrongly taken could not be noticed.
  SetFocus(nullptr);
  ShowWindow(&page_, SW_HIDE);
  ShowWindow(Child(kMyWordBoxId), SW_SHOW);
  SendMessage(&page_, WM_COMMAND, MAKEWPARAM(kBackButtonId, BN_CLICKED), 0);
  EXPECT_EQ(GetFocus(), nullptr) << "hidden: no focus taken";
  EnableWindow(&screen_, false);
  ShowWindow(&page_, SW_SHOW);
  EXPECT_EQ(GetFocus(), nullptr) << "a dialog holds the program";
  EnableWindow(&screen_, true);
  // The page is already visible by now, so it is hidden and shown again to give it a new showing
  // at which to take the focus.
  ShowWindow(&page_, SW_HIDE);
  ShowWindow(&page_, SW_SHOW);
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == Child(kSearchFieldId) || IsChild(Child(kSearchFieldId), focus));
}

}  // namespace
