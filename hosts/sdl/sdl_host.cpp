#include "hosts/sdl/sdl_host.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hosts/sdl/sdl_event_wait.h"
#include "hosts/sdl/sdl_library.h"
#include "platform/device/input_panel.h"
#include "platform/host/headless_host.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/code_page.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

// The desktop library, once a host or SdlDisplayAvailable has opened it.
const SdlLibrary* sdl = nullptr;

}  // namespace

// The program's clipboard as the desktop's: every text the program sets is
// offered to other programs, and a text another program offers is what the
// program finds when it opens the clipboard.
class SdlClipboard : public ClipboardBridge {
 public:
  void Publish(const std::optional<std::u16string>& text) override {
    if (!text || text->empty()) {
      sdl->SDL_SetClipboardText("");
      return;
    }
    // Three bytes hold any unit; a surrogate pair takes four for two.
    std::string utf8(text->size() * 3 + 1, '\0');
    const size_t n = Utf16ToUtf8Bounded(*text, utf8.data(), utf8.size());
    utf8.resize(n);
    sdl->SDL_SetClipboardText(utf8.c_str());
  }

  std::optional<std::u16string> Fetch() override {
    if (!sdl->SDL_HasClipboardText()) return std::nullopt;
    char* raw = sdl->SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::u16string text;
    const bool ok = DecodeUtf8(raw, &text);
    sdl->SDL_free(raw);
    // Text the program cannot read leaves its own clipboard as it was.
    if (!ok || text.empty()) return std::nullopt;
    return text;
  }
};

