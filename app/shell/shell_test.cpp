// The shell in-process: the real application on a copy of the build's
// device folder, driven step by step so that each step can look at the
// windows as they stand.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/pages/page_context.h"
#include "app/resources/strings.h"
#include "app/shell/glossa_app.h"
#include "app/shell/glossa_doc.h"
#include "app/shell/glossa_view.h"
#include "app/shell/main_frame.h"
#include "app/shell/shell_messages.h"
#include "platform/controls/tab_control.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/host/headless_host.h"
#include "platform/sys/device_file_system.h"
#include "platform/testing/temp_folder.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// A host whose script comes in steps, each made when the one before has
// been played, so that it can look at windows that exist only by then.
class StepHost : public Host {
 public:
  StepHost() { inner_.SetOutput(&out_, &err_); }
  std::deque<std::function<std::string()>> steps;
  void Present(const Surface& screen) override { inner_.Present(screen); }
  bool NextEvent(HostEvent* event) override {
    for (;;) {
      if (inner_.NextEvent(event)) return true;
      if (inner_.Failed() || steps.empty()) return false;
      std::function<std::string()> step = std::move(steps.front());
      steps.pop_front();
      inner_.SetScript(step());
    }
  }
  bool Failed() const { return inner_.Failed(); }

 private:
  HeadlessHost inner_;
  std::ostringstream out_, err_;
};

CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(GetMainFrame()); }
GlossaView* View() { return Frame() ? dynamic_cast<GlossaView*>(Frame()->GetActiveView()) : nullptr; }
GlossaDoc* Doc() { return Frame() ? dynamic_cast<GlossaDoc*>(Frame()->GetActiveDocument()) : nullptr; }

RECT WindowRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b); }

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code error;
    std::filesystem::copy(WORDMERE_DEVICE_DIR, folder_.Path() + "/device",
                          std::filesystem::copy_options::recursive, error);
    ASSERT_FALSE(error) << error.message();
    fs_ = std::make_unique<DeviceFileSystem>(folder_.Path() + "/device");
    ASSERT_TRUE(fs_->IsUsable());
    SetCurrentFileSystem(fs_.get());
    ASSERT_TRUE(RegisterProgramResources());
  }
  void TearDown() override {
    RemoveDeviceChrome();
    ProcessPendingMessages();
    SetCurrentFileSystem(nullptr);
  }
  void Step(std::function<void()> look) {
    host_.steps.push_back([look] {
      look();
      return std::string();
    });
  }
  int Run() {
    GlossaApp app;
    const int code = RunApplication(&host_);
    EXPECT_FALSE(host_.Failed());
    return code;
  }

  TempFolder folder_{"shell"};
  std::unique_ptr<DeviceFileSystem> fs_;
  StepHost host_;
};

TEST_F(ShellTest, FrameBuildsTheCommandBarWithItsTooltips) {
  Step([] {
    ASSERT_NE(Frame(), nullptr);
    EXPECT_STREQ(GetApp()->GetDocTemplate()->DocumentClass().className, "GlossaDoc");
    EXPECT_EQ(GetApp()->GetRegistryKey(), u"QRL");
    CommandBar& bar = Frame()->Bar();
    EXPECT_EQ(bar.Id(), 0xE800);
    EXPECT_EQ(bar.MenuButtonCount(), 2);
    EXPECT_EQ(bar.ToolButtonCount(), 5);
    EXPECT_EQ(bar.GetBarStyle() & 0x32u, 0x32u);
    const char16_t* expected[] = {u"New", u"File", u"Back", u"Jump", u"Copy", u"Paste", u"About"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bar.ToolTipText(i), expected[i]) << i;
  });
  EXPECT_EQ(Run(), 0);
}

