/*
 * Drives a tab control through messages and scripted pen taps, then checks its geometry,
 * selection, notifications and pixels. The fixture builds a strip with the same three tabs before
 * each test, and the tests read its state back through TCM_ messages. Tab positions are asked for
 * rather than written down, so the tests do not depend on exact text widths, except that fixed
 * points such as x 230 must stay right of the last tab. Notifications collect in parent.notes,
 * which is how a selection made by pen is told from one made by code.
 */
#include "platform/controls/tab_control.h"

#include <string>

#include "platform/testing/control_test_support.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"

namespace {

constexpr int kId = 4097;
// The main view's tab strip: visible, clipping siblings, owner-drawn tabs.
constexpr uint32_t kStripStyle = 0x14002000;

class TabControlTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    tabs = CreateWindow(kTabControlClass, u"", kStripStyle, 0, 0, 240, 268, &parent, kId);
    ASSERT_NE(tabs, nullptr);
    // Each label is inserted at index Count(), which is 0, 1 and then 2, so the order here is the
    // order on screen. Every test starts with tab 0 selected, because the first insertion sets the
    // selection.
    for (const char16_t* label : {u"Lookup", u"Study", u"MyWord"}) {
      TCITEM item;
      item.mask = TCIF_TEXT;
      // The cast is needed because TCITEM has one writable text pointer for both directions:
      // TCM_GETITEM fills the caller's buffer through it.
      item.pszText = const_cast<char16_t*>(label);
      SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(Count()),
                  reinterpret_cast<LPARAM>(&item));
    }
  }
  int Count() const { return static_cast<int>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)); }
  int CurSel() const { return static_cast<int>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)); }
  // Uses EXPECT rather than ASSERT because ASSERT macros need a function returning void. After a
  // failure the caller gets whatever is in the zeroed rectangle.
  RECT ItemRect(int i) const {
    RECT r{};
    EXPECT_EQ(SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&r)),
              1);
    return r;
  }
  HWND tabs = nullptr;
};

TEST_F(TabControlTest, TabsStandSideBySideAlongTheTopAboveTheDisplayArea) {
  EXPECT_EQ(TCM_GETCURSEL, 0x130Bu);
  EXPECT_EQ(TCM_ADJUSTRECT, 0x1328u);
  EXPECT_EQ(TCN_SELCHANGE, static_cast<UINT>(-551));
  ASSERT_EQ(Count(), 3);
  EXPECT_EQ(CurSel(), 0);  // the first tab inserted is selected
  int left = kFirstTabLeft;
  for (int i = 0; i < 3; ++i) {
    const RECT r = ItemRect(i);
    EXPECT_EQ(r.left, left) << i;
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, kTabHeight);
    // More than 2 * 7 + 20 = 34 pixels: the label must add over 20 pixels to its padding, whatever
    // the font's exact widths are.
    EXPECT_GT(r.right - r.left, 2 * kTabPadding + 20) << i;
    left = r.right;
  }
  // After the loop, left is the right edge of the last tab, which has to fit in the 240-pixel
  // control.
  EXPECT_LT(left, 240);
  RECT none;
  EXPECT_EQ(SendMessage(tabs, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&none)), 0);

  RECT k{0, 0, 240, 268};
  // The top goes from 0 to 22 and back to 0, so the two directions must cancel out exactly.
  SendMessage(tabs, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&k));
  EXPECT_EQ(k, (RECT{0, kTabRowHeight, 240, 268}));
  SendMessage(tabs, TCM_ADJUSTRECT, 1, reinterpret_cast<LPARAM>(&k));
  EXPECT_EQ(k, (RECT{0, 0, 240, 268}));
}

