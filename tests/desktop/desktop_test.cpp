// The desktop host on a real (virtual) X display: a program started in its
// window, driven with xdotool as a person would, its pixels read back from
// the server.
//
// Most tests drive the small control demo (DESKTOP_DEMO), whose --save file
// tells what its field held when the program shut down; the last one drives
// the reader itself (DESKTOP_READER) on a copy of the build's device folder
// (DESKTOP_DEVICE).

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gfx/png_writer.h"
#include "platform/testing/temp_folder.h"
#include "tests/desktop/virtual_display.h"

namespace {

constexpr int kScale = 2;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Screen points of the demo's controls (its view starts below the 26-pixel
// navigation bar).
constexpr int kFieldX = 140, kFieldY = 44;
constexpr int kYieldX = 198, kYieldY = 79;
// A band inside the field, clear of its border.
constexpr RECT kFieldInside{52, 37, 228, 51};
// Rows the input panel covers when it is up (above the command bar's place).
constexpr RECT kPanelBand{0, 214, 240, 294};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// True when every scale x scale block of the shot is one colour: the screen
// is magnified pixel for pixel.
bool Crisp(const Surface& shot, int scale) {
  for (int y = 0; y + scale <= shot.Height(); y += scale) {
    for (int x = 0; x + scale <= shot.Width(); x += scale) {
      const COLORREF c = shot.Pixel(x, y);
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          if (shot.Pixel(x + dx, y + dy) != c) return false;
        }
      }
    }
  }
  return true;
}

// Pixels of a screen rectangle (scaled into the shot) darker than mid grey.
int DarkPixels(const Surface& shot, const RECT& r, int scale = kScale) {
  int dark = 0;
  for (int y = r.top * scale; y < r.bottom * scale; ++y) {
    for (int x = r.left * scale; x < r.right * scale; ++x) {
      const COLORREF c = shot.Pixel(x, y);
      if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
    }
  }
  return dark;
}

int WhitePixels(const Surface& shot, const RECT& r, int scale = kScale) {
  int white = 0;
  for (int y = r.top * scale; y < r.bottom * scale; ++y) {
    for (int x = r.left * scale; x < r.right * scale; ++x) white += shot.Pixel(x, y) == kWhite;
  }
  return white;
}

bool SameIn(const Surface& a, const Surface& b, const RECT& r) {
  for (int y = r.top * kScale; y < r.bottom * kScale; ++y) {
    for (int x = r.left * kScale; x < r.right * kScale; ++x) {
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
    }
  }
  return true;
}

class DesktopTest : public ::testing::Test {
 protected:
  // The virtual display's height (its width is 1024).
  virtual int DisplayHeight() const { return 1024; }