namespace {

// The key that raises and lowers the input panel: F2.
constexpr uint32_t kInputPanelKey = VK_F1 + 1;

// The virtual key of a desktop key the window layer names, or 0.
uint32_t VirtualKey(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint32_t>('A' + (sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<uint32_t>('0' + (sym - SDLK_0));
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(sym - SDLK_F1);
  switch (sym) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    default: return 0;
  }
}

// Keys whose characters come from text input unless Ctrl is held.
// Space is no such key: it goes as a key press, which scrolls a definition
// and types its character through the window layer; its text is dropped.
bool TypesText(uint32_t key) { return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'); }

// The screen's pixel format: one 32-bit word a pixel, bytes r, g, b and one
// unused.
constexpr Uint32 kScreenFormat = SDL_PIXELFORMAT_XBGR8888;

// A pixel of the window's picture, whatever its format: N bytes.
template <size_t N>
struct PixelBytes {
  uint8_t b[N];
};

// Magnifies w x h pixels at from (rows of w pixels, one after the other)
// by scale into to, whose rows are pitch bytes apart, each source pixel a
// scale x scale block; no more than roomWidth x roomHeight pixels of to
// are written (the rest lies beyond the window).
template <typename Pixel>
void Magnify(const uint8_t* from, int w, int h, int scale, uint8_t* to, int pitch,
             int roomWidth, int roomHeight) {
  const Pixel* in = reinterpret_cast<const Pixel*>(from);
  const int count = std::min(w * scale, roomWidth);
  for (int y = 0; y < h && y * scale < roomHeight; ++y, in += w) {
    uint8_t* first = to + static_cast<size_t>(y) * scale * pitch;
    Pixel* out = reinterpret_cast<Pixel*>(first);
    int n = 0;
    for (int x = 0; x < w && n < count; ++x) {
      const Pixel p = in[x];
      for (int k = 0; k < scale && n < count; ++k) out[n++] = p;
    }
    for (int k = 1; k < scale && y * scale + k < roomHeight; ++k) {
      std::memcpy(first + static_cast<size_t>(k) * pitch, first, count * sizeof(Pixel));
    }
  }
}

// SIGINT and SIGTERM become a quit request through the desktop library's
// own handlers, which only mark the request and let the waiting loop send
// it (nothing unsafe runs inside a handler). The library installs them only
// over the default action, so a handler the program set earlier (one that
// ends it at once) is set aside while the window is up and put back after.
// A signal the program's parent set to be ignored stays ignored.
struct SetAsideSignal {
  int number;
  bool setAside;
  struct sigaction action;
};
SetAsideSignal setAside[] = {{SIGINT, false, {}}, {SIGTERM, false, {}}};

void SetAsideSignalHandlers() {
  for (SetAsideSignal& s : setAside) {
    struct sigaction current {};
    if (sigaction(s.number, nullptr, &current) != 0) continue;
    const bool plain = !(current.sa_flags & SA_SIGINFO);
    if (plain && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)) continue;
    s.action = current;
    s.setAside = true;
    signal(s.number, SIG_DFL);
  }
}

// SIGHUP (a closed terminal) asks what SIGTERM asks: the handler passes it
// on to the library's, which only marks the request (raise is safe here).
struct sigaction hangUpSetAside {};
bool hangUpCaught = false;

void ForwardHangUp(int) { raise(SIGTERM); }

void RestoreSignalHandlers() {
  for (SetAsideSignal& s : setAside) {
    if (s.setAside) sigaction(s.number, &s.action, nullptr);
    s.setAside = false;
  }
  if (hangUpCaught) sigaction(SIGHUP, &hangUpSetAside, nullptr);
  hangUpCaught = false;
}

void CatchHangUp() {
  struct sigaction current {};
  if (hangUpCaught || sigaction(SIGHUP, nullptr, &current) != 0) return;
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
  struct sigaction forward {};
  forward.sa_handler = ForwardHangUp;
  sigemptyset(&forward.sa_mask);
  forward.sa_flags = SA_RESTART;
  if (sigaction(SIGHUP, &forward, &hangUpSetAside) == 0) hangUpCaught = true;
}

// True when SDL drew to no display at all: left to itself it falls back to
// its off-screen or dummy drivers when no desktop answers, and a window
// nobody sees is no window. A driver named in SDL_VIDEODRIVER is taken as
// asked for (the tests run on the dummy driver).
bool OnInvisibleDriver() {
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return false;
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

// True when no message bus of the desktop session can be reached: none is
// named and none listens at the usual place. The bus client inside the
// desktop library would then start a bus of its own for the display
// (dbus-launch), which costs a process start and outlives the program.
bool NoSessionBus() {
  const char* named = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (named && *named) return false;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat socket {};
  return !runtime || !*runtime || stat((std::string(runtime) + "/bus").c_str(), &socket) != 0;
}

// Starts the library's video subsystem; with no session bus, the library
// is told so while it starts (the bus is looked for only then).
int StartVideo() {
  if (!NoSessionBus()) return sdl->SDL_InitSubSystem(SDL_INIT_VIDEO);
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  const int result = sdl->SDL_InitSubSystem(SDL_INIT_VIDEO);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  return result;
}

}  // namespace

bool SdlDisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wayland || !*wayland)) return false;
  if (!sdl) sdl = OpenSdlLibrary(nullptr);
  if (!sdl || StartVideo() != 0) return false;
  if (OnInvisibleDriver()) {
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_Window* probe = sdl->SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                            1, 1, SDL_WINDOW_HIDDEN);
  const bool ok = probe != nullptr;
  if (probe) sdl->SDL_DestroyWindow(probe);
  sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

