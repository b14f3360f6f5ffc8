// The desktop host's translation of desktop events into host events, on the
// desktop library's display-less video driver: events are queued with
// SDL_PushEvent and read back through NextEvent. (The window on a real X
// display is tested in tests/desktop.)

#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/input.h"

namespace {

// Each test gets a fresh host at the default scale of 2, so a window of 480 x 640 for the 240 x
// 320 screen. Tests queue raw desktop events through the static helpers, close the batch with
// Quit, then let Drain collect what the host made of them and compare it row by row. Nothing is
// translated until the host is asked for an event, so a whole batch can be queued first. The host
// goes away with the fixture, which keeps to the rule of one host at a time.
class SdlHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Create, as SDL picks its video driver when video is initialised; the 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    host_ = SdlHost::Create(SdlOptions{}, &error);
    ASSERT_NE(host_, nullptr) << error;
  }

  // SDL_PushEvent copies the event into its queue, so a local one will do. A failed assertion
  // returns from Push alone, and the test itself runs on.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  static void Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  static void Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  // Pushing an event does not change SDL's own keyboard state, so the modifiers held have to
  // travel in the event's mod field.
  static void Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    Push(e);
  }
  // One event holds at most 31 bytes of UTF-8; longer text would be cut.
  static void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }
  // Ends a batch so that NextEvent never waits on an empty queue.
  static void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
  }

  // Every event up to (not including) the quit that ends the batch.
  std::vector<HostEvent> Drain() {
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_->NextEvent(&e) && e.kind != HostEvent::kQuit) events.push_back(e);
    return events;
  }

  std::unique_ptr<SdlHost> host_;
};

// The message must mention the scale, so that a failure for some other reason, such as a missing
// library, does not pass for this refusal.
TEST(SdlHostCreate, RefusesAScaleThatIsNoWholeFactorInRange) {
  for (int scale : {0, -1, kSdlMaxScale + 1}) {
    SdlOptions options;
    options.scale = scale;
    std::string error;
    EXPECT_EQ(SdlHost::Create(options, &error), nullptr) << scale;
    EXPECT_NE(error.find("scale"), std::string::npos) << error;
  }
}

// The display-less driver's display is 1024 x 768.
TEST(SdlHostCreate, LowersAScaleTooLargeForTheDisplayAndSaysSo) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Scale 2 needs 480 x 640 and fits 1024 x 768; scale 3 needs 720 x 960, taller than the display,
  // so 3 and kSdlMaxScale both come down to 2.
  struct Case {
    int asked, opened;
    bool notice;
  } const cases[] = {{1, 1, false}, {2, 2, false}, {3, 2, true}, {kSdlMaxScale, 2, true}};
  for (const Case& c : cases) {
    SdlOptions options;
    options.scale = c.asked;
    std::string error;
    // Declared inside the loop so that each host is destroyed before the next one is created.
    std::unique_ptr<SdlHost> host = SdlHost::Create(options, &error);
    ASSERT_NE(host, nullptr) << error;
    EXPECT_EQ(host->Scale(), c.opened) << c.asked;
    int w = 0, h = 0;
    SDL_GetWindowSize(host->DesktopWindow(), &w, &h);
    EXPECT_EQ(w, kScreenWidth * c.opened) << c.asked;
    EXPECT_EQ(h, kScreenHeight * c.opened) << c.asked;
    if (c.notice) {
      EXPECT_EQ(host->ScaleNotice(), "scale " + std::to_string(c.asked) +
                                         " does not fit the display's usable area (1024 x 768): "
                                         "the window opens at scale 2");
    } else {
      EXPECT_EQ(host->ScaleNotice(), "") << c.asked;
    }
  }
}

TEST_F(SdlHostTest, TheLeftButtonIsThePenInScreenPoints) {
  Motion(100, 100);                          // no pen: nothing
  Button(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);  // not the pen
  Button(SDL_MOUSEBUTTONDOWN, 201, 121);     // (100, 60) at scale 2
  Motion(203, 125);
  // At scale 2, x = -3 gives -1.5, which floors to -2 where integer division would give -1; y =
  // 700 gives 350, below the last screen row 319, and is not clamped.
  Motion(-3, 700);                           // dragged out of the window
  Button(SDL_MOUSEBUTTONUP, -3, 700);
  Motion(50, 50);                            // up again: nothing
  Quit();
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 4u);
  struct Expected {
    HostEvent::Kind kind;
    int x, y;
  } const rows[] = {{HostEvent::kPenDown, 100, 60},
                    {HostEvent::kPenMove, 101, 62},
                    {HostEvent::kPenMove, -2, 350},  // floor, not toward zero
                    {HostEvent::kPenUp, -2, 350}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].kind, rows[i].kind) << i;
    EXPECT_EQ(events[i].x, rows[i].x) << i;
    EXPECT_EQ(events[i].y, rows[i].y) << i;
  }
}