  void SetUp() override {
    if (!DesktopToolsInstalled()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(display_.Start(1024, DisplayHeight())) << display_.Error();
    ASSERT_FALSE(folder_.Path().empty());
    savePath_ = folder_.Path() + "/saved.txt";
    outputPath_ = folder_.Path() + "/output.txt";
  }

  void TearDown() override {
    if (pid_ > 0) VirtualDisplay::Wait(pid_, 0);
  }

  // Starts argv, finds its window titled title and waits for its first
  // picture (the window is black until then). Its standard error goes to
  // errorPath when one is given.
  void Launch(const std::vector<std::string>& argv, const std::string& title,
              const std::string& errorPath = "") {
    pid_ = display_.Launch(argv, outputPath_, errorPath);
    ASSERT_GT(pid_, 0);
    window_ = display_.FindWindow(title, 15);
    ASSERT_NE(window_, 0u) << "no window titled " << title;
    first_ = ShotWhen(display_, window_, [](const Surface& s) {
      return WhitePixels(s, RECT{0, 0, 240, 320}) > 0;
    }, 15);
    ASSERT_GT(WhitePixels(first_, RECT{0, 0, 240, 320}), 0) << "the screen never showed";
    // With no window manager the keyboard goes to the window under the
    // pointer.
    ASSERT_TRUE(display_.Xdo("mousemove --window " + std::to_string(window_) + " 1 1"));
  }

  // Starts the demo, its field empty.
  void Open() {
    Launch({DESKTOP_DEMO, "--save", savePath_}, "Window demo");
    ASSERT_GT(WhitePixels(first_, kFieldInside), 0);
  }

  // Window pixels of a screen point, for xdotool.
  static std::string At(int x, int y) {
    return std::to_string(x * kScale + kScale / 2) + " " + std::to_string(y * kScale + kScale / 2);
  }
  void Tap(int x, int y) {
    ASSERT_TRUE(display_.Xdo("mousemove --window " + std::to_string(window_) + " " + At(x, y) +
                             " click 1"));
  }
  void Keys(const std::string& keys) { ASSERT_TRUE(display_.Xdo("key --delay 30 " + keys)); }
  void Type(const std::string& text) {
    ASSERT_TRUE(display_.BindKeysFor(text));
    ASSERT_TRUE(display_.Xdo("type --delay 30", {text}));
  }

  // Ends the program by closing its window; its exit code.
  int CloseAndWait() {
    EXPECT_TRUE(display_.Close(window_));
    const int code = VirtualDisplay::Wait(pid_, 15);
    pid_ = -1;
    return code;
  }

  void Keep(const Surface& shot, const std::string& name) {
    EXPECT_EQ(WritePng(shot, name), kPngOk);
  }

  // A copy of the build's device folder for the reader; empty on failure.
  std::string CopyDevice() {
    const std::string device = folder_.Path() + "/device";
    std::error_code error;
    std::filesystem::copy(DESKTOP_DEVICE, device, std::filesystem::copy_options::recursive,
                          error);
    EXPECT_FALSE(error) << error.message();
    return error ? "" : device;
  }

  VirtualDisplay display_;
  TempFolder folder_{"desktop"};
  std::string savePath_;
  std::string outputPath_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
  Surface first_;
};

TEST_F(DesktopTest, ShowsTheScreenMagnifiedPixelForPixel) {
  Open();
  EXPECT_EQ(first_.Width(), 240 * kScale);
  EXPECT_EQ(first_.Height(), 320 * kScale);
  EXPECT_TRUE(Crisp(first_, kScale));
  // The navigation bar's dark band across the top, the white view below it.
  EXPECT_GT(DarkPixels(first_, RECT{0, 0, 240, 26}), 240 * 26 * kScale * kScale / 2);
  EXPECT_EQ(WhitePixels(first_, RECT{0, 130, 240, 200}), 240 * 70 * kScale * kScale);
  Keep(first_, "desktop-start.png");
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(DesktopTest, TypingTapsAndClosingReachTheProgram) {
  Open();
  Tap(kFieldX, kFieldY);
  Type("café");
  Surface typed = ShotWhen(display_, window_, [](const Surface& s) {
    return DarkPixels(s, kFieldInside) > 60;
  });
  EXPECT_GT(DarkPixels(typed, kFieldInside), 60) << "the typed word never showed";
  Keep(typed, "desktop-typed.png");
  // A button fills the field with its word.
  Tap(kYieldX, kYieldY);
  Surface tapped = ShotWhen(display_, window_, [&](const Surface& s) {
    return !SameIn(s, typed, kFieldInside);
  });
  EXPECT_FALSE(SameIn(tapped, typed, kFieldInside));
  EXPECT_TRUE(Crisp(tapped, kScale));
  Keep(tapped, "desktop-tapped.png");
  // Closing the window shuts the program down the framework's way: the
  // document writes what the field last held.
  EXPECT_EQ(CloseAndWait(), 0);
  EXPECT_EQ(ReadFile(savePath_), "yield");
}

// Characters come from the desktop's text input, keys the program names as
// keys (BACK takes the last one away).
TEST_F(DesktopTest, AccentsArriveAsTyped) {
  Open();
  Tap(kFieldX, kFieldY);
  Type("naïve cafés");
  Keys("BackSpace");
  ShotWhen(display_, window_, [](const Surface& s) { return DarkPixels(s, kFieldInside) > 150; });
  EXPECT_EQ(CloseAndWait(), 0);
  EXPECT_EQ(ReadFile(savePath_), "naïve café");
}

int SelectionPixels(const Surface& shot) {
  int blue = 0;
  for (int y = kFieldInside.top * kScale; y < kFieldInside.bottom * kScale; ++y) {
    for (int x = kFieldInside.left * kScale; x < kFieldInside.right * kScale; ++x) {
      const COLORREF c = shot.Pixel(x, y);
      blue += GetBValue(c) > 100 && GetRValue(c) < 60 && GetGValue(c) < 60;
    }
  }
  return blue;
}

// A drag with the button held is the pen moving while down: across the
// word it selects it (white on dark blue).
TEST_F(DesktopTest, DraggingTheMouseDragsThePen) {
  Open();
  Tap(kFieldX, kFieldY);
  Type("coupon");
  const Surface typed = ShotWhen(display_, window_, [](const Surface& s) {
    return DarkPixels(s, kFieldInside) > 60;
  });
  ASSERT_EQ(SelectionPixels(typed), 0);
  const std::string w = std::to_string(window_);
  ASSERT_TRUE(display_.Xdo("mousemove --window " + w + " " + At(52, kFieldY) + " mousedown 1" +
                           " mousemove --window " + w + " " + At(90, kFieldY) +
                           " mousemove --window " + w + " " + At(150, kFieldY) + " mouseup 1"));
  const Surface selected = ShotWhen(display_, window_, [](const Surface& s) {
    return SelectionPixels(s) > 200;
  });
  EXPECT_GT(SelectionPixels(selected), 200) << "the drag selected nothing";
  Keep(selected, "desktop-selected.png");
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(DesktopTest, CopyReachesTheDesktopAndPasteTakesFromIt) {
  Open();
  Tap(kFieldX, kFieldY);
  Type("coupon");
  const Surface typed = ShotWhen(display_, window_, [](const Surface& s) {
    return DarkPixels(s, kFieldInside) > 60;
  });
  Keys("ctrl+c");
  std::optional<std::string> copied;
  for (int i = 0; i < 50 && copied != "coupon"; ++i) {
    copied = display_.ClipboardText();
    if (copied != "coupon") std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(copied, "coupon");
  // Text another program copied replaces the field on Ctrl+V.
  ASSERT_TRUE(display_.OfferClipboard("dividend"));
  Tap(kFieldX, kFieldY);
  Keys("ctrl+v");
  const Surface pasted = ShotWhen(display_, window_, [&](const Surface& s) {
    return !SameIn(s, typed, kFieldInside);
  });
  Keep(pasted, "desktop-pasted.png");
  EXPECT_EQ(CloseAndWait(), 0);
  EXPECT_EQ(ReadFile(savePath_), "dividend");
}

TEST_F(DesktopTest, F2RaisesAndLowersTheInputPanel) {
  Open();
  ASSERT_EQ(WhitePixels(first_, kPanelBand), 240 * 80 * kScale * kScale);
  Keys("F2");
  Surface up = ShotWhen(display_, window_, [](const Surface& s) {
    return WhitePixels(s, kPanelBand) < 240 * 80 * kScale * kScale * 8 / 10;
  });
  // The panel's grey ground and its keys' outlines.
  EXPECT_LT(WhitePixels(up, kPanelBand), 240 * 80 * kScale * kScale * 8 / 10) << "no panel rose";
  EXPECT_TRUE(Crisp(up, kScale));
  Keep(up, "desktop-panel.png");
  Keys("F2");
  Surface down = ShotWhen(display_, window_, [](const Surface& s) {
    return WhitePixels(s, kPanelBand) == 240 * 80 * kScale * kScale;
  });
  EXPECT_EQ(WhitePixels(down, kPanelBand), 240 * 80 * kScale * kScale);
  EXPECT_EQ(CloseAndWait(), 0);
}

// Ctrl+C in the terminal (SIGINT) and SIGTERM end the program as closing
// its window does.
TEST_F(DesktopTest, TerminationSignalsShutDownTheSameWay) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    Open();
    Tap(kFieldX, kFieldY);
    Type("hedge");
    ShotWhen(display_, window_, [](const Surface& s) { return DarkPixels(s, kFieldInside) > 60; });
    ASSERT_EQ(kill(pid_, signal), 0);
    EXPECT_EQ(VirtualDisplay::Wait(pid_, 15), 0);
    pid_ = -1;
    EXPECT_EQ(ReadFile(savePath_), "hedge");
    std::remove(savePath_.c_str());
  }
}

TEST_F(DesktopTest, AResizedWindowSnapsToAWholeFactor) {
  Open();
  // Dragged larger, to about three times the screen: it becomes exactly 3x.
  // (Kept on the display: the server gives no pixels of a window beyond it.)
  ASSERT_TRUE(display_.Xdo("windowmove " + std::to_string(window_) + " 0 0"));
  ASSERT_TRUE(display_.Xdo("windowsize " + std::to_string(window_) + " 700 950"));
  Surface big = ShotWhen(display_, window_, [](const Surface& s) {
    return s.Width() == 720 && s.Height() == 960 && Crisp(s, 3) &&
           WhitePixels(s, RECT{0, 130, 240, 200}, 3) == 240 * 70 * 9;
  });
  Keep(big, "desktop-scale3.png");
  ASSERT_EQ(big.Width(), 720);
  ASSERT_EQ(big.Height(), 960);
  EXPECT_TRUE(Crisp(big, 3));
  EXPECT_EQ(DarkPixels(big, RECT{0, 130, 240, 200}, 3), 0);
  // A size nearer to 1x than to 2x gives the screen at its own size.
  ASSERT_TRUE(display_.Xdo("windowsize " + std::to_string(window_) + " 300 400"));
  Surface small = ShotWhen(display_, window_, [](const Surface& s) {
    return s.Width() == 240 && s.Height() == 320 &&
           WhitePixels(s, RECT{0, 130, 240, 200}, 1) == 240 * 70;
  });
  EXPECT_EQ(small.Width(), 240);
  EXPECT_EQ(small.Height(), 320);
  EXPECT_EQ(CloseAndWait(), 0);
}

TEST_F(DesktopTest, HoveringPresentsNothing) {
  Open();
  ShotWhen(display_, window_, [](const Surface&) { return false; }, 0.5);
  // The pen is up: moving the mouse over the window changes nothing, and
  // neither do taps on the view's empty ground; the window is not drawn
  // again for any of them.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(display_.Xdo("mousemove --window " + std::to_string(window_) + " " +
                             At(20 + i * 10, 150 + i * 5)));
  }
  for (int i = 0; i < 10; ++i) Tap(120, 250);
  EXPECT_EQ(CloseAndWait(), 0);
  const std::string output = ReadFile(outputPath_);
  const size_t at = output.find("presentations ");
  ASSERT_NE(at, std::string::npos) << output;
  // The first picture, the desktop's requests to show the window, and
  // perhaps the focus leaving the field at the first tap.
  EXPECT_LT(std::stoi(output.substr(at + 14)), 8) << output;
}