// The view's children: the Lookup page raised above the tab strip, the
// other pages below it, all in the strip's display area.
TEST_F(ShellTest, ViewMakesTheStripAndThePagesInTheirOrder) {
  Step([] {
    GlossaView* view = View();
    ASSERT_NE(view, nullptr);
    const std::vector<Window*>& children = view->Children();
    ASSERT_EQ(children.size(), 4u);
    EXPECT_EQ(children[0]->Id(), kLookupPageId);
    EXPECT_EQ(children[1]->Id(), kTabStripId);
    EXPECT_EQ(children[2]->Id(), kStudyPageId);
    EXPECT_EQ(children[3]->Id(), kMyWordPageId);
    EXPECT_EQ(SendMessage(&view->Tabs(), TCM_GETITEMCOUNT, 0, 0), 3);
    const RECT page = children[0]->Rect();
    EXPECT_EQ(page.top, kTabRowHeight);
    EXPECT_EQ(page.bottom, 320 - 26 - 26);
    EXPECT_FALSE(IsWindowVisible(view->StudyPageWindow()));
    EXPECT_NE(view->SmallFont(), nullptr);
    EXPECT_NE(TextFont(TextSize::kLarge), TextFont(TextSize::kSmall));
    EXPECT_EQ(TextFont(TextSize::kLarge), view->LargeFont());
    EXPECT_EQ(MainViewWindow(), static_cast<HWND>(view));
  });
  EXPECT_EQ(Run(), 0);
}