std::unique_ptr<SdlHost> SdlHost::Create(const SdlOptions& options, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (options.scale < 1 || options.scale > kSdlMaxScale) {
    *error = "the scale must be a whole number from 1 to " + std::to_string(kSdlMaxScale);
    return nullptr;
  }
  if (!sdl) sdl = OpenSdlLibrary(error);
  if (!sdl) return nullptr;
  // A reader left open must not keep the desktop's screen saver away.
  sdl->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SetAsideSignalHandlers();
  if (StartVideo() != 0) {
    *error = std::string("cannot reach a display: ") + sdl->SDL_GetError();
    RestoreSignalHandlers();
    return nullptr;
  }
  if (OnInvisibleDriver()) {
    *error = "no desktop display answers";
    sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RestoreSignalHandlers();
    return nullptr;
  }
  // On X the window's picture is the server's own (shared-memory) image,
  // drawn by the host: no 3-D renderer is set up behind it. A desktop whose
  // driver has no such image (Wayland) gets the library's texture instead.
  const char* driver = sdl->SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    sdl->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  CatchHangUp();
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->scale_ = options.scale;
  host->FitScale(0, 0);
  const int scale = host->scale_;
  host->window_ = sdl->SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0),
      kScreenWidth * scale, kScreenHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!host->window_) {
    *error = std::string("cannot open a window: ") + sdl->SDL_GetError();
    return nullptr;  // the destructor releases what was made
  }
  sdl->SDL_SetWindowMinimumSize(host->window_, kScreenWidth, kScreenHeight);
  sdl->SDL_ShowWindow(host->window_);
  // The window manager's frame is known once the window is shown; a window
  // that fits only without it is made smaller again.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (sdl->SDL_GetWindowBordersSize(host->window_, &top, &left, &bottom, &right) == 0 &&
      (top || left || bottom || right)) {
    host->FitScale(left + right, top + bottom);
    if (host->scale_ != scale) {
      sdl->SDL_SetWindowSize(host->window_, kScreenWidth * host->scale_,
                             kScreenHeight * host->scale_);
      sdl->SDL_SetWindowPosition(host->window_, SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                                 SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    }
  }
  if (host->scale_ < options.scale) {
    host->scaleNotice_ = "scale " + std::to_string(options.scale) +
                         " does not fit the display's usable area (" + host->usable_ +
                         "): the window opens at scale " + std::to_string(host->scale_);
  }
  host->wait_ = std::make_unique<SdlEventWait>();
  host->wait_->Attach(sdl, host->window_);
  sdl->SDL_StartTextInput();
  host->clipboard_ = std::make_unique<SdlClipboard>();
  SetClipboardBridge(host->clipboard_.get());
  return host;
}

SdlHost::~SdlHost() {
  if (clipboard_) SetClipboardBridge(nullptr);
  if (window_) sdl->SDL_DestroyWindow(window_);
  sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RestoreSignalHandlers();
}

void SdlHost::FitScale(int frameWidth, int frameHeight) {
  const int display = window_ ? sdl->SDL_GetWindowDisplayIndex(window_) : 0;
  SDL_Rect usable{};
  if (display < 0 || sdl->SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 ||
      usable.h <= 0) {
    return;  // nothing known of the display: the window opens as asked
  }
  usable_ = std::to_string(usable.w) + " x " + std::to_string(usable.h);
  while (scale_ > 1 && (kScreenWidth * scale_ + frameWidth > usable.w ||
                        kScreenHeight * scale_ + frameHeight > usable.h)) {
    --scale_;
  }
}

void SdlHost::Present(const Surface& screen) {
  if (screen.Width() != kScreenWidth || screen.Height() != kScreenHeight) return;
  static_assert(sizeof(COLORREF) == sizeof(uint32_t), "a pixel is one 32-bit word");
  const uint32_t* now = screen.Data();
  const size_t rowBytes = kScreenWidth * sizeof(uint32_t);
  if (!haveScreen_) {
    shown_.assign(now, now + static_cast<size_t>(kScreenWidth) * kScreenHeight);
    haveScreen_ = true;
    DrawAll();
    return;
  }
  // The rows, then the columns within them, that changed.
  const auto row = [](const uint32_t* pixels, int y) { return pixels + y * kScreenWidth; };
  const auto same = [&](int y) {
    return std::memcmp(row(now, y), row(shown_.data(), y), rowBytes) == 0;
  };
  int top = 0;
  while (top < kScreenHeight && same(top)) ++top;
  if (top == kScreenHeight) return;
  int bottom = kScreenHeight;
  while (same(bottom - 1)) --bottom;
  int left = kScreenWidth, right = 0;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* a = row(now, y);
    const uint32_t* b = row(shown_.data(), y);
    for (int x = 0; x < left; ++x) {
      if (a[x] != b[x]) left = x;
    }
    for (int x = kScreenWidth - 1; x >= right; --x) {
      if (a[x] != b[x]) right = x + 1;
    }
  }
  std::memcpy(shown_.data() + top * kScreenWidth, row(now, top), rowBytes * (bottom - top));
  Draw(left, top, right, bottom, false);
}

