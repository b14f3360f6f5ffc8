/*
 * Exercises the window layer from outside: messages, creation, stacking, visibility, painting,
 * pen, focus, scroll bars and modal loops, plus packed parameters and key names. The usual path is
 * to make Recorder windows, feed in calls or host events, and compare the watched messages that
 * land in the fixture's shared log. Creating and showing windows sends messages too, so tests that
 * watch those clear the log before the step they measure. Posted messages and paints wait until
 * ProcessPendingMessages runs, which the tests call by hand in place of a loop. The modal test
 * drives a loop from a scripted host instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/draw.h"
#include "platform/win/input.h"
#include "platform/win/key_names.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/window.h"

namespace {

constexpr char16_t kTestClass[] = u"TestWindow";

// Adds nothing to the default handling, so what the tests see comes from the window layer itself
// and from the WindowProc overrides below.
LRESULT TestProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(w, msg, wParam, lParam);
}

// One logged message. The parameters are kept as raw values: an lParam that pointed to a struct of
// the sender must not be followed later, so the part a test needs is copied into posFlags.
struct Event {
  std::string who;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  UINT posFlags = 0;    // WM_WINDOWPOSCHANGED
  bool erase = false;   // WM_PAINT: the paint's fErase
};

// A window that records the messages it is interested in and optionally
// fills its client area when painting.
class Recorder : public Window {
 public:
  // Messages outside watch are handled as usual but not logged. The log is borrowed and must
  // outlive the window, because destroying the window can still add entries.
  Recorder(std::string name, std::vector<Event>* log, std::vector<UINT> watch)
      : name_(std::move(name)), log_(log), watch_(std::move(watch)) {}
  // Destroys the window while name_, log_ and the WindowProc override still exist. Left to the
  // base destructor, WM_DESTROY would no longer reach this class and could not be logged. The
  // check skips windows that were never created or are already destroyed.
  ~Recorder() override {
    if (Exists()) DestroyWindow(this);
  }
  bool Make(uint32_t style, RECT r, HWND parent = nullptr, int id = 0) {
    return Create(kTestClass, u"", style, r, parent, id);
  }
  // CLR_INVALID means that painting leaves the pixels as they are.
  COLORREF paintColor = CLR_INVALID;

 protected:
  // Logs a message before passing it on, so a message sent from inside the default handling comes
  // after the one that caused it: a resize logs WM_WINDOWPOSCHANGED, then WM_SIZE. WM_PAINT is the
  // exception. It is handled completely here and logged at the end, since fErase is known only
  // after BeginPaint.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const bool watched = std::find(watch_.begin(), watch_.end(), msg) != watch_.end();
    Event e{name_, msg, wParam, lParam};
    // The WINDOWPOS belongs to the sender and is gone once the send returns, so its flags are
    // copied now.
    if (msg == WM_WINDOWPOSCHANGED) e.posFlags = reinterpret_cast<WINDOWPOS*>(lParam)->flags;
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(this, &ps);
      e.erase = ps.fErase;
      if (paintColor != CLR_INVALID) {
        RECT c;
        GetClientRect(this, &c);
        FillSolidRect(dc, &c, paintColor);
      }
      EndPaint(this, &ps);
      if (watched) log_->push_back(e);
      return 0;
    }
    if (watched) log_->push_back(e);
    return Window::WindowProc(msg, wParam, lParam);
  }

 private:
  std::string name_;
  std::vector<Event>* log_;
  std::vector<UINT> watch_;
};

// Owns the log the recorders write to. Being a fixture member, it outlives the windows, which are
// locals of the test bodies.
class WinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterWindowClass(kTestClass, TestProc); }
  // Runs after the test's windows are gone, so messages still queued for them are dropped here and
  // do not reach the next test.
  void TearDown() override { ProcessPendingMessages(); }

  // Who received msg, in order of arrival. A window appears once for every time it got the
  // message.
  std::vector<std::string> Names(UINT msg) const {
    std::vector<std::string> names;
    for (const Event& e : log) {
      if (e.msg == msg) names.push_back(e.who);
    }
    return names;
  }
  // The watched messages one window received, in order, whatever other windows logged in between.
  std::vector<UINT> Messages(const std::string& who) const {
    std::vector<UINT> msgs;
    for (const Event& e : log) {
      if (e.who == who) msgs.push_back(e.msg);
    }
    return msgs;
  }

  std::vector<Event> log;
  const RECT kScreen{0, 0, 240, 320};
};

// Taken from the range above WM_USER, so the default handling does nothing with them and answers
// 0.
constexpr UINT kA = WM_USER + 1, kB = WM_USER + 2, kC = WM_USER + 3;

TEST_F(WinTest, SendIsImmediateAndPostedMessagesArriveInOrder) {
  Recorder w("w", &log, {kA, kB, kC});
  ASSERT_TRUE(w.Make(0, kScreen));
  EXPECT_TRUE(PostMessage(&w, kA, 1, 0));
  EXPECT_TRUE(PostMessage(&w, kB, 2, 0));
  // Two posts are already waiting, yet the sent message is logged first, because a send calls the
  // window directly and does not pass through the queue.
  SendMessage(&w, kC, 3, 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].msg, kC);
  ProcessPendingMessages();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].msg, kA);
  EXPECT_EQ(log[2].msg, kB);
}

TEST_F(WinTest, PostingIsRefusedForNonWindowsAndDroppedForDeadWindows) {
  // A message receiver that is not a Window. A direct send works on it, but a post is refused.
  struct Bare : MessageReceiver {
    LRESULT ReceiveMessage(UINT, WPARAM, LPARAM) override { return 7; }
  } bare;
  EXPECT_FALSE(PostMessage(&bare, kA, 0, 0));
  EXPECT_FALSE(PostMessage(nullptr, kA, 0, 0));
  EXPECT_EQ(SendMessage(&bare, kA, 0, 0), 7);  // the bare seam still works

  {
    Recorder w("gone", &log, {kA});
    ASSERT_TRUE(w.Make(0, kScreen));
    // The post is accepted while the window lives. The end of this scope destroys the window with
    // the message still queued.
    EXPECT_TRUE(PostMessage(&w, kA, 0, 0));
  }
  // A new window may reuse the address; it must not get the old message.
  Recorder again("again", &log, {kA});
  ASSERT_TRUE(again.Make(0, kScreen));
  ProcessPendingMessages();
  // Should the new window sit at the old address, a queue that compared addresses alone would
  // deliver kA here and log an entry.
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(SendNotifyMessage(reinterpret_cast<HWND>(&bare), kA, 0, 0));
}

TEST_F(WinTest, SendToDescendantsWalksChildrenTopFirstDeepOrOneLevel) {
  Recorder root("root", &log, {});
  ASSERT_TRUE(root.Make(WS_VISIBLE, kScreen));
  // A new child goes below its siblings, so the order of creation below is also the order from top
  // to bottom.
  Recorder a("a", &log, {kA}), b("b", &log, {kA}), a1("a1", &log, {kA}), a2("a2", &log, {kA}),
      b1("b1", &log, {kA});
  ASSERT_TRUE(a.Make(WS_VISIBLE, {0, 0, 10, 10}, &root, 1));
  ASSERT_TRUE(b.Make(WS_VISIBLE, {0, 0, 10, 10}, &root, 2));
  ASSERT_TRUE(a1.Make(WS_VISIBLE, {0, 0, 5, 5}, &a, 3));
  ASSERT_TRUE(a2.Make(WS_VISIBLE, {0, 0, 5, 5}, &a, 4));
  ASSERT_TRUE(b1.Make(0, {0, 0, 5, 5}, &b, 5));  // hidden windows are sent to as well

  SendMessageToDescendants(&root, kA, 0, 0, true);
  // Every child is followed by its own children before the next sibling gets its turn: a, then a1
  // and a2, then b and b1.
  EXPECT_EQ(Names(kA), (std::vector<std::string>{"a", "a1", "a2", "b", "b1"}));
  log.clear();
  SendMessageToDescendants(&root, kA, 0, 0, false);
  EXPECT_EQ(Names(kA), (std::vector<std::string>{"a", "b"}));

  // Bringing a child to the top makes it first.
  log.clear();
  EXPECT_TRUE(BringWindowToTop(&b));
  SendMessageToDescendants(&root, kA, 0, 0, false);
  EXPECT_EQ(Names(kA), (std::vector<std::string>{"b", "a"}));
  // GW_CHILD gives the topmost child, now b, while the lookup by id still finds a wherever it
  // stands in the stack.
  EXPECT_EQ(GetWindow(&root, GW_CHILD), static_cast<HWND>(&b));
  EXPECT_EQ(GetDlgItem(&root, 1), static_cast<HWND>(&a));
}

TEST_F(WinTest, AWindowWithAParentIsAChildWhateverItsStyle) {
  Recorder root("root", &log, {});
  // Without a parent the window is top-level, so the WS_CHILD asked for here must be gone from its
  // style.
  ASSERT_TRUE(root.Make(WS_VISIBLE | WS_CHILD, kScreen));
  EXPECT_FALSE(root.Style() & WS_CHILD);
  // Styles the app's children carry; the tab control's owner-draw style is
  // defined above this layer.
  constexpr uint32_t kTabsOwnerDrawn = 0x2000;  // TCS_OWNERDRAWFIXED
  for (uint32_t style : {WS_VISIBLE | WS_CLIPSIBLINGS | kTabsOwnerDrawn, WS_VISIBLE | BS_OWNERDRAW,
                         WS_VISIBLE | WS_BORDER, WS_VISIBLE}) {
    Recorder child("c", &log, {});
    ASSERT_TRUE(child.Make(style, {0, 0, 5, 5}, &root));
    EXPECT_TRUE(child.Style() & WS_CHILD) << std::hex << style;
    EXPECT_EQ(GetParent(&child), static_cast<HWND>(&root));
  }
  Recorder orphan("o", &log, {});
  // Stays an object without a window, so it is no valid parent for orphan.
  Recorder dead("d", &log, {});
  EXPECT_FALSE(orphan.Make(0, kScreen, &dead));  // a parent that never existed
  EXPECT_FALSE(root.Make(0, kScreen));           // already created
}

TEST_F(WinTest, ShowingSendsPositionChangeWithShowBitOnceAndSizingSendsSize) {
  Recorder root("root", &log, {});
  ASSERT_TRUE(root.Make(WS_VISIBLE, kScreen));
  Recorder page("page", &log, {WM_SHOWWINDOW, WM_WINDOWPOSCHANGED, WM_SIZE});
  ASSERT_TRUE(page.Make(0, {0, 20, 240, 300}, &root));
  // Drops what the creation of page sent, among it a WM_SIZE that would spoil the comparison
  // below.
  log.clear();

  // ShowWindow returns the former visibility, not success: false here because the page was hidden.
  // No WM_SIZE follows, since the position change is marked as neither moved nor sized.
  EXPECT_FALSE(ShowWindow(&page, SW_SHOW));
  ASSERT_EQ(Messages("page"), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
  EXPECT_TRUE(log[1].posFlags & SWP_SHOWWINDOW);
  EXPECT_TRUE(IsWindowVisible(&page));

  log.clear();
  EXPECT_TRUE(ShowWindow(&page, SW_SHOW));  // already visible: nothing
  EXPECT_TRUE(log.empty());

  // SWP_NOMOVE makes the two zeros for the position meaningless; the page stays at (0, 20).
  EXPECT_TRUE(SetWindowPos(&page, nullptr, 0, 0, 200, 100, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_EQ(Messages("page"), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE}));
  EXPECT_FALSE(log[0].posFlags & SWP_SHOWWINDOW);
  // Width in the low half, height in the high half. The page has no border or scroll bar, so its
  // client area is as large as the window.
  EXPECT_EQ(log[1].lParam, MAKELPARAM(200, 100));

  log.clear();
  // Negative sizes are cut to 0. That is still a change from 200 x 100, so WM_SIZE is sent.
  EXPECT_TRUE(SetWindowPos(&page, nullptr, 0, 0, -5, -7, SWP_NOMOVE | SWP_NOZORDER));
  RECT c;
  GetClientRect(&page, &c);
  EXPECT_EQ(c, (RECT{0, 0, 0, 0}));
  EXPECT_EQ(Messages("page").back(), WM_SIZE);

  log.clear();
  EXPECT_TRUE(ShowWindow(&page, SW_HIDE));
  ASSERT_EQ(Messages("page"), (std::vector<UINT>{WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}));
  EXPECT_TRUE(log[1].posFlags & SWP_HIDEWINDOW);
}

TEST_F(WinTest, PaintCycleErasesOnlyWhenAskedAndValidates) {
  Recorder w("w", &log, {WM_ERASEBKGND, WM_PAINT});
  ASSERT_TRUE(w.Make(WS_VISIBLE, {0, 0, 100, 100}));
  ProcessPendingMessages();  // the first paint, from showing
  log.clear();

  // A null rectangle stands for the whole client area, and true asks for the background to be
  // erased as well.
  InvalidateRect(&w, nullptr, true);
  ProcessPendingMessages();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].msg, WM_ERASEBKGND);
  EXPECT_EQ(log[1].msg, WM_PAINT);
  // The default handling answers WM_ERASEBKGND with 0, meaning not erased, so fErase stays set and
  // the painter knows it must fill the background.
  EXPECT_TRUE(log[1].erase);

  log.clear();
  RECT part{10, 10, 20, 20};
  InvalidateRect(&w, &part, false);
  ProcessPendingMessages();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].msg, WM_PAINT);
  EXPECT_FALSE(log[0].erase);

  log.clear();
  ProcessPendingMessages();  // begin-paint validated everything
  EXPECT_TRUE(log.empty());
  // With no rectangle to fill in, GetUpdateRect just tells whether anything is left to paint.
  EXPECT_FALSE(GetUpdateRect(&w, nullptr));
}

TEST_F(WinTest, PaintingIsClippedToTheVisiblePartAndGetDCDrawingStays) {
  Recorder root("root", &log, {});
  root.paintColor = RGB(255, 0, 0);
  // The root sits at the screen's origin without a border, so the children's rectangles below are
  // screen coordinates too.
  ASSERT_TRUE(root.Make(WS_VISIBLE, {0, 0, 100, 100}));
  Recorder child("child", &log, {});
  child.paintColor = RGB(0, 0, 255);
  ASSERT_TRUE(child.Make(WS_VISIBLE, {10, 10, 30, 30}, &root));
  Recorder sibling("above", &log, {});
  sibling.paintColor = RGB(0, 255, 0);
  ASSERT_TRUE(sibling.Make(WS_VISIBLE, {20, 20, 40, 40}, &root));
  // Made after the child, the sibling starts below it. Raised, it covers the shared square from
  // (20, 20) to (30, 30).
  BringWindowToTop(&sibling);
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  EXPECT_EQ(s.Pixel(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(s.Pixel(15, 15), RGB(0, 0, 255));
  EXPECT_EQ(s.Pixel(25, 25), RGB(0, 255, 0));  // the sibling above covers the child
  EXPECT_EQ(s.Pixel(35, 35), RGB(0, 255, 0));

  // Drawing through a window context stays until that area is painted again.
  HDC dc = GetDC(&root);
  RECT r{0, 0, 100, 100};
  FillSolidRect(dc, &r, RGB(1, 2, 3));
  ReleaseDC(&root, dc);
  EXPECT_EQ(s.Pixel(5, 5), RGB(1, 2, 3));
  EXPECT_EQ(s.Pixel(15, 15), RGB(0, 0, 255));  // not over the child
  // Must paint nothing: drawing through a context does not invalidate the window, so the colour
  // survives this pass.
  ProcessPendingMessages();
  EXPECT_EQ(s.Pixel(5, 5), RGB(1, 2, 3));
  InvalidateRect(&root, nullptr, false);
  ProcessPendingMessages();
  EXPECT_EQ(s.Pixel(5, 5), RGB(255, 0, 0));

  // Hiding the child repaints the parent beneath it.
  ShowWindow(&child, SW_HIDE);
  ProcessPendingMessages();
  EXPECT_EQ(s.Pixel(15, 15), RGB(255, 0, 0));
}

TEST_F(WinTest, PenGoesToTopmostVisibleEnabledWindowOrToTheCapture) {
  const std::vector<UINT> pen{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE};
  Recorder root("root", &log, pen);
  ASSERT_TRUE(root.Make(WS_VISIBLE, {0, 0, 240, 320}));
  Recorder low("low", &log, pen), high("high", &log, pen), hidden("hidden", &log, pen),
      off("off", &log, pen);
  ASSERT_TRUE(low.Make(WS_VISIBLE, {10, 10, 110, 110}, &root));
  ASSERT_TRUE(high.Make(WS_VISIBLE, {50, 50, 150, 150}, &root));  // below low
  ASSERT_TRUE(hidden.Make(0, {0, 200, 100, 300}, &root));
  ASSERT_TRUE(off.Make(WS_VISIBLE | WS_DISABLED, {120, 200, 200, 300}, &root));
  BringWindowToTop(&high);

  // x and y are screen coordinates, cx and cy the same point in the client area of the window
  // expected to get it. For low, whose corner is (10, 10), the point (20, 20) becomes (10, 10).
  struct Case {
    int x, y;
    const char* who;
    int cx, cy;
  } cases[] = {
      {20, 20, "low", 10, 10},      // only low there
      {60, 60, "high", 10, 10},     // high is on top where both are
      {20, 250, "root", 20, 250},   // a hidden child takes nothing
      {150, 250, "root", 150, 250}, // a disabled child passes it to its parent
  };
  for (const Case& c : cases) {
    log.clear();
    DeliverHostEvent(HostEvent{HostEvent::kPenDown, c.x, c.y});
    ASSERT_EQ(log.size(), 1u) << c.who;
    EXPECT_EQ(log[0].who, c.who);
    EXPECT_EQ(log[0].lParam, MAKELPARAM(c.cx, c.cy)) << c.who;
    // Lifts the pen so that the next case starts without a press; its log entry is wiped at the
    // top of the loop.
    DeliverHostEvent(HostEvent{HostEvent::kPenUp, c.x, c.y});
  }
  EXPECT_EQ(WindowFromPoint(60, 60), static_cast<HWND>(&high));

  // With the capture, every pen message goes to the holder, in its client
  // coordinates, negative ones included.
  SetCapture(&high);
  log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kPenMove, 20, 30});
  DeliverHostEvent(HostEvent{HostEvent::kPenUp, 5, 5});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].who, "high");
  // The corner of high is at (50, 50), so the point (20, 30) becomes (-30, -20). It lies over low,
  // which hears nothing while high has the capture.
  EXPECT_EQ(GET_X_LPARAM(log[0].lParam), -30);
  EXPECT_EQ(GET_Y_LPARAM(log[0].lParam), -20);
  EXPECT_EQ(log[1].msg, WM_LBUTTONUP);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinTest, FocusLoserHearsFirstAndKeysGoToTheFocus) {
  const std::vector<UINT> watch{WM_SETFOCUS, WM_KILLFOCUS, WM_KEYDOWN, WM_CHAR, WM_KEYUP};
  Recorder root("root", &log, watch);
  ASSERT_TRUE(root.Make(WS_VISIBLE, kScreen));
  Recorder a("a", &log, watch), b("b", &log, watch);
  ASSERT_TRUE(a.Make(WS_VISIBLE, {0, 0, 10, 10}, &root));
  ASSERT_TRUE(b.Make(WS_VISIBLE, {0, 20, 10, 30}, &root));
  SetFocus(&a);
  log.clear();
  // SetFocus returns the window that had the focus before.
  EXPECT_EQ(SetFocus(&b), static_cast<HWND>(&a));
  ASSERT_EQ(log.size(), 2u);
  // Window and message are joined into one string so that a failed comparison shows both.
  EXPECT_EQ(log[0].who + "/" + std::to_string(log[0].msg), "a/" + std::to_string(WM_KILLFOCUS));
  EXPECT_EQ(log[1].who + "/" + std::to_string(log[1].msg), "b/" + std::to_string(WM_SETFOCUS));

  log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, 'X'});
  // Lets a character still in the queue arrive before the key goes up; otherwise WM_KEYUP could
  // overtake WM_CHAR.
  ProcessPendingMessages();
  DeliverHostEvent(HostEvent{HostEvent::kKeyUp, 0, 0, 'X'});
  ASSERT_EQ(Messages("b"), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
  // The key code names the key, not the letter typed: 'X' without shift gives a lower-case x.
  EXPECT_EQ(log[1].wParam, static_cast<WPARAM>(u'x'));

  // Hiding the focus window takes the focus away.
  ShowWindow(&b, SW_HIDE);
  EXPECT_EQ(GetFocus(), nullptr);
}

// A page that takes one key from whatever child has the focus.
class Taker : public Recorder {
 public:
  Taker(std::vector<Event>* log, uint32_t key)
      : Recorder("page", log, {WM_PREVIEWKEY}), key_(key) {}

 protected:
  // Records first, then answers 1 for its own key, which marks it as taken. For other messages and
  // keys the recorded result stands.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const LRESULT r = Recorder::WindowProc(msg, wParam, lParam);
    return msg == WM_PREVIEWKEY && wParam == key_ ? 1 : r;
  }

 private:
  uint32_t key_;
};

TEST_F(WinTest, AncestorsOfTheFocusMayTakeAKeyFirst) {
  const std::vector<UINT> watch{WM_KEYDOWN, WM_CHAR, WM_PREVIEWKEY};
  Recorder root("root", &log, watch);
  ASSERT_TRUE(root.Make(WS_VISIBLE, kScreen));
  Taker page(&log, VK_RETURN);
  ASSERT_TRUE(page.Make(WS_VISIBLE, {0, 0, 200, 200}, &root));
  Recorder field("field", &log, watch);
  ASSERT_TRUE(field.Make(WS_VISIBLE, {0, 0, 50, 10}, &page));
  SetFocus(&field);

  DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, VK_RETURN});
  ProcessPendingMessages();
  // The page is the nearest ancestor and takes the key, so the root is not asked.
  EXPECT_EQ(Names(WM_PREVIEWKEY), (std::vector<std::string>{"page"}))
      << "nearest first, then no more";
  EXPECT_TRUE(Messages("field").empty()) << "neither the key nor its character";

  log.clear();
  DeliverHostEvent(HostEvent{HostEvent::kKeyDown, 0, 0, 'X'});
  ProcessPendingMessages();
  // The page lets X pass, so the question goes on to the root and then the key reaches the field.
  // The field watches WM_PREVIEWKEY too but is missing here: ancestors are asked, not the focus
  // window itself.
  EXPECT_EQ(Names(WM_PREVIEWKEY), (std::vector<std::string>{"page", "root"}));
  EXPECT_EQ(Messages("field"), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
  EXPECT_FALSE(PreviewKey(nullptr, VK_RETURN));
}

TEST_F(WinTest, ScrollInfoClampsAndAcceptsAnEmptyRange) {
  Recorder w("w", &log, {});
  ASSERT_TRUE(w.Make(WS_VISIBLE | WS_VSCROLL, {0, 0, 100, 100}));
  // A range holds max - min + 1 positions, and the page is cut to that number: a page of 50 over 0
  // to 9 becomes 10. The largest position is then 9 - 10 + 1 = 0, so 3 goes to 0. A range of 0 to
  // -1 holds no positions, which leaves page and position at 0.
  struct Case {
    const char* what;
    int min, max;
    UINT page;
    int pos;
    int wantPos;
    UINT wantPage;
  } cases[] = {
      {"position within", 0, 99, 10, 50, 50, 10},
      {"largest position is max - page + 1", 0, 99, 10, 95, 90, 10},
      {"negative position goes to min", 0, 99, 10, -4, 0, 10},
      {"page cut to the range", 0, 9, 50, 3, 0, 10},
      {"empty range", 0, -1, 10, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCROLLINFO set;
    set.fMask = SIF_ALL;
    set.nMin = c.min;
    set.nMax = c.max;
    set.nPage = c.page;
    set.nPos = c.pos;
    // The return value is the position after clamping, not the one asked for.
    EXPECT_EQ(SetScrollInfo(&w, SB_VERT, &set, true), c.wantPos) << c.what;
    SCROLLINFO got;
    got.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(&w, SB_VERT, &got));
    EXPECT_EQ(got.nPos, c.wantPos) << c.what;
    // With no drag going on, the tracking position equals the position.
    EXPECT_EQ(got.nTrackPos, c.wantPos) << c.what;
    EXPECT_EQ(got.nPage, c.wantPage) << c.what;
    EXPECT_EQ(got.nMin, c.min);
    EXPECT_EQ(got.nMax, c.max);
  }
  Recorder plain("plain", &log, {});
  ASSERT_TRUE(plain.Make(WS_VISIBLE, {0, 0, 10, 10}));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  EXPECT_FALSE(GetScrollInfo(&plain, SB_VERT, &info));
  // A cbSize that does not match the structure is refused, even for a window that has a scroll
  // bar.
  info.cbSize = 4;
  EXPECT_FALSE(GetScrollInfo(&w, SB_VERT, &info));
}

TEST_F(WinTest, ScrollBarHidesOrGreysWhenNothingScrolls) {
  Recorder w("w", &log, {});
  ASSERT_TRUE(w.Make(WS_VISIBLE | WS_VSCROLL | WS_BORDER, {0, 0, 100, 100}));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  // Five positions, 0 to 4, fit on a page of ten, so there is nothing to scroll.
  info.nMax = 4;
  info.nPage = 10;
  SetScrollInfo(&w, SB_VERT, &info, true);
  RECT c;
  GetClientRect(&w, &c);
  EXPECT_FALSE(ScrollBarShown(&w));
  // The border takes one pixel on either side, 100 - 2, and the hidden bar takes no width.
  EXPECT_EQ(c.right, 98);

  // With SIF_DISABLENOSCROLL the bar stays, greyed, and its width comes off the client area.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  SetScrollInfo(&w, SB_VERT, &info, true);
  GetClientRect(&w, &c);
  EXPECT_TRUE(ScrollBarShown(&w));
  EXPECT_TRUE(ScrollBarDisabled(&w));
  EXPECT_EQ(c.right, 98 - kScrollBarWidth);

  info.nMax = 99;
  SetScrollInfo(&w, SB_VERT, &info, true);
  EXPECT_FALSE(ScrollBarDisabled(&w));
}

TEST_F(WinTest, ScrollBarSendsLinePageAndThumbRequests) {
  const std::vector<UINT> watch{WM_VSCROLL, WM_LBUTTONDOWN, WM_LBUTTONUP};
  Recorder w("w", &log, watch);
  // No border: the bar is x 87 ... 99, arrows y 0 ... 12 and 87 ... 99.
  ASSERT_TRUE(w.Make(WS_VISIBLE | WS_VSCROLL, {0, 0, 100, 100}));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = 99;
  info.nPage = 10;
  info.nPos = 0;
  SetScrollInfo(&w, SB_VERT, &info, true);
  // Returns the scroll codes logged so far and empties the log, so every call covers just what
  // happened since the last one.
  auto codes = [&] {
    std::vector<UINT> c;
    for (const Event& e : log) {
      EXPECT_EQ(e.msg, static_cast<UINT>(WM_VSCROLL));  // the window's pen handlers see nothing
      c.push_back(LOWORD(e.wParam));
    }
    log.clear();
    return c;
  };
  auto tap = [](int x, int y) {
    DeliverHostEvent(HostEvent{HostEvent::kPenDown, x, y});
    DeliverHostEvent(HostEvent{HostEvent::kPenUp, x, y});
  };
  tap(93, 95);
  EXPECT_EQ(codes(), (std::vector<UINT>{SB_LINEDOWN, SB_ENDSCROLL}));
  tap(93, 5);
  EXPECT_EQ(codes(), (std::vector<UINT>{SB_LINEUP, SB_ENDSCROLL}));
  // The window does not act on the requests, so its position is still 0 and the thumb still at the
  // top of the track.
  tap(93, 70);  // below the thumb at the top
  EXPECT_EQ(codes(), (std::vector<UINT>{SB_PAGEDOWN, SB_ENDSCROLL}));

  // Drag the thumb (at the top of the track, y 13 ...) to the bottom.
  DeliverHostEvent(HostEvent{HostEvent::kPenDown, 93, 15});
  // Far below the window. The move still reaches the bar, because the drag began on the thumb, and
  // the position is held to the range: 99 - 10 + 1 = 90.
  DeliverHostEvent(HostEvent{HostEvent::kPenMove, 93, 300});
  SCROLLINFO track;
  track.fMask = SIF_TRACKPOS | SIF_POS;
  ASSERT_TRUE(GetScrollInfo(&w, SB_VERT, &track));
  EXPECT_EQ(track.nTrackPos, 90);  // the largest position
  EXPECT_EQ(track.nPos, 0);        // the bar never moves its position itself
  DeliverHostEvent(HostEvent{HostEvent::kPenUp, 93, 300});
  // Copied before codes() empties the log, because the positions in the high halves are checked as
  // well.
  std::vector<Event> drag = log;
  EXPECT_EQ(codes(), (std::vector<UINT>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
  ASSERT_EQ(drag.size(), 3u);
  EXPECT_EQ(HIWORD(drag[0].wParam), 90);
  EXPECT_EQ(HIWORD(drag[1].wParam), 90);

  // A greyed bar sends nothing.
  info.nMax = 5;
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  SetScrollInfo(&w, SB_VERT, &info, true);
  tap(93, 95);
  EXPECT_TRUE(codes().empty());
}

class ModalWindow : public Window {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The message's wParam becomes the result of the modal loop.
    if (msg == WM_USER + 20) EndModalLoop(this, static_cast<int>(wParam));
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// A host whose every event posts the ending message.
class EndingHost : public Host {
 public:
  explicit EndingHost(HWND target) : target_(target) {}
  void Present(const Surface&) override { ++presents; }
  // The first three calls each yield a pen move outside the screen, and the second also posts the
  // ending message with 42. From the fourth call on the input is over. The count is never reset,
  // so a second loop on the same host goes on where the first stopped.
  bool NextEvent(HostEvent* event) override {
    if (++calls > 3) return false;
    if (calls == 2) PostMessage(target_, WM_USER + 20, 42, 0);
    *event = HostEvent{HostEvent::kPenMove, -1, -1};
    return true;
  }
  int calls = 0;
  int presents = 0;

 private:
  HWND target_;
};

TEST_F(WinTest, ModalLoopRunsUntilEndedAndTakesInputMeanwhile) {
  ModalWindow dialog;
  ASSERT_TRUE(dialog.Create(kTestClass, u"", WS_VISIBLE, kScreen, nullptr, 0));
  EXPECT_EQ(RunModalLoop(&dialog), -1);  // no host
  EndingHost host(&dialog);
  SetCurrentHost(&host);
  EXPECT_EQ(RunModalLoop(&dialog), 42);
  // The loop ends on the message posted during the second call and must not ask for a third event.
  // The later run then gets one event and the end of input.
  EXPECT_EQ(host.calls, 2);
  EXPECT_GE(host.presents, 2);
  // Input ending first ends the loop with 0.
  EXPECT_EQ(RunModalLoop(&dialog), 0);
  // The host is a local of this test, so the pointer to it must be cleared before it goes out of
  // scope.
  SetCurrentHost(nullptr);
}

TEST_F(WinTest, PackedParametersReadBackAsSixteenBitHalves) {
  const LPARAM layout = static_cast<LPARAM>(240 | (294 << 16));
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(layout)), 240);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(layout)), 294);
  // -3 is stored as 0xFFFD and read back with its sign. -40000 + 65536 is 25536, which fits a
  // signed half unchanged.
  const LPARAM pen = MAKELPARAM(-3, -40000 + 65536);
  EXPECT_EQ(GET_X_LPARAM(pen), -3);
  EXPECT_EQ(GET_Y_LPARAM(pen), 25536);
  EXPECT_EQ(HIWORD(MAKEWPARAM(5, 0xFFFF)), 0xFFFF);
}

TEST_F(WinTest, TextRoundTripsAndDeadHandlesFailHarmlessly) {
  Recorder w("w", &log, {});
  ASSERT_TRUE(w.Make(0, kScreen));
  EXPECT_TRUE(SetWindowText(&w, u"Lookup"));
  EXPECT_EQ(GetWindowTextString(&w), u"Lookup");
  char16_t small[4];
  // Room for four characters includes the terminator, so three are copied and 3 is returned.
  EXPECT_EQ(GetWindowText(&w, small, 4), 3);
  EXPECT_EQ(std::u16string(small), u"Loo");
  // The object lives on until the end of the test, but its handle is dead from here, so the calls
  // below fail instead of acting on it.
  DestroyWindow(&w);
  EXPECT_FALSE(IsWindow(&w));
  EXPECT_FALSE(SetWindowText(&w, u"x"));
  EXPECT_FALSE(ShowWindow(&w, SW_SHOW));
  EXPECT_EQ(GetDC(&w), nullptr);
  EXPECT_FALSE(DestroyWindow(&w));
}

TEST(KeyNames, NamesGiveTheirVirtualKeys) {
  // Names match without regard to case and must match whole: "retur" and "returnx" give 0. A
  // single letter or digit stands for its own key, so "F" is the letter while "F1" and "F01" are
  // the function key. Modifiers such as "ctrl" are not keys here and have their own lookup,
  // checked below.
  struct Case {
    const char* name;
    uint32_t code;
  } cases[] = {
      {"a", 'A'},            {"Z", 'Z'},            {"7", '7'},            {"BACK", VK_BACK},
      {"tab", VK_TAB},       {"Return", VK_RETURN}, {"ESCAPE", VK_ESCAPE}, {"space", VK_SPACE},
      {"DELETE", VK_DELETE}, {"LEFT", VK_LEFT},     {"right", VK_RIGHT},   {"UP", VK_UP},
      {"DOWN", VK_DOWN},     {"HOME", VK_HOME},     {"END", VK_END},       {"F1", VK_F1},
      {"f12", VK_F12},       {"F01", VK_F1},        {"F", 'F'},            {"F13", 0},
      {"F0", 0},             {"F1x", 0},            {"ENTERR", 0},         {"", 0},
      {"!", 0},              {"ctrl", 0},           {"returnx", 0},        {"retur", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;

  EXPECT_EQ(ModifierKeyFromName("ctrl"), VK_CONTROL);
  EXPECT_EQ(ModifierKeyFromName("Control"), VK_CONTROL);
  EXPECT_EQ(ModifierKeyFromName("SHIFT"), VK_SHIFT);
  EXPECT_EQ(ModifierKeyFromName("alt"), VK_MENU);
  EXPECT_EQ(ModifierKeyFromName("hyper"), 0u);
  // An ordinary key name is no modifier and gives 0, like an unknown word.
  EXPECT_EQ(ModifierKeyFromName("a"), 0u);
}

}  // namespace
