#include "platform/sys/clipboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives the tests distinct window addresses to open the clipboard with; the clipboard only
// compares and returns these pointers.
struct Receiver : MessageReceiver {
  LRESULT ReceiveMessage(UINT, WPARAM, LPARAM) override { return 0; }
};

class ClipboardTest : public ::testing::Test {
 protected:
  // Text, faults or a bridge left by an earlier test would otherwise change the outcome of this
  // one.
  void SetUp() override { ResetClipboard(); }
  // Also drops the stored pointers to a and b before the fixture that contains them is destroyed.
  void TearDown() override { ResetClipboard(); }
  Receiver a, b;
};

// Records what the clipboard publishes and hands out a desktop text.
struct RecordingBridge : ClipboardBridge {
  std::vector<std::optional<std::u16string>> published;
  std::optional<std::u16string> desktop;
  // Counted apart from published, since a fetch leaves no other trace when desktop is empty.
  int fetches = 0;
  void Publish(const std::optional<std::u16string>& text) override { published.push_back(text); }
  std::optional<std::u16string> Fetch() override {
    ++fetches;
    return desktop;
  }
};

TEST_F(ClipboardTest, CopyThenPasteThroughOpenEmptySetClose) {
  ASSERT_TRUE(OpenClipboard(&a));
  EXPECT_EQ(GetOpenClipboardWindow(), &a);
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), &a);
  ASSERT_TRUE(SetClipboardText(u"bond"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);

  EXPECT_TRUE(IsClipboardTextAvailable());
  ASSERT_TRUE(OpenClipboard(&b));
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"bond"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardOwner(), &a);  // only emptying changes the owner
}

TEST_F(ClipboardTest, AnotherWindowCannotOpenItWhileItIsOpen) {
  ASSERT_TRUE(OpenClipboard(&a));
  EXPECT_FALSE(OpenClipboard(&b));
  // A null owner is compared like any other, so it does not match a and is refused.
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_TRUE(OpenClipboard(&a));  // the same owner again
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(&b));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());  // it is closed already
}

TEST_F(ClipboardTest, ReadingAndWritingNeedItOpen) {
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(SetClipboardText(u"x"));
  EXPECT_FALSE(IsClipboardTextAvailable());
  // Opening for a null owner is enough to write; the open flag decides, not the window.
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(SetClipboardText(u"yield"));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(GetClipboardText(), std::nullopt);  // closed: nothing is read
  EXPECT_EQ(PeekClipboardText(), std::optional<std::u16string>(u"yield"));
}

TEST_F(ClipboardTest, EmptyingRemovesTheText) {
  ASSERT_TRUE(OpenClipboard(&a));
  ASSERT_TRUE(SetClipboardText(u"equity"));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardText(), std::nullopt);
  EXPECT_FALSE(IsClipboardTextAvailable());
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, TextIsStoredUpToItsFirstZero) {
  ASSERT_TRUE(OpenClipboard(&a));
  // The explicit length of 5 carries the zero and "cd" into the call; a view made from the bare
  // literal would already end at "ab".
  ASSERT_TRUE(SetClipboardText(std::u16string_view(u"ab\0cd", 5)));
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"ab"));
  ASSERT_TRUE(SetClipboardText(u""));  // an empty text is still text
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u""));
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, FaultsMakeOpeningOrEmptyingFailUntilCleared) {
  ASSERT_TRUE(OpenClipboard(&a));
  ASSERT_TRUE(SetClipboardText(u"kept"));
  ASSERT_TRUE(CloseClipboard());

  SetClipboardFaults(true, false);
  EXPECT_FALSE(OpenClipboard(&a));
  EXPECT_FALSE(OpenClipboard(&a));  // every open, not just the next one
  // The earlier close released the clipboard, and the refused opens did not record a as its holder
  // again.
  EXPECT_EQ(GetOpenClipboardWindow(), nullptr);

  SetClipboardFaults(false, true);
  ASSERT_TRUE(OpenClipboard(&a));
  // The fault is checked before the text is removed, which is why the text can still be read
  // below.
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"kept"));  // nothing lost
  EXPECT_TRUE(CloseClipboard());

  SetClipboardFaults(false, false);
  ASSERT_TRUE(OpenClipboard(&a));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, BridgeSeesEverySetAndEmptyAndFeedsOpens) {
  RecordingBridge bridge;
  SetClipboardBridge(&bridge);
  ASSERT_TRUE(OpenClipboard(&a));
  EXPECT_EQ(bridge.fetches, 1);
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardText(u"coupon"));
  ASSERT_TRUE(CloseClipboard());
  // One entry comes from the empty and one from the set; opening and closing publish nothing.
  ASSERT_EQ(bridge.published.size(), 2u);
  EXPECT_EQ(bridge.published[0], std::nullopt);
  EXPECT_EQ(bridge.published[1], std::optional<std::u16string>(u"coupon"));

  // Text copied on the desktop replaces the store when the clipboard opens;
  // a desktop without text leaves the store alone.
  bridge.desktop = u"from the desktop";
  ASSERT_TRUE(OpenClipboard(&b));
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"from the desktop"));
  ASSERT_TRUE(CloseClipboard());
  bridge.desktop.reset();
  ASSERT_TRUE(OpenClipboard(&b));
  // Fetch returned nothing this time, so the text taken in by the previous open is still there.
  EXPECT_EQ(GetClipboardText(), std::optional<std::u16string>(u"from the desktop"));
  ASSERT_TRUE(CloseClipboard());

  // A failed open asks the desktop nothing.
  SetClipboardFaults(true, false);
  const int before = bridge.fetches;
  EXPECT_FALSE(OpenClipboard(&b));
  EXPECT_EQ(bridge.fetches, before);
  // The clipboard holds a bare pointer to this local bridge, so it is removed before the bridge
  // goes out of scope.
  SetClipboardBridge(nullptr);
}

}  // namespace