// The reader in its window: a word typed into the search field, its
// headword tapped, the definition shown; closing the window writes the
// history into the device folder.
TEST_F(DesktopTest, TheReaderLooksUpAWordInItsWindow) {
  // Screen points of the Lookup page: the search field and the list's
  // first row; the list and definition area between the tabs and the
  // command bar.
  constexpr int kSearchX = 90, kSearchY = 60, kRowX = 100, kRowY = 81;
  constexpr RECT kPageArea{0, 70, 240, 290};
  pid_t help = display_.Launch({DESKTOP_READER, "--help"}, outputPath_);
  ASSERT_EQ(VirtualDisplay::Wait(help, 15), 0);
  if (ReadFile(outputPath_).find("--window") == std::string::npos) {
    GTEST_SKIP() << "the reader has no --window option yet";
  }
  namespace fs = std::filesystem;
  const std::string device = CopyDevice();
  ASSERT_FALSE(device.empty());
  const std::string history = device + "/Program Files/Quarnel/Wordmere/Finance/fn_history";
  ASSERT_FALSE(fs::exists(history));

  Launch({DESKTOP_READER, "--window", "--device", device}, "Wordmere");
  EXPECT_EQ(first_.Width(), 240 * kScale);
  Keep(first_, "wordmere-window-start.png");
  Tap(kSearchX, kSearchY);
  Type("bond");
  const Surface listed = ShotWhen(display_, window_, [&](const Surface& s) {
    return !SameIn(s, first_, kPageArea);
  });
  EXPECT_FALSE(SameIn(listed, first_, kPageArea)) << "typing showed no headwords";
  Keep(listed, "wordmere-window-typed.png");
  Tap(kRowX, kRowY);
  const Surface shown = ShotWhen(display_, window_, [&](const Surface& s) {
    return !SameIn(s, listed, kPageArea);
  });
  EXPECT_FALSE(SameIn(shown, listed, kPageArea)) << "the tap showed no definition";
  EXPECT_TRUE(Crisp(shown, kScale));
  Keep(shown, "wordmere-window-definition.png");
  // The headword stands selected in the search field: Ctrl+C gives it to
  // the desktop, and Ctrl+V puts another program's text in the field.
  Keys("ctrl+c");
  std::optional<std::string> copied;
  for (int i = 0; i < 50 && !copied; ++i) {
    copied = display_.ClipboardText();
    if (!copied) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(copied.value_or("").rfind("bond", 0), 0u) << copied.value_or("(nothing)");
  ASSERT_TRUE(display_.OfferClipboard("dividend"));
  Keys("ctrl+v");
  constexpr RECT kSearchField{0, 50, 170, 70};
  const Surface pasted = ShotWhen(display_, window_, [&](const Surface& s) {
    return !SameIn(s, shown, kSearchField);
  });
  EXPECT_FALSE(SameIn(pasted, shown, kSearchField)) << "Ctrl+V left the search field alone";
  Keep(pasted, "wordmere-window-pasted.png");
  EXPECT_EQ(CloseAndWait(), 0);
  EXPECT_TRUE(fs::exists(history)) << "the history was not written at exit";
}

// The reader without the pen: the search field has the keyboard at start,
// Enter opens the entry the text finds, the wheel scrolls the definition
// under the pointer, Escape closes a dialog, and a double click on a bold
// cross-reference jumps to it.
TEST_F(DesktopTest, TheReaderAtTheKeyboardAndTheWheel) {
  constexpr RECT kPageArea{0, 70, 240, 290};
  constexpr RECT kScreen{0, 0, 240, 320};
  const std::string device = CopyDevice();
  ASSERT_FALSE(device.empty());
  Launch({DESKTOP_READER, "--window", "--device", device}, "Wordmere");
  auto changedFrom = [&](const Surface& before, const RECT& area) {
    return ShotWhen(display_, window_, [&](const Surface& s) { return !SameIn(s, before, area); });
  };
  Type("stock");
  const Surface listed = changedFrom(first_, kPageArea);
  ASSERT_FALSE(SameIn(listed, first_, kPageArea)) << "typing at start reached nothing";
  Keys("Return");
  const Surface shown = changedFrom(listed, kPageArea);
  ASSERT_FALSE(SameIn(shown, listed, kPageArea)) << "Enter opened no entry";
  ASSERT_TRUE(display_.Xdo("mousemove --window " + std::to_string(window_) + " " + At(120, 180) +
                           " click 5"));
  const Surface scrolled = changedFrom(shown, kPageArea);
  EXPECT_FALSE(SameIn(scrolled, shown, kPageArea)) << "the wheel scrolled nothing";
  Keep(scrolled, "wordmere-window-wheel.png");

  Tap(58, 307);  // the Help menu
  const Surface menu = changedFrom(scrolled, kScreen);
  Tap(90, 283);  // About
  const Surface about = changedFrom(menu, kScreen);
  ASSERT_FALSE(SameIn(about, menu, kScreen)) << "About did not open";
  Keys("Escape");
  const Surface closed = ShotWhen(display_, window_, [&](const Surface& s) {
    return SameIn(s, scrolled, kPageArea);
  });
  EXPECT_TRUE(SameIn(closed, scrolled, kPageArea)) << "Escape left About open";

  // Back to the list, the text selected: typing replaces it.
  Keys("Escape");
  Type("bond ladder");
  Keys("Return");
  const Surface ladder = changedFrom(closed, kPageArea);
  // "reinvestment risk" in the See also line.
  ASSERT_TRUE(display_.Xdo("mousemove --window " + std::to_string(window_) + " " + At(130, 227) +
                           " click --repeat 2 --delay 120 1"));
  const Surface jumped = changedFrom(ladder, kPageArea);
  EXPECT_FALSE(SameIn(jumped, ladder, kPageArea)) << "the double click did not jump";
  Keep(jumped, "wordmere-window-jumped.png");
  EXPECT_EQ(CloseAndWait(), 0);
}

// A laptop's display, 768 pixels high.
class LaptopDisplayTest : public DesktopTest {
 protected:
  int DisplayHeight() const override { return 768; }
};

// Three times the screen (960 pixels high) would put the window's top and
// bottom bars beyond the display: the reader opens it at the largest factor that
// fits and says so in one line.
TEST_F(LaptopDisplayTest, AScaleTooLargeForTheDisplayIsLowered) {
  const std::string device = CopyDevice();
  ASSERT_FALSE(device.empty());
  const std::string errors = folder_.Path() + "/errors.txt";
  Launch({DESKTOP_READER, "--window", "--scale", "3", "--device", device}, "Wordmere", errors);
  EXPECT_EQ(first_.Width(), 240 * kScale);
  EXPECT_EQ(first_.Height(), 320 * kScale);
  EXPECT_TRUE(Crisp(first_, kScale));
  // All of it on the display, the navigation bar's dark band at the top.
  int x = -1, y = -1;
  display_.Position(window_, &x, &y);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + first_.Width(), 1024);
  EXPECT_LE(y + first_.Height(), 768);
  EXPECT_GT(DarkPixels(first_, RECT{0, 0, 240, 26}), 240 * 26 * kScale * kScale / 2);
  Keep(first_, "wordmere-window-lowered.png");
  EXPECT_EQ(CloseAndWait(), 0);
  EXPECT_EQ(ReadFile(errors),
            "wordmere: scale 3 does not fit the display's usable area (1024 x 768): the window "
            "opens at scale 2\n");
}

}  // namespace
