/*
 * Drives the chrome from end to end: a frame with a command bar stands on the work area, scripted
 * pen and key lines run through a headless host, and the checks read back what the frame heard,
 * which windows exist and which pixels the screen holds. SetUp registers strings, bitmaps and
 * menus before the bar loads from them, and TearDown resets the registries, so a test can add
 * entries of its own. TestFrame and KeySink record the messages they get, and the tests compare
 * these with the ids registered at the top.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/device/accelerators.h"
#include "platform/device/command_bar.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/device/input_panel_script.h"
#include "platform/device/menu_resource.h"
#include "platform/device/navigation_bar.h"
#include "platform/device/popup_menu.h"
#include "platform/device/resource_bitmap.h"
#include "platform/device/test_bmp.h"
#include "platform/device/tool_tip.h"
#include "platform/host/headless_host.h"
#include "platform/sys/clock.h"
#include "platform/sys/resources.h"
#include "platform/gfx/draw.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

constexpr int kMenuId = 128;
constexpr COLORREF kImageInk[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(0, 0, 255),
                                  RGB(255, 128, 0), RGB(128, 0, 128)};

// Five 16 x 16 images side by side: a coloured square on the transparent
// grey, each its own colour.
const std::vector<uint8_t>& ToolImages() {
  // The column picks the colour and the square: x = 20 is in image 20 / 16 = 1 at local column 4,
  // the first inked one. The bytes are static, so the pointer given to the bitmap table stays good
  // after the call.
  static const std::vector<uint8_t> bytes = MakeTestBmp(80, 16, [](int x, int y) {
    const int local = x % 16;
    const bool ink = local >= 4 && local < 12 && y >= 4 && y < 12;
    return ink ? kImageInk[x / 16] : kToolImageTransparent;
  });
  return bytes;
}
// Holds just two images of 16 pixels, while tool bar 129 names three commands.
// FailedStepsLeaveTheBarAsItWas needs this mismatch.
const std::vector<uint8_t>& NarrowImages() {
  static const std::vector<uint8_t> bytes =
      MakeTestBmp(32, 16, [](int, int) { return RGB(0, 0, 0); });
  return bytes;
}

// String 104 must stay out of this table, because a test uses it as a label that cannot be found.
const StringResource kStrings[] = {{102, u"Edit"}, {103, u"Help"}};

void RegisterTestResources() {
  ASSERT_EQ(RegisterStringTable(kStrings, 2), ResourceResult::kOk);
  const BitmapResource bitmaps[] = {{128, ToolImages().data(), ToolImages().size()},
                                    {129, NarrowImages().data(), NarrowImages().size()}};
  ASSERT_EQ(RegisterBitmapTable(bitmaps, 2), ResourceResult::kOk);
  MenuTemplate menu;
  // Tests address the items by index: in this popup 0 is Select All, 1 is Copy and 2 is Paste.
  menu.popups.push_back(PopupTemplate{u"Edit",
                                      {{57642, u"Select All"}, {57634, u"Copy"}, {57637, u"Paste"}}});
  // The separator takes an index of its own, so About is item 2 and not 1.
  menu.popups.push_back(PopupTemplate{
      u"Help", {{32777, u"&Tips"}, {0, u"", MF_SEPARATOR}, {57664, u"&About Wordmere..."}}});
  ASSERT_TRUE(RegisterMenu(kMenuId, menu));
  // The second number of a button is the string of its label and the third the index of its popup:
  // {106, 103, 1} reads Help and opens popup 1.
  ASSERT_TRUE(RegisterMenuBar(kMenuId, MenuBarTemplate{kMenuId, {{105, 102, 0}, {106, 103, 1}}}));
  // Five commands match the five images of bitmap 128, 5 x 16 = 80 pixels. Image i belongs to
  // command i, which the pixel and tap tests rely on.
  ASSERT_TRUE(RegisterToolBar(kMenuId, ToolBarTemplate{128, 16, 16,
                                                       {32771, 32778, 57634, 57637, 32777}}));
  // Registering succeeds although three images would need 48 pixels and the bitmap has 32; the
  // mismatch shows only when the buttons are loaded.
  ASSERT_TRUE(RegisterToolBar(129, ToolBarTemplate{129, 16, 16, {1, 2, 3}}));
}

struct Heard {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A program's frame: records commands, settings changes and closing.
class TestFrame : public Window {
 public:
  // Holds commands as well as setting changes and closes, in order of arrival, with both
  // parameters; commands keeps just the wParam for short comparisons.
  std::vector<Heard> heard;
  std::vector<WPARAM> commands;
  CommandBar bar;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) commands.push_back(wParam);
    // The white ground is also a reference colour: the panel script test expects white where the
    // lowered panel had covered the frame.
    if (msg == WM_ERASEBKGND) {
      RECT c;
      GetClientRect(this, &c);
      FillSolidRect(reinterpret_cast<HDC>(wParam), &c, RGB(255, 255, 255));
      return 1;
    }
    if (msg == WM_COMMAND || msg == WM_SETTINGCHANGE || msg == WM_CLOSE) {
      heard.push_back(Heard{msg, wParam, lParam});
      // Answering here keeps WM_CLOSE from the base class, so the frame is still there for the
      // checks and for TearDown to destroy.
      if (msg == WM_CLOSE) return 0;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// A focus window that records its keys.
class KeySink : public Window {
 public:
  std::vector<Heard> keys;
  std::u16string typed;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Records down, character and up together, so a test can check their order as well as the text
    // in typed.
    if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) keys.push_back({msg, wParam, lParam});
    if (msg == WM_CHAR) typed.push_back(static_cast<char16_t>(wParam));
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// Halves with integer division, so a key at {0, 0, 24, 20} gives 12, 10.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Ends each line with a newline so that calls can be joined into one script: At("tap", {12, 10})
// gives "tap 12 10" and a line break.
std::string At(const char* verb, POINT p) {
  return std::string(verb) + " " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}

class DeviceTest : public ::testing::Test {
 protected:
  // The order matters: InsertMenuBar and LoadToolButtons look up ids that RegisterTestResources
  // puts in place, and the bar needs a created frame as its parent.
  void SetUp() override {
    RegisterTestResources();
    ASSERT_TRUE(InstallDeviceChrome());
    const RECT area = WorkArea();
    ASSERT_TRUE(frame.Create(kCommandBarClass, u"Wordmere FN", WS_POPUP | WS_VISIBLE, area,
                             nullptr, 0));
    ASSERT_TRUE(frame.bar.CreateBar(&frame));
    ASSERT_TRUE(frame.bar.InsertMenuBar(kMenuId));
    ASSERT_TRUE(frame.bar.AddAdornments(0));
    ASSERT_TRUE(frame.bar.LoadToolButtons(kMenuId));
    RefreshNavigationBar();
    // Lets the queued paints run, so that a test reading pixels finds the bar and the title
    // already drawn.
    ProcessPendingMessages();
  }
  // Closes the menu and the tip while their frame still exists, then destroys the frame and the
  // chrome, and resets the registries last.
  void TearDown() override {
    ClosePopupMenu();
    HideToolTip();
    DestroyWindow(&frame);
    RemoveDeviceChrome();
    ResetResources();
    ResetMenuResources();
    ResetAccelerators();
    // Drains what the teardown left in the queue, so it does not run in the middle of the next
    // test.
    ProcessPendingMessages();
  }

  // Runs script lines through the headless host until they are used up.
  void Run(const std::string& script) {
    // Each call has a new host, yet open menus, capture and a pen held down live in the platform
    // and carry over. A test can therefore press in one Run and lift in the next.
    HeadlessHost host;
    std::ostringstream out, err;
    host.SetOutput(&out, &err);
    host.SetScript(script);
    RunMessageLoop(&host);
    ASSERT_FALSE(host.Failed()) << host.Error();
  }

  // A part of the bar in screen coordinates.
  POINT OnBar(RECT r) {
    // The bar's rectangles are in its client area while scripts use screen coordinates. With the
    // bar's top at 294, a point 13 down in the bar is at 307 on the screen.
    POINT origin{0, 0};
    ClientToScreen(&frame.bar, &origin);
    OffsetRect(&r, origin.x, origin.y);
    return Centre(r);
  }

  // Gives the wParam of each WM_SETTINGCHANGE in order, so the length of the list also shows that
  // no extra message was sent.
  std::vector<WPARAM> SettingChanges() const {
    std::vector<WPARAM> out;
    for (const Heard& h : frame.heard) {
      if (h.msg == WM_SETTINGCHANGE) out.push_back(h.wParam);
    }
    return out;
  }

  TestFrame frame;
};

TEST_F(DeviceTest, TheBarSitsAlongTheBottomOfTheFrame) {
  RECT bar;
  GetWindowRect(&frame.bar, &bar);
  EXPECT_EQ(bar.top, kScreenHeight - kCommandBarHeight);
  EXPECT_EQ(bar.bottom, kScreenHeight);
  EXPECT_EQ(frame.bar.Id(), 0xE800);
  EXPECT_EQ(frame.bar.GetBarStyle(), CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM);
  // The two alignment and border bits appear in the window style too, so they are masked out
  // before the rest is compared.
  EXPECT_EQ(frame.bar.Style() & ~CBRS_ALIGN_TOP & ~CBRS_BORDER_BOTTOM, WS_CHILD | WS_VISIBLE);
  EXPECT_EQ(frame.bar.MenuButtonCount(), 2);
  EXPECT_EQ(frame.bar.ToolButtonCount(), 5);
  // Left to right: the drop-down buttons, the tools, the panel's button, the close box.
  EXPECT_LE(frame.bar.MenuButtonRect(1).right, frame.bar.ToolButtonRect(0).left);
  EXPECT_LE(frame.bar.ToolButtonRect(4).right, frame.bar.InputPanelButtonRect().left);
  EXPECT_EQ(frame.bar.InputPanelButtonRect().right, frame.bar.CloseBoxRect().left);
  EXPECT_EQ(frame.bar.CloseBoxRect().right, kScreenWidth);
}

TEST_F(DeviceTest, TappingAMenuItemSendsItsCommandToTheFrame) {
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(0))));
  ASSERT_NE(OpenPopupMenuWindow(), nullptr);
  RECT popup;
  GetWindowRect(OpenPopupMenuWindow(), &popup);
  EXPECT_EQ(popup.bottom, kScreenHeight - kCommandBarHeight);  // it opens upwards
  // Opening the menu must not send a command; only the choice of an item does.
  EXPECT_TRUE(frame.commands.empty());
  Run(At("tap", Centre(PopupMenuItemRect(1))));
  EXPECT_EQ(OpenPopupMenuWindow(), nullptr);
  EXPECT_EQ(frame.commands, std::vector<WPARAM>{57634});
}

TEST_F(DeviceTest, DraggingFromTheButtonOntoAnItemChoosesIt) {
  // The pen stays down at the end of this script, and the next Run continues the same stroke.
  Run(At("down", OnBar(frame.bar.MenuButtonRect(1))));
  ASSERT_NE(OpenPopupMenuWindow(), nullptr);
  const POINT about = Centre(PopupMenuItemRect(2));
  Run(At("move", about) + At("up", about));
  EXPECT_EQ(frame.commands, std::vector<WPARAM>{57664});
}

TEST_F(DeviceTest, SeparatorsAndTapsOutsideChooseNothing) {
  // The Help menu is opened, as it is the one with a separator, at index 1.
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(1))));
  Run(At("tap", Centre(PopupMenuItemRect(1))));  // the separator
  EXPECT_NE(OpenPopupMenuWindow(), nullptr);
  // This point is well above the popup, which stands just over the command bar.
  Run("tap 120 100\n");
  EXPECT_EQ(OpenPopupMenuWindow(), nullptr);
  EXPECT_TRUE(frame.commands.empty());
}

TEST_F(DeviceTest, AnOpenMenuTakesTheKeysAndGivesTheFocusBack) {
  SetFocus(&frame);
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(0))));
  ASSERT_NE(OpenPopupMenuWindow(), nullptr);
  EXPECT_EQ(GetFocus(), OpenPopupMenuWindow());
  // The menu opens with no item picked: DOWN goes to 0, DOWN to 1, UP to 0 and UP round to 2,
  // which is Paste, 57637.
  Run("key DOWN\nkey DOWN\nkey UP\nkey UP\nkey RETURN\n");  // wraps to the last item
  EXPECT_EQ(OpenPopupMenuWindow(), nullptr);
  EXPECT_EQ(frame.commands, std::vector<WPARAM>{57637});
  EXPECT_EQ(GetFocus(), static_cast<HWND>(&frame));

  Run(At("tap", OnBar(frame.bar.MenuButtonRect(0))) + "key DOWN\nkey ESCAPE\n");
  EXPECT_EQ(OpenPopupMenuWindow(), nullptr);
  // The one command is the Paste from the first half of the test.
  EXPECT_EQ(frame.commands.size(), 1u) << "ESCAPE chooses nothing";
  EXPECT_EQ(GetFocus(), static_cast<HWND>(&frame));
}

TEST_F(DeviceTest, APenDownOnTheOtherDropDownSwitchesMenus) {
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(0))));
  // A single tap does both: it closes the first menu and opens the second, so no extra tap is
  // needed in between.
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(1))));
  ASSERT_NE(OpenPopupMenuWindow(), nullptr);
  // The popup window's text is the name of its PopupTemplate, which tells the two menus apart.
  EXPECT_EQ(GetWindowTextString(OpenPopupMenuWindow()), u"Help");
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(1))));  // the same button closes it
  EXPECT_EQ(OpenPopupMenuWindow(), nullptr);
  EXPECT_TRUE(frame.commands.empty());
}

TEST_F(DeviceTest, TappingAToolButtonSendsItsCommand) {
  for (int i = 0; i < 5; ++i) Run(At("tap", OnBar(frame.bar.ToolButtonRect(i))));
  // The commands come in the order of the ToolBarTemplate, as the loop taps from left to right.
  EXPECT_EQ(frame.commands, (std::vector<WPARAM>{32771, 32778, 57634, 57637, 32777}));
  for (const Heard& h : frame.heard) EXPECT_EQ(h.lParam, 0);
  // Lifting the pen off the button sends nothing.
  Run(At("down", OnBar(frame.bar.ToolButtonRect(0))) + "up 120 100\n");
  EXPECT_EQ(frame.commands.size(), 5u);
}

TEST_F(DeviceTest, ToolButtonsShowTheirImagesWithTheGroundThroughTheirGrey) {
  ProcessPendingMessages();
  const Surface& screen = ScreenSurface();
  for (int i = 0; i < 5; ++i) {
    const POINT c = OnBar(frame.bar.ToolButtonRect(i));
    // The button's centre falls in the inked square, which covers 4 to 11 of the image's 16 pixels
    // each way.
    EXPECT_EQ(screen.Pixel(c.x, c.y), kImageInk[i]) << "button " << i;
    // Seven pixels up and left is outside the 8 x 8 square but still within the 16 x 16 image. The
    // bar's ground there shows that the image's grey was not copied.
    EXPECT_EQ(screen.Pixel(c.x - 7, c.y - 7), RGB(222, 222, 222)) << "button " << i;
  }
}

TEST_F(DeviceTest, TooltipsShowWhileThePenRestsWithTheStyleBit) {
  // Seven texts serve 2 drop-downs and 5 tools, so tool button 1 takes index 2 + 1 = 3, "Jump".
  const char16_t* texts[] = {u"New", u"File", u"Back", u"Jump", u"Copy", u"Paste", u"About"};
  EXPECT_EQ(SendMessage(&frame.bar, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(texts)), 1);
  const POINT jump = OnBar(frame.bar.ToolButtonRect(1));
  Run(At("down", jump));
  EXPECT_EQ(ToolTipWindow(), nullptr);  // not without CBRS_TOOLTIPS
  Run(At("up", jump));

  // The new bits are added to the present style, so the alignment and border bits from creation
  // survive, as the next check confirms.
  frame.bar.SetBarStyle(frame.bar.GetBarStyle() | CBRS_SIZE_FIXED | CBRS_TOOLTIPS | CBRS_FLYBY);
  EXPECT_EQ(frame.bar.GetBarStyle(),
            CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_FIXED | CBRS_TOOLTIPS | CBRS_FLYBY);
  Run(At("down", jump));
  ASSERT_NE(ToolTipWindow(), nullptr);
  // The first two texts go to the drop-down buttons.
  EXPECT_EQ(GetWindowTextString(ToolTipWindow()), u"Jump");
  RECT tip;
  GetWindowRect(ToolTipWindow(), &tip);
  // The tip has to end above the command bar, so it does not cover the button under the pen.
  EXPECT_LE(tip.bottom, kScreenHeight - kCommandBarHeight);
  Run(At("up", jump));
  EXPECT_EQ(ToolTipWindow(), nullptr);
  // Both strokes ended on the button they began on, so each sent 32778, with a tip or without.
  EXPECT_EQ(frame.commands, (std::vector<WPARAM>{32778, 32778}));
}

TEST_F(DeviceTest, TheCloseBoxPostsClose) {
  Run(At("tap", OnBar(frame.bar.CloseBoxRect())));
  ASSERT_FALSE(frame.heard.empty());
  // Looks at the last message only. TestFrame swallows it, so the frame outlives the tap.
  EXPECT_EQ(frame.heard.back().msg, static_cast<UINT>(WM_CLOSE));
}

TEST_F(DeviceTest, FailedStepsLeaveTheBarAsItWas) {
  EXPECT_FALSE(frame.bar.InsertMenuBar(999));           // no such description
  EXPECT_FALSE(frame.bar.LoadToolButtons(999));
  EXPECT_FALSE(frame.bar.LoadToolButtons(129));         // 32 pixels for three images
  EXPECT_FALSE(frame.bar.AddAdornments(1));             // no options are known
  // The first button of this description is good and the second is not. The counts below then show
  // that a failure halfway leaves no half-built menu behind.
  ASSERT_TRUE(RegisterMenuBar(130, MenuBarTemplate{kMenuId, {{105, 102, 0}, {107, 104, 1}}}));
  EXPECT_FALSE(frame.bar.InsertMenuBar(130));           // label 104 is missing
  // The popups are numbered 0 and 1, so index 2 is one past the end.
  ASSERT_TRUE(RegisterMenuBar(131, MenuBarTemplate{kMenuId, {{105, 102, 2}}}));
  EXPECT_FALSE(frame.bar.InsertMenuBar(131));           // the menu has two popups
  EXPECT_EQ(frame.bar.MenuButtonCount(), 2);
  EXPECT_EQ(frame.bar.ToolButtonCount(), 5);
  // A bar without a parent is never created, and the later step on it has to fail as well instead
  // of using a missing window.
  CommandBar orphan;
  EXPECT_FALSE(orphan.CreateBar(nullptr));
  EXPECT_FALSE(orphan.InsertMenuBar(kMenuId));
}

TEST_F(DeviceTest, RaisingAndLoweringThePanelTellsTheForegroundWindow) {
  EXPECT_EQ(GetForegroundWindow(), &frame);
  SIPINFO info;
  // SHSipInfo compares this size before it does anything else, so it must be set before the first
  // query.
  info.cbSize = sizeof info;
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags & SIPF_ON, 0u);
  EXPECT_EQ(info.rcVisibleDesktop.top, 26);
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 320);
  EXPECT_EQ(info.rcVisibleDesktop.right - info.rcVisibleDesktop.left, 240);

  ASSERT_TRUE(SetInputPanel(true));
  // SetInputPanel returns false when the panel is already in the wanted state, and the single 0xE0
  // below shows that the frame was not told twice.
  EXPECT_FALSE(SetInputPanel(true));  // no change, no message
  EXPECT_EQ(SettingChanges(), std::vector<WPARAM>{0xE0});
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags & SIPF_ON, SIPF_ON);
  EXPECT_EQ(info.rcVisibleDesktop.top, 26);
  // The panel's top is 320 - 26 - 80 = 214, and 214 + 80 = 294 is where the command bar begins.
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 214);
  EXPECT_EQ(info.rcSipRect.top, 214);
  EXPECT_EQ(info.rcSipRect.bottom, 294);
  EXPECT_TRUE(IsWindowVisible(InputPanelWindow()));
  // The frame covers this point too, so the answer shows that the raised panel lies above it.
  EXPECT_EQ(WindowFromPoint(120, 250), InputPanelWindow());

  ASSERT_TRUE(SetInputPanel(false));
  EXPECT_EQ(SettingChanges(), (std::vector<WPARAM>{0xE0, 0xE0}));
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags & SIPF_ON, 0u);
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 320);
}

TEST_F(DeviceTest, ScriptsRaiseAndLowerThePanel) {
  ASSERT_TRUE(RegisterInputPanelScriptCommands());
  ASSERT_TRUE(RegisterInputPanelScriptCommands());  // a second time is harmless
  SIPINFO info;
  info.cbSize = sizeof info;
  Run("sip up\n");
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags, SIPF_ON);
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 214);
  // The word is accepted in capitals and finds the panel already up, so three script lines give
  // only two setting changes.
  Run("sip UP\nsip down\n");
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags, SIPF_OFF);
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 320);
  EXPECT_EQ(SettingChanges(), (std::vector<WPARAM>{0xE0, 0xE0}));

  // The line after `sip` sees the screen painted: the panel shows at once.
  HeadlessHost host;
  std::ostringstream out, err;
  host.SetOutput(&out, &err);
  // At y = 250 the panel's own row is 250 - 214 = 36, in the second row of keys. Column 108 is the
  // left edge of the g key, and faces are drawn one pixel in, so the panel's ground shows there.
  host.SetStateProvider([] { return std::to_string(ScreenSurface().Pixel(108, 250)); });
  host.SetScript("sip up\nstate\nsip down\nstate\n");
  RunMessageLoop(&host);
  // The second value is the frame's white ground, so lowering the panel must have repainted what
  // it covered.
  EXPECT_EQ(out.str(), std::to_string(RGB(206, 206, 206)) + "\n" + std::to_string(RGB(255, 255, 255)) + "\n");

  // The second argument names the script, and the error text begins with that name and the line
  // number.
  host.SetScript("sip sideways\n", "panel");
  RunMessageLoop(&host);
  EXPECT_EQ(host.Error(), "panel:1: `sip` takes up or down");
}

TEST_F(DeviceTest, TheQueryRefusesAWrongRecordAndSetsThePanel) {
  SIPINFO info;
  // Any size other than sizeof(SIPINFO) is refused before a field is written, so the marker 0x77
  // has to survive the call.
  info.cbSize = 40;
  info.fdwFlags = 0x77;
  EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_EQ(info.fdwFlags, 0x77u);  // nothing written
  EXPECT_FALSE(SHSipInfo(SPI_GETSIPINFO, 0, nullptr, 0));
  info.cbSize = sizeof info;
  // With a good record, an action that is neither get nor set is refused as well.
  EXPECT_FALSE(SHSipInfo(0x42, 0, &info, 0));
  info.fdwFlags = SIPF_ON;
  EXPECT_TRUE(SHSipInfo(SPI_SETSIPINFO, 0, &info, 0));
  EXPECT_TRUE(IsInputPanelUp());
  EXPECT_EQ(SettingChanges(), std::vector<WPARAM>{0xE0});
}

TEST_F(DeviceTest, TheBarsPanelButtonRaisesAndLowersThePanel) {
  // One point serves both taps, because the panel rises above the bar and leaves the button
  // uncovered and in place.
  const POINT button = OnBar(frame.bar.InputPanelButtonRect());
  Run(At("tap", button));
  EXPECT_TRUE(IsInputPanelUp());
  Run(At("tap", button));
  EXPECT_FALSE(IsInputPanelUp());
  EXPECT_EQ(SettingChanges(), (std::vector<WPARAM>{0xE0, 0xE0}));
}

TEST_F(DeviceTest, ThePanelsKeysTypeIntoTheFocusWindow) {
  KeySink field;
  // The field is a child of the frame, so its keys pass through the same preview by its ancestors
  // as those of a real control.
  ASSERT_TRUE(field.Create(kCommandBarClass, u"", WS_VISIBLE, RECT{10, 10, 200, 30}, &frame, 5));
  SetFocus(&field);
  ASSERT_TRUE(SetInputPanel(true));
  RECT panel;
  GetWindowRect(InputPanelWindow(), &panel);
  // Turns a key's character into a tap on the screen: the panel's rectangle is in client
  // coordinates and is shifted by the window's corner. Passing 0 gives the shift key.
  auto key = [&](char16_t ch) {
    RECT r = InputPanelKeyRect(ch);
    OffsetRect(&r, panel.left, panel.top);
    return At("tap", Centre(r));
  };
  // After b, shift turns the o into O and is used up, so n is small again. Space and backspace
  // arrive as characters of their own.
  Run(key(u'b') + key(0) + key(u'o') + key(u'n') + key(u' ') + key(u'\b') + key(u'd'));
  EXPECT_EQ(field.typed, std::u16string(u"bOn \bd"));  // shift makes one capital
  ASSERT_GE(field.keys.size(), 3u);
  EXPECT_EQ(field.keys[0].msg, static_cast<UINT>(WM_KEYDOWN));
  // The virtual key is the capital B although the typed character is b, as on a real keyboard.
  EXPECT_EQ(field.keys[0].wParam, static_cast<WPARAM>('B'));
  EXPECT_EQ(field.keys[1].msg, static_cast<UINT>(WM_CHAR));
  EXPECT_EQ(field.keys[2].msg, static_cast<UINT>(WM_KEYUP));
  EXPECT_EQ(GetFocus(), &field);  // typing leaves the focus where it was
  // The field is a local object that ends with this test while the frame lives on, so the focus
  // must not stay on it.
  SetFocus(nullptr);
}

TEST_F(DeviceTest, TheKeyboardCoversItsPanel) {
  // The rows are 20 pixels high and the first holds ten keys of 24, so y = 5 is in row 0 and x =
  // 235 in its last key, 216 to 239.
  EXPECT_EQ(InputPanelKeyAt(5, 5), u'q');
  EXPECT_EQ(InputPanelKeyAt(235, 5), u'p');
  // The a key starts at x = 12, so 5 falls in the gap. The result is -1 there, distinct from 0,
  // which is the shift key.
  EXPECT_EQ(InputPanelKeyAt(5, 25), -1);  // row two is indented
  EXPECT_EQ(InputPanelKeyAt(5, 45), 0);   // shift
  EXPECT_EQ(InputPanelKeyAt(100, 70), u' ');
  EXPECT_EQ(InputPanelKeyAt(239, 79), u'\r');
  // The bottom edge is exclusive: 79 is the last row of pixels and 80 is already outside.
  EXPECT_EQ(InputPanelKeyAt(10, 80), -1);
}

TEST_F(DeviceTest, SettingsChangeHandlerKeepsTheFrameOnTheWorkArea) {
  SHACTIVATEINFO record{};
  // Shrinks the frame to 26 + 188 = 214, the space left above a raised panel, so that the handler
  // has something to put back.
  MoveWindow(&frame, 0, 26, 240, 188, true);
  ASSERT_TRUE(SetInputPanel(true));
  EXPECT_TRUE(SHHandleWMSettingChange(&frame, 0xE0, 0, &record));
  RECT now;
  GetWindowRect(&frame, &now);
  RECT area = WorkArea();
  // The full work area is expected even though the panel is up: the panel covers the frame and
  // does not shrink it.
  EXPECT_TRUE(EqualRect(&now, &area));
  EXPECT_EQ(record.cbSize, 12u);
  EXPECT_EQ(record.flags, SIPF_ON);
  EXPECT_FALSE(SHHandleWMSettingChange(&frame, 0xE0, 0, nullptr));
  EXPECT_FALSE(SHHandleWMSettingChange(nullptr, 0xE0, 0, &record));
}

TEST_F(DeviceTest, AcceleratorsBecomeCommandsOnlyWithTheirExactModifiers) {
  const ACCEL rows[] = {{FVIRTKEY | FCONTROL, 'C', 57634}, {FVIRTKEY | FCONTROL, 'V', 57637}};
  ASSERT_TRUE(RegisterAccelerators(128, rows, 2));
  HACCEL table = LoadAccelerators(128);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(LoadAccelerators(129), nullptr);
  // Needs no key event of its own, as the message and key are passed in; only the modifiers come
  // from the keyboard state.
  EXPECT_FALSE(TranslateAccelerator(&frame, table, WM_KEYDOWN, 'C', 1));  // no Ctrl
  HostEvent e;
  e.kind = HostEvent::kKeyDown;
  e.key = VK_CONTROL;
  // Delivers a real key event, because the translation reads Ctrl from the state that these events
  // set.
  DeliverHostEvent(e);
  EXPECT_TRUE(TranslateAccelerator(&frame, table, WM_KEYDOWN, 'C', 1));
  EXPECT_FALSE(TranslateAccelerator(&frame, table, WM_KEYUP, 'V', 1));
  EXPECT_FALSE(TranslateAccelerator(&frame, table, WM_KEYDOWN, 'X', 1));
  EXPECT_FALSE(TranslateAccelerator(nullptr, table, WM_KEYDOWN, 'V', 1));
  e.key = VK_SHIFT;
  DeliverHostEvent(e);
  // The table asks for Ctrl alone, so a further modifier stops the match.
  EXPECT_FALSE(TranslateAccelerator(&frame, table, WM_KEYDOWN, 'V', 1));  // Ctrl+Shift
  // Releases Shift and then Ctrl, so that neither is still held down in a later test.
  e.kind = HostEvent::kKeyUp;
  DeliverHostEvent(e);
  e.key = VK_CONTROL;
  DeliverHostEvent(e);
  // Only the one matching call sent a command. The high word is 1 for an accelerator, where the
  // tool buttons send 0.
  EXPECT_EQ(frame.commands, std::vector<WPARAM>{MAKEWPARAM(57634, 1)});
}

TEST_F(DeviceTest, TheNavigationBarShowsTheForegroundTitle) {
  ProcessPendingMessages();
  const Surface& screen = ScreenSurface();
  // Counts the white pixels in a band of columns over the bar's full height; the comparison adds 1
  // or 0 for each pixel.
  auto whiteIn = [&](int left, int right) {
    int n = 0;
    for (int y = 0; y < kNavigationBarHeight; ++y) {
      for (int x = left; x < right; ++x) n += screen.Pixel(x, y) == RGB(255, 255, 255);
    }
    return n;
  };
  EXPECT_EQ(screen.Pixel(1, 1), kNavigationBarColor);
  // The left half holds the title and leaves out the clock on the right, whose digits would spoil
  // the count of zero below.
  const int withTitle = whiteIn(0, 120);
  EXPECT_GT(withTitle, 50);
  SetWindowText(&frame, u"");
  RefreshNavigationBar();
  ProcessPendingMessages();
  EXPECT_EQ(whiteIn(0, 120), 0);
  // A menu or a tooltip is never the foreground window.
  Run(At("tap", OnBar(frame.bar.MenuButtonRect(0))));
  EXPECT_EQ(GetForegroundWindow(), &frame);
}

// What the navigation bar's clock shows, grabbed by a script line.
std::vector<std::vector<COLORREF>> clockShots;

// Takes only the last 40 columns of the bar, so a change elsewhere in it does not make two shots
// differ.
std::string GrabClock(HeadlessHost&, const ScriptLine&) {
  const Surface& screen = ScreenSurface();
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kNavigationBarHeight; ++y) {
    for (int x = kScreenWidth - 40; x < kScreenWidth; ++x) pixels.push_back(screen.Pixel(x, y));
  }
  clockShots.push_back(pixels);
  return "";
}

TEST_F(DeviceTest, TheNavigationBarsClockTurnsWithTheMinute) {
  // The bar made while the clock reads 22:13:20 waits 40 s for 22:14.
  SetClock(1700000000);
  // The bar from SetUp began its wait under the real time. A new one is made so that its wait
  // starts from the clock just set.
  RemoveDeviceChrome();
  ASSERT_TRUE(InstallDeviceChrome());
  ASSERT_TRUE(RegisterScriptCommand("grab-clock", GrabClock));
  Run("grab-clock\n"
      "clock 1700000030\n"  // 22:13:50: nothing to draw
      "grab-clock\n"
      "clock 1700000045\n"  // 22:14:05: the minute turned on the way
      "grab-clock\n");
  // Goes back to the real clock before the checks, since a failed ASSERT leaves the test at once
  // and would skip it.
  ClearClock();
  ASSERT_EQ(clockShots.size(), 3u);
  // Thirty seconds on it is still 22:13, so the pixels must be identical.
  EXPECT_EQ(clockShots[1], clockShots[0]);
  EXPECT_NE(clockShots[2], clockShots[1]);
}

TEST_F(DeviceTest, ResourceBitmapsLoadByNumber) {
  HBITMAP b = LoadBitmap(128);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Width(), 80);
  EXPECT_EQ(b->Height(), 16);
  // Column 20 is local column 4 of the second image, 20 / 16 = 1, hence ink 1.
  EXPECT_EQ(b->Pixels().Pixel(20, 8), kImageInk[1]);
  DeleteObject(b);
  EXPECT_EQ(LoadBitmap(777), nullptr);
  // Has the two signature letters but ends long before a full header. The table accepts the entry,
  // and it is LoadBitmap that turns it down.
  static const uint8_t kJunk[] = {'B', 'M', 0, 0};
  const BitmapResource junk[] = {{140, kJunk, sizeof kJunk}};
  ASSERT_EQ(RegisterBitmapTable(junk, 1), ResourceResult::kOk);
  EXPECT_EQ(LoadBitmap(140), nullptr);
}

}  // namespace
