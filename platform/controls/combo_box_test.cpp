/*
 * Drives a combo box with scripted pen taps and keys as well as direct messages, then checks its
 * text, selection, list state and the notifications its parent records. SetUp makes the box and
 * stores its screen rectangle, from which the tap helpers work out where to press; Run plays the
 * script lines they return. The list helpers look up what is on the screen, so the list has to be
 * open when they are called. Several tests empty parent.commands just before the step they
 * examine, so that the counts cover nothing earlier.
 */
#include "platform/controls/combo_box.h"

#include <string>

#include "platform/controls/button.h"
#include "platform/controls/combo_list.h"
#include "platform/controls/edit.h"
#include "platform/testing/control_test_support.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll_bar.h"

namespace {

constexpr int kId = 4128;
// The search field's style: child, visible, vertical scroll bar, drop-down
// with an edit field, automatic horizontal scrolling and bit 0x0008.
constexpr uint32_t kSearchStyle = 0x5020004A;

// The newline ends the script line, so results can be joined with + and played by a single Run, as
// in TapButton() + TapButton().
std::string Tap(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\n"; }

class ComboBoxTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    // 200 is the height with the list down, so an open list may reach y = 2 + 200 = 202; the
    // rectangle read afterwards is that of the closed box.
    combo = CreateWindow(kComboBoxClass, u"", kSearchStyle, 0, 2, 184, 200, &parent, kId);
    ASSERT_NE(combo, nullptr);
    GetWindowRect(combo, &box);
  }
  // kSearchStyle has no CBS_SORT, so strings are appended and an item's index follows the order of
  // the arguments.
  void Add(std::initializer_list<const char16_t*> items) {
    for (const char16_t* item : items) {
      SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
  }
  std::string TapEdit() const { return Tap(box.left + 20, (box.top + box.bottom) / 2); }
  std::string TapButton() const {
    return Tap(box.right - 1 - kComboButtonWidth / 2, (box.top + box.bottom) / 2);
  }
  // The screen rectangle of the open list, or an empty one.
  RECT ListRect() const {
    // Probes 3 pixels under the box. With the list closed another window is found there, the class
    // name does not match and r stays empty; a list opened above the box is not found either.
    RECT r{};
    HWND list = WindowFromPoint(box.left + 5, box.bottom + 3);
    if (list && AsWindow(list)->ClassName() == kComboListClass) GetWindowRect(list, &r);
    return r;
  }
  std::string TapItem(int index, int itemHeight) const {
    RECT list = ListRect();
    // The 1 skips the list's border and the half row aims at the middle: index 1 with 12-pixel
    // rows gives list.top + 1 + 12 + 6. Rows count from the top of the view, so index is the
    // item's own while the list is unscrolled.
    return Tap(list.left + 20, list.top + 1 + index * itemHeight + itemHeight / 2);
  }
  std::pair<int, int> EditSel() const {
    const auto r = static_cast<uintptr_t>(SendMessage(combo, CB_GETEDITSEL, 0, 0));
    return {LOWORD(r), HIWORD(r)};
  }

  HWND combo = nullptr;
  RECT box;
};

TEST_F(ComboBoxTest, TheBoxIsOneLineHighWhateverHeightItWasGiven) {
  EXPECT_EQ(box.top, 2);
  EXPECT_EQ(box.bottom - box.top, ComboBoxHeight(nullptr));
  EXPECT_LE(box.bottom, 25);  // above the headword list at 25
  EXPECT_EQ(box.right - box.left, 184);
  EXPECT_FALSE(ScrollBarShown(combo));  // WS_VSCROLL belongs to the list
  EXPECT_EQ(GetWindowStyle(combo), kSearchStyle);
}

TEST_F(ComboBoxTest, TypingRaisesAnEditUpdateForEveryCharacterAndTheCaretIsReported) {
  Run(TapEdit());
  parent.commands.clear();
  Run("type fin\n");
  std::vector<std::u16string> updates;
  for (const CommandRecord& c : parent.commands) {
    if (c.code == CBN_EDITUPDATE) updates.push_back(c.text);
    EXPECT_EQ(c.from, combo);
  }
  EXPECT_EQ(updates, (std::vector<std::u16string>{u"f", u"fi", u"fin"}));
  EXPECT_EQ(parent.Count(kId, CBN_EDITCHANGE), 3);
  EXPECT_EQ(EditSel(), std::make_pair(3, 3));
  EXPECT_NE(SendMessage(combo, CB_GETEDITSEL, 0, 0), 0);  // a caret alone is not 0

  parent.commands.clear();
  // From the caret at 3, left goes to 2, back removes the i before it, and delete removes the n
  // after it, which leaves f with the caret at 1.
  Run("key left\nkey back\nkey delete\n");
  EXPECT_EQ(GetWindowTextString(combo), u"f");
  EXPECT_EQ(EditSel(), std::make_pair(1, 1));
  EXPECT_EQ(parent.Count(kId, CBN_EDITUPDATE), 2);  // the arrow changed no text
}

TEST_F(ComboBoxTest, TextSetFromCodeRaisesNoEditUpdate) {
  Add({u"alpha", u"beta"});
  parent.commands.clear();
  SetWindowText(combo, u"pasted");
  EXPECT_EQ(GetWindowTextString(combo), u"pasted");
  EXPECT_EQ(EditSel(), std::make_pair(0, 6));  // wholly selected
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 1, 0), 1);
  EXPECT_EQ(GetWindowTextString(combo), u"beta");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  SendMessage(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(GetWindowTextString(combo), u"beta");  // the edit text stays
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), CB_ERR);
  // A failed selection still empties the edit part, unlike CB_RESETCONTENT, which kept the text.
  EXPECT_EQ(SendMessage(combo, CB_SETCURSEL, 0, 0), CB_ERR);  // nothing to select
  EXPECT_EQ(GetWindowTextString(combo), u"");
  SetWindowText(combo, u"");
  EXPECT_TRUE(parent.commands.empty());
}