void SdlHost::Origin(int* x, int* y) const {
  int w = 0, h = 0;
  sdl->SDL_GetWindowSize(window_, &w, &h);
  *x = std::max(0, (w - kScreenWidth * scale_) / 2);
  *y = std::max(0, (h - kScreenHeight * scale_) / 2);
}

void SdlHost::Draw(int left, int top, int right, int bottom, bool whole) {
  SDL_Surface* picture = window_ ? sdl->SDL_GetWindowSurface(window_) : nullptr;
  if (!picture) return;
  if (whole) sdl->SDL_FillRect(picture, nullptr, 0);  // black in any RGB format
  // The rectangle's place in the window, cut to the window's size.
  int ox = 0, oy = 0;
  Origin(&ox, &oy);
  const SDL_Rect to{ox + left * scale_, oy + top * scale_,
                    std::min((right - left) * scale_, picture->w - (ox + left * scale_)),
                    std::min((bottom - top) * scale_, picture->h - (oy + top * scale_))};
  if (haveScreen_ && to.w > 0 && to.h > 0) {
    const int w = right - left, h = bottom - top;
    const int bytes = picture->format->BytesPerPixel;
    converted_.resize(static_cast<size_t>(w) * h * bytes);
    const bool converted =
        sdl->SDL_ConvertPixels(w, h, kScreenFormat, shown_.data() + top * kScreenWidth + left,
                               kScreenWidth * 4, picture->format->format, converted_.data(),
                               w * bytes) == 0;
    uint8_t* at = static_cast<uint8_t*>(picture->pixels) +
                  static_cast<size_t>(to.y) * picture->pitch + static_cast<size_t>(to.x) * bytes;
    if (converted) {
      const auto magnify = [&](auto pixel) {
        Magnify<decltype(pixel)>(converted_.data(), w, h, scale_, at, picture->pitch, to.w, to.h);
      };
      switch (bytes) {
        case 4: magnify(PixelBytes<4>{}); break;
        case 3: magnify(PixelBytes<3>{}); break;
        case 2: magnify(PixelBytes<2>{}); break;
        default: magnify(PixelBytes<1>{}); break;
      }
    }
  }
  if (whole) {
    sdl->SDL_UpdateWindowSurface(window_);
  } else if (to.w > 0 && to.h > 0) {
    sdl->SDL_UpdateWindowSurfaceRects(window_, &to, 1);
  } else {
    return;  // nothing of it lies in the window
  }
  ++presentations_;
}

void SdlHost::SnapToScale(int width, int height) {
  const double fit = std::min(static_cast<double>(width) / kScreenWidth,
                              static_cast<double>(height) / kScreenHeight);
  const int scale = std::clamp(static_cast<int>(std::lround(fit)), 1, kSdlMaxScale);
  const int w = kScreenWidth * scale, h = kScreenHeight * scale;
  if (width == w && height == h) {
    snapTries_ = 0;
  } else if (snapTries_ < kSnapTries) {
    // A window manager that keeps refusing the size is given up on, so the
    // two of us do not trade resize events for ever.
    ++snapTries_;
    sdl->SDL_SetWindowSize(window_, w, h);
  }
  scale_ = scale;
}

void SdlHost::PushKey(HostEvent::Kind kind, uint32_t key) {
  if (key >= 256) return;
  if (kind == HostEvent::kKeyUp) {
    if (!keysSent_[key]) return;
    keysSent_[key] = 0;
  } else {
    keysSent_[key] = 1;
  }
  HostEvent e;
  e.kind = kind;
  e.key = key;
  pending_.push_back(e);
}

void SdlHost::PushPen(HostEvent::Kind kind, int windowX, int windowY) {
  int ox = 0, oy = 0;
  Origin(&ox, &oy);
  HostEvent e;
  e.kind = kind;
  // Floor division: a point left of or above the screen stays negative.
  const auto cell = [this](int v) { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); };
  e.x = cell(windowX - ox);
  e.y = cell(windowY - oy);
  pending_.push_back(e);
}

void SdlHost::ToggleInputPanel() {
  SetInputPanel(!IsInputPanelUp());
  // What the change posted is handled and painted here, as the loop would
  // before asking for input again.
  ProcessPendingMessages();
  Present(ScreenSurface());
}

