// Timers and the wheel: what the loop asks the host to wait for, and how a
// window's default handling turns the wheel and the page keys into scrolling.

#include "platform/win/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win/host.h"
#include "platform/win/input.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kClass[] = u"TimerTestWindow";

LRESULT DefaultProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, msg, wParam, lParam);
}

// Records WM_TIMER ids and WM_VSCROLL codes, then handles the rest by default.
class Recorder : public Window {
 public:
  ~Recorder() override {
    if (Exists()) DestroyWindow(this);
  }
  bool Make(uint32_t style, RECT r, HWND parent = nullptr) {
    return Create(kClass, u"", style, r, parent, 0);
  }
  std::vector<UINT_PTR> timers;
  std::vector<UINT> scrolls;
  int wheels = 0;
  int downs = 0;
  std::vector<LPARAM> doubleTaps;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_TIMER) timers.push_back(wParam);
    if (msg == WM_VSCROLL) scrolls.push_back(LOWORD(wParam));
    if (msg == WM_MOUSEWHEEL) ++wheels;
    if (msg == WM_LBUTTONDOWN) ++downs;
    if (msg == WM_LBUTTONDBLCLK) doubleTaps.push_back(lParam);
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// A host whose clock jumps to each deadline it is given; it ends the input
// after a number of waits, and records the deadlines.
class ClockHost : public Host {
 public:
  explicit ClockHost(int waits) : waits_(waits) {}
  void Present(const Surface&) override {}
  bool NextEvent(HostEvent* event) override { return WaitEvent(event, kNoDeadline); }
  bool WaitEvent(HostEvent* event, uint64_t deadlineMs) override {
    deadlines.push_back(deadlineMs);
    if (--waits_ < 0 || deadlineMs == kNoDeadline) return false;
    now = deadlineMs;
    *event = HostEvent{};
    event->kind = HostEvent::kTimeout;
    return true;
  }
  uint64_t Now() const override { return now; }
  uint64_t now = 0;
  std::vector<uint64_t> deadlines;

 private:
  int waits_;
};

class TimerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWindowClass(kClass, DefaultProc); }
  void TearDown() override {
    SetCurrentHost(nullptr);
    ProcessPendingMessages();
  }
};

TEST_F(TimerTest, TheLoopWaitsUntilTheNextTimerIsDueAndNoLonger) {
  Recorder w;
  ASSERT_TRUE(w.Make(WS_VISIBLE, {0, 0, 10, 10}));
  ClockHost host(3);
  SetCurrentHost(&host);
  EXPECT_EQ(SetTimer(&w, 7, 1000), 7u);
  EXPECT_EQ(SetTimer(&w, 9, 2500), 9u);
  RunMessageLoop(&host);
  // Due at 1000, 2000 (7) and 2500 (9); the fourth wait ends the input.
  EXPECT_EQ(host.deadlines, (std::vector<uint64_t>{1000, 2000, 2500, 3000}));
  EXPECT_EQ(w.timers, (std::vector<UINT_PTR>{7, 7, 9}));
}

TEST_F(TimerTest, KilledTimersAndTimersOfDeadWindowsLeaveTheWaitOpen) {
  ClockHost host(0);
  SetCurrentHost(&host);
  {
    Recorder gone;
    ASSERT_TRUE(gone.Make(WS_VISIBLE, {0, 0, 10, 10}));
    SetTimer(&gone, 1, 50);
  }
  Recorder w;
  ASSERT_TRUE(w.Make(WS_VISIBLE, {0, 0, 10, 10}));
  SetTimer(&w, 2, 50);
  SetTimer(&w, 2, 80);  // restarted, not doubled
  EXPECT_EQ(NextTimerDue(), 80u);
  EXPECT_TRUE(KillTimer(&w, 2));
  EXPECT_FALSE(KillTimer(&w, 2));
  EXPECT_EQ(SetTimer(&w, 0, 10), 0u);
  EXPECT_EQ(SetTimer(nullptr, 3, 10), 0u);
  RunMessageLoop(&host);
  EXPECT_EQ(host.deadlines, (std::vector<uint64_t>{kNoDeadline}));
}

TEST_F(TimerTest, TheWheelScrollsThreeLinesANotchAndAddsUpFractions) {
  Recorder parent;
  ASSERT_TRUE(parent.Make(WS_VISIBLE | WS_VSCROLL, {0, 0, 100, 100}));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 50;
  SetScrollInfo(&parent, SB_VERT, &info, false);
  auto wheel = [](int delta) {
    HostEvent e;
    e.kind = HostEvent::kWheel;
    e.x = 20;
    e.y = 20;
    e.delta = delta;
    DeliverHostEvent(e);
  };
  wheel(kWheelDelta);
  EXPECT_EQ(parent.scrolls, (std::vector<UINT>{SB_LINEUP, SB_LINEUP, SB_LINEUP}));
  parent.scrolls.clear();
  for (int i = 0; i < 4; ++i) wheel(-kWheelDelta / 6);  // a touchpad's small steps
  EXPECT_EQ(parent.scrolls, (std::vector<UINT>{SB_LINEDOWN, SB_LINEDOWN}));
  parent.scrolls.clear();

  // A child with nothing to scroll passes the turn to its parent.
  Recorder child;
  ASSERT_TRUE(child.Make(WS_VISIBLE | WS_CHILD, {10, 10, 50, 50}, &parent));
  wheel(kWheelDelta);
  EXPECT_EQ(child.wheels, 1);
  EXPECT_EQ(parent.scrolls.size(), 3u);
}

TEST_F(TimerTest, PageKeysPageAWindowWithAScrollBar) {
  Recorder w;
  ASSERT_TRUE(w.Make(WS_VISIBLE | WS_VSCROLL, {0, 0, 100, 100}));
  SetFocus(&w);
  for (uint32_t key : {VK_NEXT, VK_PRIOR}) {
    DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, key});
    DeliverHostEvent(HostEvent{HostEvent::kKeyUp, 0, 0, key});
  }
  EXPECT_EQ(w.scrolls, (std::vector<UINT>{SB_PAGEDOWN, SB_PAGEUP}));
}

TEST_F(TimerTest, TwoTapsCloseInTimeAndPlaceAreADoubleTapAfterTheSecondDown) {
  Recorder w;
  ASSERT_TRUE(w.Make(WS_VISIBLE, {0, 0, 100, 100}));
  ClockHost clock(0);
  SetCurrentHost(&clock);
  auto tapAt = [&](uint64_t ms, int x, int y) {
    clock.now = ms;
    DeliverHostEvent(HostEvent{HostEvent::kPenDown, x, y});
    DeliverHostEvent(HostEvent{HostEvent::kPenUp, x, y});
  };
  tapAt(1000, 20, 20);
  tapAt(1000 + kDoubleTapMs, 20 + kDoubleTapDistance, 20);  // a double tap
  tapAt(1600, 20, 20);                                        // a third tap starts anew
  tapAt(1600 + kDoubleTapMs + 1, 20, 20);                     // too late
  tapAt(2200, 50, 50);
  tapAt(2300, 50, 50 + kDoubleTapDistance + 1);               // too far
  tapAt(2400, 50, 57);                                        // close to the last: a pair
  EXPECT_EQ(w.downs, 7);
  EXPECT_EQ(w.doubleTaps, (std::vector<LPARAM>{MAKELPARAM(26, 20), MAKELPARAM(50, 57)}));
}

}  // namespace
