/*
 * Runs a small program built on the framework under a scripted host and checks the order of events
 * through a shared log. The test document, frame, view and child windows note what happens to
 * them; a typical test queues steps, calls Run and reads the log afterwards. Steps are called from
 * inside the message loop, so that is where live windows can be measured, tapped or sent messages.
 * The switches make chosen stages fail and have to be set before Run, since SetUp puts the
 * defaults back.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/message_box.h"
#include "platform/device/command_bar.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/device/input_panel_script.h"
#include "platform/device/menu_resource.h"
#include "platform/device/test_bmp.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/view.h"
#include "platform/fw/win_app.h"
#include "platform/host/headless_host.h"
#include "platform/sys/resources.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

constexpr UINT kNavigate = WM_USER + 3;
constexpr UINT kLayout = WM_USER + 9;
constexpr UINT kCopy = 57634, kPaste = 57637, kBack = 32771, kTips = 32777;

std::vector<std::string> log;

struct Switches {
  bool failFrame = false;
  bool refuseNewDocument = false;
  bool endInConstructor = false;
  int exitCode = -1;  // ExitInstance's answer; -1: the base's
};
Switches switches;

void Note(const std::string& s) { log.push_back(s); }
bool Logged(const std::string& s) {
  return std::find(log.begin(), log.end(), s) != log.end();
}
// Position of the first matching note, or log.size() when there is none. So EXPECT_LT(Index(a),
// Index(b)) proves that a was logged; that b was logged too needs its own check.
size_t Index(const std::string& s) {
  return static_cast<size_t>(std::find(log.begin(), log.end(), s) - log.begin());
}

class TestDoc : public CDocument {
 public:
  TestDoc() {
    Note("document");
    // The box has to be answered before EndProgram is reached, so a test that sets this switch
    // also scripts a key for it.
    if (switches.endInConstructor) {
      AppMessageBox(u"No dictionary files were found!", 1);
      EndProgram(1);
    }
  }
  ~TestDoc() override { Note("~document"); }
  bool OnNewDocument() override {
    if (!CDocument::OnNewDocument()) return false;
    Note("new document");
    return !switches.refuseNewDocument;
  }
  // Neither the test view nor the test frame lists 901, so this note shows that a command sent to
  // the frame got through to the document.
  bool HandleCommand(UINT id, UINT code) override {
    if (id == 901) {
      Note("document 901");
      return true;
    }
    return CDocument::HandleCommand(id, code);
  }
};

// A child of the view that notes the broadcasts and keys it hears.
class Child : public CWnd {
 public:
  explicit Child(std::string name) : name_(std::move(name)) {}
  ~Child() override { DestroyWindow(this); }

 protected:
  // Messages are noted and still passed on to the base. A note ends in the child's name: "char 99
  // b" is a typed c arriving at b.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kNavigate) Note("navigate " + name_);
    if (msg == WM_CHAR) Note("char " + std::to_string(wParam) + " " + name_);
    if (msg == WM_KEYDOWN) Note("keydown " + std::to_string(wParam) + " " + name_);
    return CWnd::WindowProc(msg, wParam, lParam);
  }

 private:
  std::string name_;
};

class TestView : public CView {
 public:
  TestView() : a_("a"), a1_("a1"), b_("b"), c_("c") { Note("view"); }
  ~TestView() override {
    Note("~view");
    DestroyWindow(this);
  }
  void OnInitialUpdate() override {
    CView::OnInitialUpdate();
    Note("initial update");
    // Checks that main window, active view and document are all in place before the initial
    // update.
    CFrameWnd* frame = GetMainFrame();
    if (frame && frame->GetActiveView() == this && frame->GetActiveDocument() == GetDocument() &&
        GetDocument()) {
      Note("active view and document");
    }
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    // The broadcast test depends on this z order: a new sibling lies below the earlier ones,
    // giving a, b, c, and raising c_ makes it c, a, b, with a1 inside a. The focus on b_ is why
    // the key tests look for notes ending in b.
    a_.Create(kViewClass, u"", child, RECT{0, 0, 240, 20}, this, 1);
    a1_.Create(kViewClass, u"", child, RECT{0, 0, 100, 10}, &a_, 11);
    b_.Create(kViewClass, u"", child, RECT{0, 20, 240, 40}, this, 2);
    c_.Create(kViewClass, u"", child, RECT{0, 40, 240, 60}, this, 3);
    BringWindowToTop(&c_);
    SetFocus(&b_);
  }
  bool HandleCommand(UINT id, UINT code) override;
  std::vector<LPARAM> layouts;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kLayout) {
      layouts.push_back(lParam);
      return 1;
    }
    return CView::WindowProc(msg, wParam, lParam);
  }

 private:
  static const CommandEntry<TestView> kCommands[];
  void OnCopy() { Note("view copy"); }
  void OnPaste() { Note("view paste"); }
  void OnTips() { Note("answer " + std::to_string(AppMessageBox(u"Tap a word.", MB_OKCANCEL))); }
  Child a_, a1_, b_, c_;
};

const CommandEntry<TestView> TestView::kCommands[] = {
    {kCopy, &TestView::OnCopy},
    {kPaste, &TestView::OnPaste},
    {kTips, &TestView::OnTips},
};

bool TestView::HandleCommand(UINT id, UINT code) {
  if (DispatchCommandTable(this, kCommands, id)) return true;
  return CView::HandleCommand(id, code);
}

// A main frame as a program builds it: the command bar from resource 128,
// the input panel followed, Back broadcast to the view's descendants.
class TestFrame : public CFrameWnd {
 public:
  TestFrame() { Note("frame"); }
  CommandBar bar;
  SHACTIVATEINFO activation{};
  std::vector<WPARAM> settings;

  bool HandleCommand(UINT id, UINT code) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<TestFrame> kMessages[];
  static const CommandEntry<TestFrame> kCommands[];

  // The table sends WM_CREATE here instead of to CFrameWnd, so the base handler is called by name;
  // without it there would be no view. Any -1 makes LoadFrame return false.
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam) {
    if (CFrameWnd::OnCreate(wParam, lParam) == -1) return -1;
    Note("frame created");
    // Fails after the view exists, so that the failure path has a view to clean up.
    if (switches.failFrame) return -1;
    // Static, so that the texts' pointers stay valid after this handler returns.
    static const char16_t* const kTexts[] = {u"New", u"File", u"Back", u"Jump",
                                             u"Copy", u"Paste", u"About"};
    if (!bar.CreateBar(this, kCommandBarStyle, kCommandBarId) || !bar.InsertMenuBar(128) ||
        !bar.AddAdornments(0) || !bar.LoadToolButtons(128) ||
        !SendMessage(&bar, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(kTexts))) {
      return -1;
    }
    bar.SetBarStyle(bar.GetBarStyle() | CBRS_SIZE_FIXED | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
  }
  LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) {
    CFrameWnd::OnSettingChange(wParam, lParam);
    SHHandleWMSettingChange(this, wParam, lParam, &activation);
    settings.push_back(wParam);
    // Other settings are recorded above but send no layout message.
    if (wParam != SPI_SETSIPINFO) return 0;
    SIPINFO info{};
    info.cbSize = sizeof info;
    SHSipInfo(SPI_GETSIPINFO, 0, &info, 0);
    const RECT& v = info.rcVisibleDesktop;
    const int width = v.right - v.left;
    int height = v.bottom - v.top;
    // The command bar's 26 comes off only while the panel is down: a visible desktop 294 high
    // gives the view 268. With the panel up the height is passed on unchanged.
    if (!(info.fdwFlags & SIPF_ON)) height -= 26;
    SendMessage(GetActiveView(), kLayout, 0, MAKELPARAM(width, height));
    return 0;
  }
  void OnBack() { GetActiveView()->SendMessageToDescendants(kNavigate, 0, 0, true, false); }
  void OnCopy() { Note("frame copy"); }
};

const MessageEntry<TestFrame> TestFrame::kMessages[] = {
    {WM_CREATE, &TestFrame::OnCreate},
    {WM_SETTINGCHANGE, &TestFrame::OnSettingChange},
};
const CommandEntry<TestFrame> TestFrame::kCommands[] = {
    {kBack, &TestFrame::OnBack},
    {kCopy, &TestFrame::OnCopy},
};

bool TestFrame::HandleCommand(UINT id, UINT code) {
  if (DispatchCommandTable(this, kCommands, id)) return true;
  return CFrameWnd::HandleCommand(id, code);
}

WINDOW_PROC_FROM_TABLE(TestFrame, CFrameWnd)

class TestApp : public CWinApp {
 public:
  bool InitInstance() override {
    SetRegistryKey(u"QRL");
    AddDocTemplate(MakeSingleDocTemplate<TestDoc, TestFrame, TestView>(128));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return false;
    ShowWindow(GetMainWnd(), SW_SHOW);
    UpdateWindow(GetMainWnd());
    return true;
  }
  int ExitInstance() override {
    Note("exit instance");
    return switches.exitCode >= 0 ? switches.exitCode : CWinApp::ExitInstance();
  }
};

// String 128 has all seven fields; the second, fourth and fifth are empty, so their separators
// must stay.
const StringResource kStrings[] = {
    {128, u"Wordmere FN\n\nWordmere FN\n\n\nPPCGlossa.Document\nPPC_Glossa Document"},
    {102, u"Edit"},
    {103, u"Help"},
};

void RegisterProgramResources() {
  // Static because the bitmap entry points at these bytes, which must outlive this function. 80 by
  // 16 makes five images of 16 by 16, one for each command in the tool bar below.
  static const std::vector<uint8_t> images =
      MakeTestBmp(80, 16, [](int x, int y) { return (x + y) % 3 ? RGB(0, 0, 0) : RGB(192, 192, 192); });
  const BitmapResource bitmaps[] = {{128, images.data(), images.size()}};
  ASSERT_EQ(RegisterStringTable(kStrings, 3), ResourceResult::kOk);
  ASSERT_EQ(RegisterBitmapTable(bitmaps, 1), ResourceResult::kOk);
  MenuTemplate menu;
  menu.popups.push_back({u"Edit", {{57642, u"Select All"}, {kCopy, u"Copy"}, {kPaste, u"Paste"}}});
  menu.popups.push_back(
      {u"Help", {{kTips, u"&Tips"}, {0, u"", MF_SEPARATOR}, {57664, u"&About Wordmere..."}}});
  ASSERT_TRUE(RegisterMenu(128, menu));
  ASSERT_TRUE(RegisterMenuBar(128, MenuBarTemplate{128, {{105, 102, 0}, {106, 103, 1}}}));
  ASSERT_TRUE(RegisterToolBar(128, ToolBarTemplate{128, 16, 16, {kBack, 32778, kCopy, kPaste, kTips}}));
  const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', 57600}, {FVIRTKEY | FCONTROL, 'C', kCopy},
                        {FVIRTKEY | FCONTROL, 'V', kPaste}};
  ASSERT_TRUE(RegisterAccelerators(128, keys, 3));
}

// A host whose script comes in steps: each step is made when the one before
// has been used up, so it can aim at windows that exist only by then.
class StepHost : public Host {
 public:
  std::deque<std::function<std::string()>> steps;
  void Present(const Surface& screen) override { inner_.Present(screen); }
  // The current script is used up first; only then is the next step called and its text made the
  // new script. An empty text yields no event, so a step that only takes notes leads straight on
  // to the next one. False, after a failure or with no steps left, ends the input.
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
  StepHost() { inner_.SetOutput(&out_, &err_); }

 private:
  HeadlessHost inner_;
  std::ostringstream out_, err_;
};

TestFrame* Frame() { return dynamic_cast<TestFrame*>(GetMainFrame()); }
TestView* View() { return Frame() ? dynamic_cast<TestView*>(Frame()->GetActiveView()) : nullptr; }

// Turns the centre of a bar rectangle into a tap in screen coordinates. With the bar's origin at
// 0, 294, the rectangle 40, 2, 60, 24 gives "tap 50 307".
std::string TapOnBar(RECT r) {
  POINT origin{0, 0};
  ClientToScreen(&Frame()->bar, &origin);
  return "tap " + std::to_string(origin.x + (r.left + r.right) / 2) + " " +
         std::to_string(origin.y + (r.top + r.bottom) / 2) + "\n";
}

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.clear();
    switches = Switches();
    RegisterProgramResources();
  }
  // What SetUp registered is shared by the whole process, so it is emptied here; the last call
  // deals with messages still waiting, so that they do not run into the next test.
  void TearDown() override {
    RemoveDeviceChrome();
    ResetResources();
    ResetMenuResources();
    ResetAccelerators();
    ProcessPendingMessages();
  }
  int Run() {
    const int code = RunApplication(&host);
    EXPECT_FALSE(host.Failed());
    return code;
  }
  void Step(std::function<std::string()> step) { host.steps.push_back(std::move(step)); }

  TestApp app;
  StepHost host;
};

TEST_F(FrameworkTest, MakesTheDocumentThenTheFrameThenTheView) {
  // Called only when the loop first asks for input, so the frame must be visible by then. With no
  // step left the input ends and the program closes down, which gives the last three notes.
  Step([] {
    Note(IsWindowVisible(Frame()) ? "shown" : "hidden");
    return "";
  });
  EXPECT_EQ(Run(), 0);
  const std::vector<std::string> expected = {
      "document",       "frame",          "view",
      "frame created",  "new document",   "initial update",
      "active view and document",         "shown",
      "~view",          "~document",      "exit instance"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(app.GetRegistryKey(), u"QRL");
}

TEST_F(FrameworkTest, TheFrameFillsTheWorkAreaWithItsBarBelowTheView) {
  Step([] {
    RECT frame, bar, view;
    GetWindowRect(Frame(), &frame);
    GetWindowRect(&Frame()->bar, &bar);
    GetWindowRect(View(), &view);
    // The work area runs from 26 to 320. The bar takes the lowest 26 of it, from 294 down, and the
    // view the 268 above.
    if (frame.top == 26 && frame.bottom == 320 && bar.top == 294 && bar.bottom == 320 &&
        view.top == 26 && view.bottom == 294 && view.right - view.left == 240) {
      Note("laid out");
    }
    Note(std::string(GetWindowTextString(Frame()) == u"Wordmere FN" ? "titled" : "untitled"));
    Note(GetForegroundWindow() == Frame() ? "foreground" : "behind");
    return "";
  });
  Run();
  EXPECT_TRUE(Logged("laid out"));
  EXPECT_TRUE(Logged("titled"));
  EXPECT_TRUE(Logged("foreground"));
}

// Tool button indexes follow the list given to RegisterToolBar: 0 is Back, 2 Copy, 4 Tips. Copy is
// in the tables of both view and frame, so the absent frame note shows that the view took it
// first.
TEST_F(FrameworkTest, CommandsGoToTheViewBeforeTheFrame) {
  Step([] { return TapOnBar(Frame()->bar.ToolButtonRect(2)); });  // Copy: view and frame have it
  Step([] { return TapOnBar(Frame()->bar.ToolButtonRect(0)); });  // Back: only the frame
  Step([] { return TapOnBar(Frame()->bar.MenuButtonRect(0)); });  // Edit ...
  // The popup exists only after the tap on Edit, so its place is read in a step of its own. It is
  // the first window in the z order.
  Step([] {
    RECT paste;
    GetWindowRect(GetWindow(GetWindow(Frame(), GW_HWNDFIRST), GW_HWNDFIRST), &paste);
    return "tap " + std::to_string(paste.left + 30) + " " + std::to_string(paste.top + 50) + "\n";
  });  // ... Paste, the third row of the popup
  Step([] {
    SendMessage(Frame(), WM_COMMAND, MAKEWPARAM(901, 0), 0);  // the document's
    SendMessage(Frame(), WM_COMMAND, MAKEWPARAM(555, 0), 0);  // nobody's
    return "";
  });
  Run();
  EXPECT_TRUE(Logged("view copy"));
  EXPECT_FALSE(Logged("frame copy"));
  EXPECT_TRUE(Logged("navigate c"));
  EXPECT_TRUE(Logged("view paste"));
  EXPECT_TRUE(Logged("document 901"));
}

TEST_F(FrameworkTest, BackReachesEveryDescendantTopmostFirstAndDeep) {
  Step([] { return TapOnBar(Frame()->bar.ToolButtonRect(0)); });
  Run();
  std::vector<std::string> heard;
  for (const std::string& s : log) {
    if (s.rfind("navigate", 0) == 0) heard.push_back(s);
  }
  // c was brought to the top; a was made before b, so lies above it; a1 is a's.
  EXPECT_EQ(heard, (std::vector<std::string>{"navigate c", "navigate a", "navigate a1",
                                             "navigate b"}));
}

// Ctrl with a letter types the letter's place in the alphabet: C is 3, N is 14, V is 22. Key codes
// are those of the capitals, C 67 and V 86, while a plain c types 99.
TEST_F(FrameworkTest, AcceleratorsBecomeCommandsBeforeTheFocusWindowSeesTheKey) {
  Step([] { return "key ctrl+c\nkey ctrl+n\nkey ctrl+v\nkey c\n"; });
  Run();
  EXPECT_TRUE(Logged("view copy"));
  EXPECT_TRUE(Logged("view paste"));
  EXPECT_FALSE(Logged("frame copy"));
  // Ctrl+C and Ctrl+V never reach the focus window; a plain C does.
  EXPECT_FALSE(Logged("char 3 b"));
  EXPECT_FALSE(Logged("char 22 b"));
  EXPECT_FALSE(Logged("keydown 86 b"));
  EXPECT_TRUE(Logged("keydown 67 b"));
  EXPECT_TRUE(Logged("char 99 b"));
  // Ctrl+N is in the table but nobody handles it: nothing happens at all.
  EXPECT_FALSE(Logged("char 14 b"));
}

TEST_F(FrameworkTest, ThePanelGivesTheViewTheVisibleDesktop) {
  Step([] { return TapOnBar(Frame()->bar.InputPanelButtonRect()); });
  Step([] { return TapOnBar(Frame()->bar.InputPanelButtonRect()); });
  // The first tap raised the panel and the second lowered it, one layout each: 188 high, then 294
  // - 26 = 268. The change sent here is not the panel's, so settings reaches 3 while layouts stays
  // at 2.
  Step([] {
    SendMessage(Frame(), WM_SETTINGCHANGE, 0x2A, 0);  // another setting
    Note("layouts " + std::to_string(View()->layouts.size()));
    for (LPARAM l : View()->layouts) {
      Note("layout " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
    }
    Note("settings " + std::to_string(Frame()->settings.size()));
    return "";
  });
  Run();
  EXPECT_TRUE(Logged("layouts 2"));
  EXPECT_LT(Index("layout 240x188"), Index("layout 240x268"));
  EXPECT_TRUE(Logged("settings 3"));
}

TEST_F(FrameworkTest, ScriptedPanelChangesReachTheView) {
  // The sip lines in the script need these commands registered first.
  ASSERT_TRUE(RegisterInputPanelScriptCommands());
  Step([] { return "sip up\nsip down\n"; });
  Step([] {
    for (LPARAM l : View()->layouts) {
      Note("layout " + std::to_string(LOWORD(l)) + "x" + std::to_string(HIWORD(l)));
    }
    return "";
  });
  Run();
  ASSERT_TRUE(Logged("layout 240x188"));
  EXPECT_LT(Index("layout 240x188"), Index("layout 240x268"));
}

TEST_F(FrameworkTest, ThePanelsKeysTypeIntoTheFocusWindow) {
  Step([] {
    // The panel has to be up before its window and keys are measured. The key's rectangle is
    // relative to the panel, hence the sums; the 3 moves the tap off the key's corner.
    SetInputPanel(true);
    RECT key = InputPanelKeyRect(u'k');
    RECT panel;
    GetWindowRect(InputPanelWindow(), &panel);
    return "tap " + std::to_string(panel.left + key.left + 3) + " " +
           std::to_string(panel.top + key.top + 3) + "\n";
  });
  Run();
  EXPECT_TRUE(Logged("char 107 b"));
}

TEST_F(FrameworkTest, TheFrameworkMessageBoxHasOkAndCancel) {
  // The box runs inside the Tips handler and asks the host for input itself. That request reaches
  // the second step, so the box is open when its Cancel button is looked up.
  Step([] { return TapOnBar(Frame()->bar.ToolButtonRect(4)); });  // Tips asks a question
  Step([] {
    HWND box = GetWindow(Frame(), GW_HWNDFIRST);
    RECT cancel;
    if (!GetWindowRect(GetDlgItem(box, kMessageBoxCancel), &cancel)) return std::string();
    return "tap " + std::to_string(cancel.left + 5) + " " + std::to_string(cancel.top + 5) + "\n";
  });
  Run();
  EXPECT_TRUE(Logged("answer 2"));
}

// The 7 shows that the exit code is ExitInstance's answer and not the 0 that CloseDocument posts.
// The second step must stay unused, as the quit request ends the loop before more input is asked
// for.
TEST_F(FrameworkTest, ClosingTheFrameDestroysViewThenDocumentThenEnds) {
  switches.exitCode = 7;
  Step([] { return TapOnBar(Frame()->bar.CloseBoxRect()); });
  Step([] {
    Note("still running");
    return "";
  });
  EXPECT_EQ(Run(), 7);
  EXPECT_FALSE(Logged("still running"));
  EXPECT_LT(Index("~view"), Index("~document"));
  EXPECT_LT(Index("~document"), Index("exit instance"));
  EXPECT_EQ(GetMainFrame(), nullptr);
}

// View and document already exist when the frame refuses, and the document must go again.
// OnNewDocument comes after LoadFrame, so its note must be missing.
TEST_F(FrameworkTest, AFailedFrameEndsTheProgram) {
  switches.failFrame = true;
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(Logged("~document"));
  EXPECT_FALSE(Logged("new document"));
  EXPECT_FALSE(Logged("exit instance"));
  EXPECT_EQ(GetMainFrame(), nullptr);
}

// The refusal comes with frame, view and main window in place. OpenDocumentFile has to take them
// down and clear the main window without reaching the initial update.
TEST_F(FrameworkTest, ARefusedNewDocumentEndsTheProgram) {
  switches.refuseNewDocument = true;
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(Logged("initial update"));
  EXPECT_LT(Index("~view"), Index("~document"));
  EXPECT_EQ(GetMainFrame(), nullptr);
}

// The switch -v is not taken for the file; the next word makes this a FileOpen. OpenDocumentFile
// returns null for a name before it creates anything, so not even the document's note appears.
TEST_F(FrameworkTest, ANamedFileIsRefused) {
  app.SetCommandLine({u"-v", u"dictionary.qvx"});
  CCommandLineInfo info;
  app.ParseCommandLine(info);
  EXPECT_EQ(info.shellCommand, CCommandLineInfo::FileOpen);
  EXPECT_EQ(info.fileName, u"dictionary.qvx");
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(Logged("document"));
}

// Empty class entries are enough, as only the string is read. Each text starts as x to show that
// an empty field or a missing string overwrites it too.
TEST_F(FrameworkTest, DocumentStringFields) {
  CSingleDocTemplate t(128, {}, {}, {});
  const std::pair<CSingleDocTemplate::DocStringIndex, std::u16string> rows[] = {
      {CSingleDocTemplate::windowTitle, u"Wordmere FN"},
      {CSingleDocTemplate::docName, u""},
      {CSingleDocTemplate::fileNewName, u"Wordmere FN"},
      {CSingleDocTemplate::filterName, u""},
      {CSingleDocTemplate::filterExt, u""},
      {CSingleDocTemplate::regFileTypeId, u"PPCGlossa.Document"},
      {CSingleDocTemplate::regFileTypeName, u"PPC_Glossa Document"},
  };
  for (const auto& [index, text] : rows) {
    std::u16string got = u"x";
    EXPECT_TRUE(t.GetDocString(&got, index)) << index;
    EXPECT_EQ(got, text) << index;
  }
  CSingleDocTemplate missing(999, {}, {}, {});
  std::u16string got = u"x";
  EXPECT_FALSE(missing.GetDocString(&got, CSingleDocTemplate::windowTitle));
  EXPECT_EQ(got, u"");
}

using FrameworkDeathTest = FrameworkTest;

TEST_F(FrameworkDeathTest, AStartUpFailureEndsTheProgramWithItsCode) {
  // In this style the child process runs the test binary again, so the test starts afresh there,
  // SetUp included.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  switches.endInConstructor = true;
  // The message is answered, then the program ends with code 1.
  Step([] { return "key RETURN\n"; });
  EXPECT_EXIT(RunApplication(&host), ::testing::ExitedWithCode(1), "");
}

}  // namespace