bool SdlHost::Translate(const void* raw) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
  switch (e.type) {
    case SDL_QUIT:
      if (quitReported_) return false;
      quitReported_ = true;
      {
        HostEvent quit;
        quit.kind = HostEvent::kQuit;
        pending_.push_back(quit);
      }
      return true;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
          DrawAll();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          SnapToScale(e.window.data1, e.window.data2);
          DrawAll();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys and the pen let go while another window has the keyboard
          // would otherwise stay down.
          for (uint32_t key = 0; key < 256; ++key) {
            if (keysSent_[key]) PushKey(HostEvent::kKeyUp, key);
          }
          break;
        default:
          break;
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT && !penDown_) {
        penDown_ = true;
        PushPen(HostEvent::kPenDown, e.button.x, e.button.y);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (penDown_) PushPen(HostEvent::kPenMove, e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && penDown_) {
        penDown_ = false;
        PushPen(HostEvent::kPenUp, e.button.x, e.button.y);
      }
      return true;
    case SDL_MOUSEWHEEL: {
      // Whole notches from a wheel, fractions from a touchpad's smooth
      // scrolling; the window layer adds the fractions up.
      float turned = e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turned = -turned;
      const int delta = static_cast<int>(std::lround(turned * kWheelDelta));
      if (delta == 0) return true;
      int x = 0, y = 0;
      sdl->SDL_GetMouseState(&x, &y);
      PushPen(HostEvent::kWheel, x, y);
      pending_.back().delta = delta;
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t key = VirtualKey(e.key.keysym.sym);
      if (!key) return true;
      const bool down = e.type == SDL_KEYDOWN;
      if (key == kInputPanelKey) {
        if (down && !e.key.repeat) ToggleInputPanel();
        return true;
      }
      // AltGr (Ctrl+Alt on some desktops) types text, so it is no Ctrl.
      const Uint16 mod = e.key.keysym.mod;
      const bool ctrl = (mod & KMOD_CTRL) && !(mod & (KMOD_MODE | KMOD_RALT));
      if (down && TypesText(key) && !ctrl) return true;
      if (down) spaceTyped_ = key == VK_SPACE;
      PushKey(down ? HostEvent::kKeyDown : HostEvent::kKeyUp, key);
      return true;
    }
    case SDL_TEXTINPUT: {
      if (spaceTyped_ && std::strcmp(e.text.text, " ") == 0) {
        spaceTyped_ = false;
        return true;
      }
      spaceTyped_ = false;
      std::u16string text;
      if (!DecodeUtf8(e.text.text, &text)) return true;
      for (char16_t unit : text) {
        HostEvent ch;
        ch.kind = HostEvent::kChar;
        ch.ch = unit;
        pending_.push_back(ch);
      }
      return true;
    }
    default:
      return true;
  }
}

bool SdlHost::NextEvent(HostEvent* event) { return WaitEvent(event, kNoDeadline); }

bool SdlHost::WaitEvent(HostEvent* event, uint64_t deadlineMs) {
  // A signal the program's handler noted before the window was up.
  if (TerminationRequested() && !quitReported_ && !ended_) {
    quitReported_ = true;
    HostEvent quit;
    quit.kind = HostEvent::kQuit;
    pending_.push_back(quit);
  }
  while (pending_.empty()) {
    if (ended_) return false;
    int timeoutMs = -1;
    if (deadlineMs != kNoDeadline) {
      const uint64_t now = Now();
      if (now >= deadlineMs) {
        *event = HostEvent{};
        event->kind = HostEvent::kTimeout;
        return true;
      }
      timeoutMs = static_cast<int>(std::min<uint64_t>(deadlineMs - now, INT32_MAX));
    }
    SDL_Event e;
    const SdlEventWait::Result got = wait_->Next(&e, timeoutMs);
    if (got == SdlEventWait::kTimeout) continue;
    if (got == SdlEventWait::kFailed || !Translate(&e)) {
      ended_ = true;
      return false;
    }
  }
  *event = pending_.front();
  pending_.pop_front();
  return true;
}