TEST_F(SdlHostTest, LettersTypeAsTextAndGoAsKeysOnlyWithCtrl) {
  Key(SDL_KEYDOWN, SDLK_a);  // its character comes as text
  Text("a");
  Key(SDL_KEYUP, SDLK_a);
  Key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL);
  Key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL);
  Key(SDL_KEYUP, SDLK_c, KMOD_LCTRL);
  Key(SDL_KEYUP, SDLK_LCTRL);
  // Ctrl together with Alt does not count as Ctrl here: no key event for Q is expected, only the
  // character that follows.
  Key(SDL_KEYDOWN, SDLK_q, KMOD_RCTRL | KMOD_RALT);  // AltGr types text
  Text("@");
  Key(SDL_KEYDOWN, SDLK_BACKSPACE);
  Key(SDL_KEYUP, SDLK_BACKSPACE);
  // Without Ctrl the space bar still arrives as VK_SPACE down and up, and the text event between
  // them must add no kChar.
  Key(SDL_KEYDOWN, SDLK_SPACE);  // a key, whose text is not typed twice
  Text(" ");
  Key(SDL_KEYUP, SDLK_SPACE);
  Key(SDL_KEYDOWN, SDLK_PAGEUP);
  Key(SDL_KEYDOWN, SDLK_PAGEDOWN);
  Key(SDL_KEYDOWN, SDLK_INSERT);  // no key of the device
  Quit();
  const std::vector<HostEvent> events = Drain();
  struct Expected {
    HostEvent::Kind kind;
    uint32_t key;
    char16_t ch;
  } const rows[] = {
      {HostEvent::kChar, 0, u'a'},
      {HostEvent::kKeyDown, VK_CONTROL, 0},
      {HostEvent::kKeyDown, 'C', 0},
      {HostEvent::kKeyUp, 'C', 0},
      {HostEvent::kKeyUp, VK_CONTROL, 0},
      {HostEvent::kChar, 0, u'@'},
      {HostEvent::kKeyDown, VK_BACK, 0},
      {HostEvent::kKeyUp, VK_BACK, 0},
      {HostEvent::kKeyDown, VK_SPACE, 0},
      {HostEvent::kKeyUp, VK_SPACE, 0},
      {HostEvent::kKeyDown, VK_PRIOR, 0},
      {HostEvent::kKeyDown, VK_NEXT, 0},
  };
  ASSERT_EQ(events.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(events[i].kind, rows[i].kind) << i;
    // A character event is compared by its ch and a key event by its key; the other column of the
    // row is only a filler.
    if (rows[i].kind == HostEvent::kChar) {
      EXPECT_EQ(events[i].ch, rows[i].ch) << i;
    } else {
      EXPECT_EQ(events[i].key, rows[i].key) << i;
    }
  }
}

TEST_F(SdlHostTest, TheWheelTurnsInNotchesAndFractionsOfThem) {
  auto wheel = [](float y, Uint32 direction) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field loses the fraction (-0.25 becomes 0), so the quarter notch can be
    // seen only in preciseY.
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.preciseY = y;
    e.wheel.direction = direction;
    Push(e);
  };
  wheel(1, SDL_MOUSEWHEEL_NORMAL);
  wheel(-0.25f, SDL_MOUSEWHEEL_NORMAL);  // a touchpad's smooth scrolling
  // A flipped direction reverses the sign: 2 becomes -2 * kWheelDelta.
  wheel(2, SDL_MOUSEWHEEL_FLIPPED);
  wheel(0, SDL_MOUSEWHEEL_NORMAL);       // a sideways turn alone: nothing
  Quit();
  std::vector<int> deltas;
  for (const HostEvent& e : Drain()) {
    if (e.kind == HostEvent::kWheel) deltas.push_back(e.delta);
  }
  EXPECT_EQ(deltas, (std::vector<int>{kWheelDelta, -kWheelDelta / 4, -2 * kWheelDelta}));
}