TEST_F(ComboBoxTest, EditSelectionMessages) {
  SetWindowText(combo, u"history");
  // The cases run in order on one box, and the third depends on the second: clearing the selection
  // 2 to 4 leaves the caret at 4. MAKELPARAM stores -1 as 0xFFFF in its half of the value.
  struct Case {
    int start, end;
    std::pair<int, int> want;
  } cases[] = {
      {0, -1, {0, 7}},  // all
      {2, 4, {2, 4}},
      {-1, 0, {4, 4}},  // cleared; the caret stays at the end of the selection
      {0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(c.start, c.end)), 1);
    EXPECT_EQ(EditSel(), c.want) << c.start << "," << c.end;
  }
}

TEST_F(ComboBoxTest, PickingFromTheListRaisesSelectionChangeWithTheListClosed) {
  Add({u"newest", u"older", u"oldest"});
  Run(TapButton());
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
  RECT list = ListRect();
  ASSERT_FALSE(IsRectEmpty(&list));
  EXPECT_EQ(list.top, box.bottom);
  EXPECT_EQ(list.left, box.left);
  const int itemHeight = (list.bottom - list.top - 2) / 3;  // all three fit

  // The state is read inside the notification, because after Run the list is closed whichever came
  // first. -1 marks a handler that was not called, so it cannot pass for the closed state 0.
  int droppedStateAtPick = -1;
  parent.onCommand = [&](const CommandRecord& c) {
    if (c.code == CBN_SELCHANGE) {
      droppedStateAtPick = static_cast<int>(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    }
  };
  parent.commands.clear();
  Run(TapItem(1, itemHeight));
  EXPECT_EQ(parent.Codes(kId), (std::vector<UINT>{CBN_CLOSEUP, CBN_SELCHANGE}));
  EXPECT_EQ(parent.commands.back().text, u"older");
  EXPECT_EQ(droppedStateAtPick, 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(GetWindowTextString(combo), u"older");
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(WindowFromPoint(box.left + 5, box.bottom + 3), static_cast<HWND>(&parent));
}

TEST_F(ComboBoxTest, ATapOutsideTheOpenListOnlyClosesIt) {
  Add({u"one", u"two"});
  HWND button = CreateWindow(kButtonClass, u"Back", WS_CHILD | WS_VISIBLE, 20, 260, 60, 15,
                             &parent, 4133);
  Run(TapButton());
  parent.commands.clear();
  Run(Tap(50, 267));  // on the button under nothing
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(parent.Codes(kId), (std::vector<UINT>{CBN_CLOSEUP}));
  EXPECT_EQ(parent.Count(4133, BN_CLICKED), 0);  // the tap went no further
  ASSERT_NE(button, nullptr);

  // The button toggles; a second tap on it closes without picking.
  Run(TapButton() + TapButton());
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(parent.Count(kId, CBN_SELCHANGE), 0);
  // The earlier opening was dropped by the clear above, so this one comes from the first of the
  // two taps; a count of 2 would mean that the closing tap had opened the list again.
  EXPECT_EQ(parent.Count(kId, CBN_DROPDOWN), 1);
}

TEST_F(ComboBoxTest, KeysOpenMoveAndPick) {
  Add({u"a", u"b", u"c"});
  SendMessage(combo, CB_SETCURSEL, 0, 0);
  // The list opens with the selected row 0 hot, two steps down reach row 2, and return picks it.
  Run(TapEdit() + "key f4\nkey down\nkey down\nkey return\n");
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(GetWindowTextString(combo), u"c");
  EXPECT_EQ(parent.Count(kId, CBN_SELCHANGE), 1);
  // Up moves the hot row from 2 to 1, but escape drops the move: the selection stays 2 and no
  // further CBN_SELCHANGE is counted.
  Run("key f4\nkey up\nkey escape\n");
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(parent.Count(kId, CBN_SELCHANGE), 1);
}

TEST_F(ComboBoxTest, ALongListScrollsWithinTheDroppedHeight) {
  for (int i = 1; i <= 99; ++i) {
    const std::u16string text(std::u16string(u"item ") + static_cast<char16_t>(u'0' + i % 10));
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  Run(TapButton());
  RECT list = ListRect();
  EXPECT_LE(list.bottom, box.top + 200);  // within the height given at creation
  HWND listWindow = WindowFromPoint(list.left + 5, list.top + 5);
  ASSERT_TRUE(ScrollBarShown(listWindow));
  // The bar's down arrow scrolls the list by one item.
  Run(Tap(list.right - 4, list.bottom - 4));
  EXPECT_EQ(GetScrollPos(listWindow, SB_VERT), 1);
  EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 1);
  RECT client;
  GetClientRect(listWindow, &client);
  // Taken from the closed box's height, which exceeds a row by 6 pixels; a change to the box's
  // frame has to be followed here.
  const int itemHeight = ComboBoxHeight(nullptr) - 6;
  Run(Tap(list.left + 20, list.top + 1 + itemHeight / 2));  // the first row shown: item 1
  EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(client.bottom % itemHeight, 0);  // whole rows

  // A dropped height with room for one row still shows a few.
  HWND goal = CreateWindow(kComboBoxClass, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | WS_VSCROLL,
                           100, 150, 60, 40, &parent, 1010);
  for (int i = 0; i < 99; ++i) SendMessage(goal, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"n"));
  RECT goalBox;
  GetWindowRect(goal, &goalBox);
  Run(Tap(goalBox.right - 4, goalBox.top + 5));
  HWND goalList = WindowFromPoint(goalBox.left + 5, goalBox.bottom + 3);
  ASSERT_NE(goalList, goal);
  GetClientRect(goalList, &client);
  EXPECT_EQ(client.bottom, kMinListRows * itemHeight);
}

TEST_F(ComboBoxTest, LosingTheFocusIsReportedBeforeTheTappedButtonClicks) {
  HWND ok = CreateWindow(kButtonClass, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 150, 100,
                         40, 20, &parent, IDOK);
  ASSERT_NE(ok, nullptr);
  Run(TapEdit());
  EXPECT_EQ(parent.Count(kId, CBN_SETFOCUS), 1);
  SetFocus(combo);  // moving into the box from the box is no loss
  EXPECT_EQ(parent.Count(kId, CBN_KILLFOCUS), 0);
  parent.commands.clear();
  Run(Tap(160, 110));
  ASSERT_EQ(parent.commands.size(), 2u);
  EXPECT_EQ(parent.commands[0].id, kId);
  EXPECT_EQ(parent.commands[0].code, CBN_KILLFOCUS);
  EXPECT_EQ(parent.commands[1].id, IDOK);
}

// A goal box as the preference dialog keeps it: every change read back,
// kept within 1 ... 99 and written again, and the selection cleared. The
// text written from inside the notification raises no notification of its
// own, and the caret stays at the end so typing goes on.
TEST_F(ComboBoxTest, AnUpdateHandlerThatRewritesTheTextKeepsTyping) {
  // depth rises on entry and falls on both ways out, so deepest would reach 2 if SetWindowText
  // raised another CBN_EDITUPDATE from inside the handler.
  int depth = 0;
  int deepest = 0;
  parent.onCommand = [&](const CommandRecord& c) {
    if (c.code != CBN_EDITUPDATE) return;
    ++depth;
    deepest = std::max(deepest, depth);
    std::u16string text = GetWindowTextString(combo);
    if (text.empty()) {
      --depth;
      return;
    }
    int n = 0;
    for (char16_t ch : text) n = n * 10 + (ch - u'0');
    if (n > 99) text = u"99";
    if (n < 1) text = u"1";
    SetWindowText(combo, text);
    // SetWindowText leaves the whole text selected, so without this the next character would
    // replace it: after 1, typing 5 would give 5 instead of 15.
    SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
    --depth;
  };
  Run(TapEdit() + "type 150\n");
  EXPECT_EQ(GetWindowTextString(combo), u"99");
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(EditSel(), std::make_pair(2, 2));
  // The first back leaves 9, the second an empty text, which the handler leaves alone; read as a
  // number it would be 0 and turn into 1.
  Run("key back\nkey back\n");
  EXPECT_EQ(GetWindowTextString(combo), u"");
  Run("type 0\n");
  EXPECT_EQ(GetWindowTextString(combo), u"1");
}

TEST_F(ComboBoxTest, TheLimitAndTheClipboardCommandsReachTheEditPart) {
  SendMessage(combo, CB_LIMITTEXT, 2, 0);
  Run(TapEdit() + "type abc\n");
  EXPECT_EQ(GetWindowTextString(combo), u"ab");
  // WM_CUT acts on the selection, and typing left just a caret.
  SendMessage(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  SendMessage(combo, WM_CUT, 0, 0);
  EXPECT_EQ(PeekClipboardText(), std::u16string(u"ab"));
  EXPECT_EQ(GetWindowTextString(combo), u"");
  SendMessage(combo, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(combo), u"ab");
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), kComboEditId);
}

}  // namespace
