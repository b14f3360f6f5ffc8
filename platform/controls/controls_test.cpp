/*
 * Tests buttons, statics and message boxes by sending pen and key events to real windows and
 * looking at what the parent was told and which pixels changed. Parent stands in for a program's
 * window: it logs owner-draw, measure and command messages, which the tests filter with Of. Pen
 * events from Tap are handled at once, while painting and deletion wait for
 * ProcessPendingMessages, so tests call that before they look at the screen. Message boxes run
 * their own loop and need a current host, set before the call and cleared after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/draw.h"
#include "platform/host/headless_host.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// One logged message. Entries are built by position, so the order of the fields must match the
// initialisers in Parent; fields a message does not carry are given zero.
struct Record {
  UINT msg;
  WPARAM wParam;
  UINT action = 0;
  UINT state = 0;
  RECT item;
  UINT ctlId = 0;
  bool hadDC = false;
  WPARAM check = 0;  // the sender's check state when a command arrives
};

// A parent that records what its controls tell it, and keeps the focus
// history of a sibling that holds the focus first.
class Parent : public Window {
 public:
  std::vector<Record> log;
  std::vector<std::string> order;
  // When set, the parent destroys a control from inside that control's own click notification.
  bool destroySender = false;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Copies the values out, as the structure belongs to the sender and need not outlive the
        // message.
        log.push_back(Record{msg, wParam, d->itemAction, d->itemState, d->rcItem, d->CtlID,
                             d->hDC != nullptr, 0});
        return 1;
      }
      case WM_MEASUREITEM: {
        const auto* m = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        // The size the button passed in, kept as a rectangle from 0, 0.
        log.push_back(Record{msg, wParam, 0, 0, RECT{0, 0, static_cast<int>(m->itemWidth),
                                                     static_cast<int>(m->itemHeight)},
                             m->CtlID, false, 0});
        return 1;
      }
      case WM_COMMAND: {
        Record r{msg, wParam, 0, 0, RECT{}, 0, false, 0};
        // Asked while the command is being handled, so it shows whether the box toggled before or
        // after it reported. It must come before the sender may be destroyed below.
        r.check = static_cast<WPARAM>(
            SendMessage(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0));
        log.push_back(r);
        order.push_back("command");
        if (destroySender) DestroyWindow(reinterpret_cast<HWND>(lParam));
        return 0;
      }
      default:
        return Window::WindowProc(msg, wParam, lParam);
    }
  }
};

// Writes to the parent's order list, so the loss of the focus and the command end up in one
// sequence that can be compared.
class FocusHolder : public Window {
 public:
  explicit FocusHolder(std::vector<std::string>* order) : order_(order) {}

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_KILLFOCUS) order_->push_back("killfocus");
    return Window::WindowProc(msg, wParam, lParam);
  }

 private:
  std::vector<std::string>* order_;
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0));
  }
  // Runs the queued work left by the destruction, so that nothing carries over into the next test.
  void TearDown() override {
    DestroyWindow(&parent);
    ProcessPendingMessages();
  }
  // Delivers both events directly, with no message loop; the click has been handled when this
  // returns.
  static void Tap(int x, int y) {
    DeliverHostEvent(HostEvent{HostEvent::kPenDown, x, y});
    DeliverHostEvent(HostEvent{HostEvent::kPenUp, x, y});
  }
  // Returns copies, so a result stays valid after the test clears the log.
  std::vector<Record> Of(UINT msg) const {
    std::vector<Record> out;
    for (const Record& r : parent.log) {
      if (r.msg == msg) out.push_back(r);
    }
    return out;
  }
  Parent parent;
};

TEST_F(ControlsTest, OwnerDrawnButtonAsksItsParentToMeasureAndDraw) {
  HWND button =
      CreateWindow(kButtonClass, u"", WS_VISIBLE | BS_OWNERDRAW, 190, 3, 19, 19, &parent, 4131);
  ASSERT_NE(button, nullptr);
  // The question comes during CreateWindow, before messages are processed; drawing waits until
  // they are.
  ASSERT_EQ(Of(WM_MEASUREITEM).size(), 1u);
  EXPECT_EQ(Of(WM_MEASUREITEM)[0].ctlId, 4131u);

  ProcessPendingMessages();
  std::vector<Record> draws = Of(WM_DRAWITEM);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].wParam, 4131u);
  EXPECT_EQ(draws[0].ctlId, 4131u);
  EXPECT_EQ(draws[0].action, ODA_DRAWENTIRE);
  EXPECT_EQ(draws[0].state & ODS_SELECTED, 0u);
  // The rectangle is in the button's own coordinates, so it starts at 0, 0 and not at 190, 3.
  EXPECT_EQ(draws[0].item, (RECT{0, 0, 19, 19}));
  EXPECT_TRUE(draws[0].hadDC);

  parent.log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kPenDown, 195, 8});
  draws = Of(WM_DRAWITEM);
  ASSERT_FALSE(draws.empty());
  // Looks at the last draw, since a press may cause more than one.
  EXPECT_EQ(draws.back().action, ODA_SELECT);
  EXPECT_TRUE(draws.back().state & ODS_SELECTED);
  EXPECT_TRUE(Of(WM_COMMAND).empty());  // nothing is clicked until the pen lifts

  parent.log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kPenUp, 195, 8});
  draws = Of(WM_DRAWITEM);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().action, ODA_SELECT);
  EXPECT_EQ(draws.back().state & ODS_SELECTED, 0u);
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Of(WM_COMMAND)[0].wParam, MAKEWPARAM(4131, BN_CLICKED));
}

TEST_F(ControlsTest, AutomaticCheckBoxTogglesBeforeReportingAndOnlyWhenReleasedInside) {
  HWND box = CreateWindow(kButtonClass, u"My Word", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 158,
                          100, 233, 115, &parent, 4134);
  HWND manual = CreateWindow(kButtonClass, u"Manual", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 10, 200,
                             100, 15, &parent, 7);
  ASSERT_NE(box, nullptr);
  // Shrinks the box from 233 x 115 to 75 x 15, so it now covers x 158 to 232 and y 100 to 114. The
  // taps at 165, 107 fall inside the new size.
  MoveWindow(box, 158, 100, 75, 15, true);

  Tap(165, 107);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(Of(WM_COMMAND)[0].check, BST_CHECKED);  // already toggled when reported
  Tap(165, 107);
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));

  // Down inside, up outside: no click, no toggle.
  parent.log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kPenDown, 165, 107});
  // 20, 20 is outside both check boxes, so the release cannot count as a click on the other one
  // either.
  DeliverHostEvent(HostEvent{HostEvent::kPenMove, 20, 20});
  DeliverHostEvent(HostEvent{HostEvent::kPenUp, 20, 20});
  EXPECT_TRUE(Of(WM_COMMAND).empty());
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));

  // A plain check box reports the click and leaves its state to the program.
  Tap(15, 205);
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  // The program's own message does change the state that the tap left alone.
  SendMessage(manual, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(manual, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
}

TEST_F(ControlsTest, ATapMovesTheFocusBeforeTheClickIsReported) {
  FocusHolder field(&parent.order);
  ASSERT_TRUE(field.Create(kStaticClass, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 100, 20}, &parent,
                           4128));
  HWND back = CreateWindow(kButtonClass, u"Back", WS_CHILD | WS_VISIBLE | BS_CENTER | BS_VCENTER,
                           21, 100, 60, 15, &parent, 4133);
  SetFocus(&field);
  // 30, 105 lies inside the button at 21, 100. The press takes the focus from the field, and the
  // command follows on release; a program that saves a field when it loses the focus depends on
  // this order.
  Tap(30, 105);
  EXPECT_EQ(parent.order, (std::vector<std::string>{"killfocus", "command"}));
  EXPECT_EQ(GetFocus(), back);
}

TEST_F(ControlsTest, BuiltInControlsIgnoreTheProgramsOwnMessagesAndForeignCommands) {
  HWND box = CreateWindow(kButtonClass, u"Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 0, 80,
                          15, &parent, 1);
  HWND label = CreateWindow(kStaticClass, u"Label", WS_CHILD | WS_VISIBLE, 0, 20, 80, 15, &parent,
                            2);
  SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
  // Drops whatever the setup logged, so the emptiness check below covers just the messages sent
  // from here on.
  parent.log.clear();
  for (HWND control : {box, label}) {
    for (UINT msg = WM_USER + 1; msg <= WM_USER + 9; ++msg) {
      EXPECT_EQ(SendMessage(control, msg, 1, 1), 0);
    }
    EXPECT_EQ(SendMessage(control, WM_COMMAND, 57642, 0), 0);
    EXPECT_EQ(SendMessage(control, WM_COMMAND, 32778, 0), 0);
  }
  // The same command sent down the window tree. The parent's log must stay empty: no control may
  // pass a command it does not know back up as its own.
  SendMessageToDescendants(&parent, WM_COMMAND, 57642, 0, true);
  EXPECT_TRUE(parent.log.empty());
  EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  EXPECT_EQ(GetWindowTextString(label), u"Label");
}

TEST_F(ControlsTest, StaticContainerPaintsNothingAndLabelsDrawTheirText) {
  HWND page = CreateWindow(kStaticClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, &parent, 4098);
  HWND label = CreateWindow(kStaticClass, u"Wordmere", WS_CHILD | WS_VISIBLE | SS_CENTER, 0, 150,
                            100, 20, &parent, 3);
  ASSERT_NE(page, nullptr);
  ProcessPendingMessages();
  HDC dc = GetDC(page);
  // Paints straight onto the container, then invalidates it with erasing on. The green survives
  // only if neither erasing nor painting touches the page.
  RECT all{0, 0, 100, 100};
  FillSolidRect(dc, &all, RGB(0, 65, 0));
  ReleaseDC(page, dc);
  InvalidateRect(page, nullptr, true);
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  EXPECT_EQ(s.Pixel(50, 50), RGB(0, 65, 0));  // untouched by the container's own painting

  // The label has 100 x 20 = 2000 pixels. Over 1000 pure white ones show that the ground was
  // filled, and over 20 dark ones that text was drawn; the loose limits allow for smoothed glyph
  // edges.
  int dark = 0, white = 0;
  for (int y = 150; y < 170; ++y) {
    for (int x = 0; x < 100; ++x) {
      const COLORREF c = s.Pixel(x, y);
      if (c == RGB(255, 255, 255)) ++white;
      if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++dark;
    }
  }
  EXPECT_GT(dark, 20);
  EXPECT_GT(white, 1000);
  // The text is centred: nothing dark near the edges.
  for (int y = 150; y < 170; ++y) {
    // Columns 2 and 97 are each two pixels in from the edges 0 and 99, so text aligned to either
    // side would be likely to show here.
    EXPECT_EQ(s.Pixel(2, y), RGB(255, 255, 255));
    EXPECT_EQ(s.Pixel(97, y), RGB(255, 255, 255));
  }

  // Clearing a label's text clears what it drew.
  SetWindowText(label, u"");
  ProcessPendingMessages();
  // Row 160 runs through the middle of the label, where the old text was.
  for (int x = 0; x < 100; ++x) EXPECT_EQ(s.Pixel(x, 160), RGB(255, 255, 255)) << x;
}

TEST_F(ControlsTest, AButtonDestroyedByItsOwnClickIsDeletedSafely) {
  parent.destroySender = true;
  // The command arrives while the button's procedure is still running, so the window must be gone
  // at once but the object must last until the queue is processed. The three kinds cover a plain,
  // a toggling and a parent-drawn button.
  for (uint32_t kind : {BS_PUSHBUTTON, BS_AUTOCHECKBOX, BS_OWNERDRAW}) {
    HWND button = CreateWindow(kButtonClass, u"Gone", WS_CHILD | WS_VISIBLE | kind, 10, 10, 60,
                               20, &parent, 9);
    ASSERT_NE(button, nullptr);
    Tap(20, 20);
    EXPECT_FALSE(IsWindow(button));
    // Neither the capture nor the focus may still point to the destroyed button.
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
    ProcessPendingMessages();  // deletes it, and repaints the parent beneath
  }
  EXPECT_EQ(Of(WM_COMMAND).size(), 3u);
}

// Answers the first message box it sees by tapping one of its buttons
// through the headless host.
class AnsweringHost : public Host {
 public:
  explicit AnsweringHost(int button) : button_(button) {}
  void Present(const Surface& screen) override { host_.Present(screen); }
  // The modal loop asks for events once the box is up, so the first call can find it on the screen
  // and write the script from its real position.
  bool NextEvent(HostEvent* event) override {
    if (!answered_) {
      answered_ = true;
      // The middle of the 240 x 320 screen, where the box is expected. The point may hit a control
      // inside it, so the loop climbs to the top-level window.
      HWND box = WindowFromPoint(120, 160);
      while (GetParent(box)) box = GetParent(box);
      RECT r;
      if (!GetWindowRect(GetDlgItem(box, button_), &r)) return false;
      // Taps the button's centre: edges 40 and 100 give x = 70.
      host_.SetScript("tap " + std::to_string((r.left + r.right) / 2) + " " +
                      std::to_string((r.top + r.bottom) / 2) + "\n");
    }
    return host_.NextEvent(event);
  }

 private:
  int button_;
  bool answered_ = false;
  HeadlessHost host_;
};

TEST_F(ControlsTest, MessageBoxIsModalAndReturnsTheButtonTapped) {
  // With no host there is nobody to answer, so the call returns 0 instead of waiting.
  EXPECT_EQ(MessageBox(&parent, u"No host", u"", MB_OK), 0);
  for (int button : {IDOK, IDCANCEL}) {
    AnsweringHost host(button);
    SetCurrentHost(&host);
    EXPECT_EQ(MessageBox(&parent, u"Cannot open the Clipboard, unable to complete operation.",
                         u"", MB_OKCANCEL),
              button);
    SetCurrentHost(nullptr);
    EXPECT_TRUE(IsWindowEnabled(&parent));  // enabled again afterwards
    EXPECT_EQ(WindowFromPoint(120, 160), static_cast<HWND>(&parent));  // the box is gone
  }
}

TEST_F(ControlsTest, MessageBoxAnswersReturnAndEscapeKeys) {
  // The last case shows that Escape answers IDOK when OK is the sole button.
  struct Case {
    UINT type;
    uint32_t key;
    int want;
  } cases[] = {
      {MB_OKCANCEL, VK_RETURN, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_OK, VK_ESCAPE, IDOK},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    // Queued before the box exists; its modal loop picks the key up.
    host.Push(HostEvent{HostEvent::kKeyDown, 0, 0, c.key});
    SetCurrentHost(&host);
    EXPECT_EQ(MessageBox(&parent, u"Text", u"Caption", c.type), c.want);
    SetCurrentHost(nullptr);
  }
}

TEST_F(ControlsTest, AMessageBoxTakesTheKeysFromTheWindowBehindIt) {
  // The parent holds the focus first. If the box did not take it over, Escape would go to the
  // parent and the box would not be answered.
  SetFocus(&parent);
  HeadlessHost host;
  host.Push(HostEvent{HostEvent::kKeyDown, 0, 0, VK_ESCAPE});
  SetCurrentHost(&host);
  EXPECT_EQ(MessageBox(&parent, u"Text", u"Caption", MB_OKCANCEL), IDCANCEL);
  SetCurrentHost(nullptr);
  EXPECT_EQ(GetFocus(), static_cast<HWND>(&parent)) << "and gives the focus back";
}

}  // namespace