TEST_F(TabControlTest, HitTestFindsTheTabUnderAPoint) {
  // The cases pin down half-open edges: a tab owns its left column and top row, while its right
  // column belongs to the next tab and row kTabHeight to the display area.
  const RECT study = ItemRect(1);
  struct Case {
    int x, y, want;
  } cases[] = {
      {kFirstTabLeft, 0, 0},
      {study.left, 10, 1},
      {study.right - 1, kTabHeight - 1, 1},
      {study.right, 10, 2},
      {1, 10, -1},                 // left of the first tab
      {230, 10, -1},               // right of the last
      {study.left, kTabHeight, -1},  // the display area
  };
  for (const Case& c : cases) {
    TCHITTESTINFO info;
    info.x = c.x;
    info.y = c.y;
    EXPECT_EQ(SendMessage(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)), c.want)
        << c.x << "," << c.y;
    EXPECT_EQ(info.flags, c.want < 0 ? TCHT_NOWHERE : TCHT_ONITEM);
  }
}

TEST_F(TabControlTest, APenDownOnAnotherTabSelectsItAndTellsTheParent) {
  const RECT study = ItemRect(1);
  const RECT lookup = ItemRect(0);
  // Builds one script line that taps the centre of r. The closing newline lets several taps be
  // joined into one script.
  auto tap = [](const RECT& r) {
    return "tap " + std::to_string((r.left + r.right) / 2) + " " +
           std::to_string((r.top + r.bottom) / 2) + "\n";
  };
  Run(tap(study));
  EXPECT_EQ(CurSel(), 1);
  ASSERT_EQ(parent.notes.size(), 1u);
  EXPECT_EQ(parent.notes[0].hwndFrom, tabs);
  EXPECT_EQ(parent.notes[0].idFrom, static_cast<uintptr_t>(kId));
  EXPECT_EQ(parent.notes[0].code, TCN_SELCHANGE);
  EXPECT_NE(GetFocus(), tabs);

  Run(tap(study) + "tap 230 10\ntap 120 100\n");  // the selected tab, beside the tabs, below
  EXPECT_EQ(parent.notes.size(), 1u);
  EXPECT_EQ(CurSel(), 1);
  Run(tap(lookup));
  EXPECT_EQ(parent.notes.size(), 2u);
  EXPECT_EQ(CurSel(), 0);
}

TEST_F(TabControlTest, SelectingFromCodeTellsNobody) {
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 2, 0), 0);
  EXPECT_EQ(CurSel(), 2);
  // As a WPARAM, -1 wraps to the largest unsigned value, and the control has to read it back as
  // signed.
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(-1), 0), 2);
  EXPECT_EQ(CurSel(), -1);
  EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 3, 0), -1);  // no such tab: nothing changes
  EXPECT_EQ(CurSel(), -1);
  EXPECT_TRUE(parent.notes.empty());

  char16_t text[16] = {};
  TCITEM item;
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 16;
  ASSERT_EQ(SendMessage(tabs, TCM_GETITEM, 2, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(std::u16string(text), u"MyWord");
}

TEST_F(TabControlTest, TheSelectedTabIsWhiteAndOpenTheOthersGrey) {
  // Selecting the middle tab leaves an unselected one to its left for comparison. The pending
  // paint must run before the pixels are read.
  SendMessage(tabs, TCM_SETCURSEL, 1, 0);
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  const RECT lookup = ItemRect(0);
  const RECT study = ItemRect(1);
  // Two pixels in from the left is past the frame but short of the label, which starts after
  // kTabPadding (7) pixels, so only the fill colour is sampled.
  EXPECT_EQ(s.Pixel(lookup.left + 2, 2), RGB(192, 192, 192));
  EXPECT_EQ(s.Pixel(study.left + 2, 2), RGB(255, 255, 255));
  EXPECT_EQ(s.Pixel(lookup.left + 2, kTabHeight - 1), RGB(0, 0, 0));   // base line
  EXPECT_EQ(s.Pixel(study.left + 2, kTabHeight - 1), RGB(255, 255, 255));  // open
  EXPECT_EQ(s.Pixel(230, 5), RGB(255, 255, 255));  // the ground beside the tabs
}

}  // namespace