// Only the input panel's setting lays the view out again: up, the visible
// desktop's whole height; down, 26 less.
TEST_F(ShellTest, SettingsChangeLaysOutOnlyForTheInputPanel) {
  Step([] {
    HWND strip = &View()->Tabs();
    const RECT before = WindowRect(strip);
    SendMessage(Frame(), WM_SETTINGCHANGE, 0x2A, 0);
    EXPECT_TRUE(Same(before, WindowRect(strip)));
    SetInputPanel(true);
    RECT up = WindowRect(strip);
    EXPECT_EQ(up.bottom - up.top, 214 - 26);
    EXPECT_EQ(up.right - up.left, 240);
    RECT page = WindowRect(View()->LookupPageWindow());
    EXPECT_EQ(page.bottom, 214);
    SetInputPanel(false);
    RECT down = WindowRect(strip);
    EXPECT_EQ(down.bottom - down.top, 320 - 26 - 26);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(ShellTest, LayoutWithANonzeroWParamChangesNothing) {
  Step([] {
    HWND strip = &View()->Tabs();
    const RECT before = WindowRect(strip);
    EXPECT_EQ(SendMessage(View(), UM_LAYOUT, 1, MAKELPARAM(100, 100)), 1);
    EXPECT_TRUE(Same(before, WindowRect(strip)));
    EXPECT_EQ(SendMessage(View(), UM_LAYOUT, 0, MAKELPARAM(200, 150)), 1);
    const RECT after = WindowRect(strip);
    EXPECT_EQ(after.right - after.left, 200);
    EXPECT_EQ(after.bottom - after.top, 150);
    const RECT page = WindowRect(View()->MyWordPageWindow());
    EXPECT_EQ(page.bottom - page.top, 150 - kTabRowHeight);
  });
  EXPECT_EQ(Run(), 0);
}

// Back from a screen mode outside 1 ... 4 leaves no tab selected and the
// pages as they are.
TEST_F(ShellTest, BackWithAnUnknownPreviousModeSelectsNoTab) {
  Step([] {
    Doc()->pages.previousScreenMode = static_cast<ScreenMode>(7);
    SendMessage(Frame(), WM_COMMAND, ID_BACK, 0);
    EXPECT_EQ(SendMessage(&View()->Tabs(), TCM_GETCURSEL, 0, 0), -1);
    EXPECT_TRUE(IsWindowVisible(View()->LookupPageWindow()));
    EXPECT_EQ(Doc()->pages.screenMode, ScreenMode::kList);
  });
  EXPECT_EQ(Run(), 0);
}

// Switching back to Lookup after Study when the page last showed a
// definition: modes 3 then 2.
TEST_F(ShellTest, SwitchingBackToADefinitionKeepsTheDefinition) {
  Step([] {
    Doc()->pages.lookupView = ScreenMode::kDefinition;
    Doc()->pages.screenMode = ScreenMode::kStudy;
    Doc()->pages.previousScreenMode = ScreenMode::kDefinition;
    SendMessage(&View()->Tabs(), TCM_SETCURSEL, 0, 0);
    NMHDR header{&View()->Tabs(), static_cast<uintptr_t>(kTabStripId), TCN_SELCHANGE};
    SendMessage(View(), WM_NOTIFY, kTabStripId, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(Doc()->pages.previousScreenMode, ScreenMode::kStudy);
    EXPECT_EQ(Doc()->pages.screenMode, ScreenMode::kDefinition);
    EXPECT_TRUE(IsWindowVisible(View()->LookupPageWindow()));
  });
  EXPECT_EQ(Run(), 0);
}

// The strip's own painting, pixel by pixel at the places the design names:
// the selected tab open at the bottom but for its corners, the others on a
// base line one pixel wider than their frames, a notch at each top right.
TEST_F(ShellTest, TabStripPaintsItsTabsAndBaseLine) {
  Step([] {
    TabStrip& strip = View()->Tabs();
    POINT origin{0, 0};
    ClientToScreen(&strip, &origin);
    const Surface& screen = ScreenSurface();
    auto at = [&](int x, int y) { return screen.Pixel(origin.x + x, origin.y + y); };
    // The middle tab and the last one, which has no neighbour to its right.
    for (int selected : {1, 2}) {
      SendMessage(&strip, TCM_SETCURSEL, static_cast<WPARAM>(selected), 0);
      InvalidateRect(&strip, nullptr, true);
      UpdateWindow(&strip);
      for (int i = 0; i < 3; ++i) {
        RECT t;
        ASSERT_TRUE(SendMessage(&strip, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&t)));
        OffsetRect(&t, -3, 0);
        const int bottom = t.bottom - 1;
        const bool on = i == selected;
        EXPECT_EQ(at(t.left + 1, t.top + 1), on ? kDarkGreen : kTabGrey) << i;
        EXPECT_EQ(at(t.left, t.top + 5), kWhite) << i;  // the frame
        EXPECT_EQ(at(t.left, bottom), kWhite) << i;
        EXPECT_EQ(at(t.right - 1, bottom), kWhite) << i;
        EXPECT_EQ(at(t.left + 1, bottom), on ? kDarkGreen : kWhite) << i;
        EXPECT_EQ(at(t.right - 2, bottom), on ? kDarkGreen : kWhite) << i;
        EXPECT_EQ(at(t.right - 3, t.top + 1), kWhite) << i;
        EXPECT_EQ(at(t.right - 2, t.top + 2), kWhite) << i;
        if (!on && t.left > 0) {
          EXPECT_EQ(at(t.left - 1, bottom), kWhite) << i;
        }
        if (!on) {
          EXPECT_EQ(at(t.right, bottom), kWhite) << i;
        }
      }
    }
    RECT area;
    GetClientRect(&strip, &area);
    SendMessage(&strip, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(at(200, area.top - 2), kDarkGreen);
    EXPECT_EQ(at(200, area.top - 3), kWhite);
  });
  EXPECT_EQ(Run(), 0);
}

TEST(DocumentMessage, FillsTheContactAndTheCode) {
  ASSERT_TRUE(RegisterProgramResources());
  const std::u16string history = FormatDocumentMessage(IDS_HISTORY_NOT_STORED, 1);
  EXPECT_EQ(history,
            u"Unable to write out search history, please contact Wordmere Support at "
            u"support@wordmere.example.\nHistory Store() returned: 1");
  const std::u16string list = FormatDocumentMessage(IDS_LIST_NOT_STORED, 0x2f);
  EXPECT_NE(list.find(u"StoreList returned: 2f"), std::u16string::npos);
  EXPECT_EQ(FormatDocumentMessage(IDS_NO_HISTORY).find(u"%"), std::u16string::npos);
}

}  // namespace