TEST_F(SdlHostTest, AWaitWithADeadlineEndsInATimeout) {
  HostEvent e;
  const uint64_t start = host_->Now();
  // The deadline is a point on the host's own clock, not a duration. A timeout returns true with
  // kTimeout, since false means that input has ended.
  ASSERT_TRUE(host_->WaitEvent(&e, start + 30));
  EXPECT_EQ(e.kind, HostEvent::kTimeout);
  EXPECT_GE(host_->Now(), start + 30);
  ASSERT_TRUE(host_->WaitEvent(&e, start));  // already due
  EXPECT_EQ(e.kind, HostEvent::kTimeout);
}

TEST_F(SdlHostTest, TextBecomesUtf16Units) {
  // Nine bytes become four events: one unit each for the first two characters and a surrogate pair
  // for U+1D11E.
  Text("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E");  // é, €, a clef outside the BMP
  Quit();
  const std::vector<HostEvent> events = Drain();
  std::u16string text;
  for (const HostEvent& e : events) {
    ASSERT_EQ(e.kind, HostEvent::kChar);
    text.push_back(e.ch);
  }
  EXPECT_EQ(text, u"\u00E9\u20AC\U0001D11E");
}

TEST_F(SdlHostTest, F2GoesToTheInputPanelNotToTheProgram) {
  Key(SDL_KEYDOWN, SDLK_F2);
  Key(SDL_KEYUP, SDLK_F2);
  Key(SDL_KEYDOWN, SDLK_F3);
  Quit();
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, VK_F1 + 2);
}

TEST_F(SdlHostTest, TheFirstCloseIsAQuitAndTheSecondEndsInput) {
  Quit();
  HostEvent e;
  ASSERT_TRUE(host_->NextEvent(&e));
  EXPECT_EQ(e.kind, HostEvent::kQuit);
  Quit();
  EXPECT_FALSE(host_->NextEvent(&e));
  // With the queue empty this call would block if the host did not remember that input has ended.
  EXPECT_FALSE(host_->NextEvent(&e));
}

// The window's picture (the display-less driver's is 32-bit 0xRRGGBB).
uint32_t WindowPixel(SDL_Window* window, int x, int y) {
  SDL_Surface* picture = SDL_GetWindowSurface(window);
  EXPECT_EQ(picture->format->BytesPerPixel, 4);
  // The pitch counts bytes and may exceed the width times four, so the row is found with a byte
  // pointer before pixels are indexed.
  const auto* row = static_cast<const uint8_t*>(picture->pixels) + y * picture->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

// Every screen pixel is a 2 x 2 block of the window in the window's own
// colour order; a later change redraws its own blocks and leaves the rest.
TEST_F(SdlHostTest, TheWindowShowsEachPixelAsAWholeBlock) {
  Surface screen(kScreenWidth, kScreenHeight);
  screen.Fill(RGB(255, 255, 255));
  screen.SetPixel(5, 5, RGB(255, 0, 0));
  host_->Present(screen);
  screen.SetPixel(7, 9, RGB(0, 128, 0));
  // The two changes span x 7 to 239 and y 9 to 319. The red pixel at (5, 5) lies outside that
  // rectangle and must survive from the first Present.
  screen.SetPixel(239, 319, RGB(0, 0, 255));  // the far corner
  host_->Present(screen);
  ASSERT_EQ(host_->Presentations(), 2u);
  struct Expected {
    int x, y;  // screen point
    uint32_t rgb;
  } const points[] = {{5, 5, 0xFF0000}, {6, 5, 0xFFFFFF}, {7, 9, 0x008000},
                      {239, 319, 0x0000FF}, {238, 319, 0xFFFFFF}, {0, 0, 0xFFFFFF}};
  SDL_Window* window = host_->DesktopWindow();
  for (const Expected& p : points) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        // For (239, 319) the block ends at window pixel (479, 639), the last one of the picture.
        EXPECT_EQ(WindowPixel(window, p.x * 2 + dx, p.y * 2 + dy), p.rgb) << p.x << "," << p.y;
      }
    }
  }
}

TEST_F(SdlHostTest, AnUnchangedScreenIsNotDrawnAgain) {
  Surface screen(kScreenWidth, kScreenHeight);
  screen.Fill(RGB(255, 255, 255));
  host_->Present(screen);
  // Same contents as the screen last shown, so the count stays at 1; the single pixel changed
  // below is enough to raise it.
  host_->Present(screen);
  EXPECT_EQ(host_->Presentations(), 1u);
  screen.SetPixel(5, 5, RGB(0, 0, 0));
  host_->Present(screen);
  EXPECT_EQ(host_->Presentations(), 2u);
}

}  // namespace
