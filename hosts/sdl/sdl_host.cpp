#include "hosts/sdl/sdl_host.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/device/input_panel.h"
#include "platform/host/headless_host.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/code_page.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

// The program's clipboard as the desktop's: every text the program sets is
// offered to other programs, and a text another program offers is what the
// program finds when it opens the clipboard.
class SdlClipboard : public ClipboardBridge {
 public:
  void Publish(const std::optional<std::u16string>& text) override {
    if (!text || text->empty()) {
      SDL_SetClipboardText("");
      return;
    }
    // Three bytes hold any unit; a surrogate pair takes four for two.
    std::string utf8(text->size() * 3 + 1, '\0');
    const size_t n = Utf16ToUtf8Bounded(*text, utf8.data(), utf8.size());
    utf8.resize(n);
    SDL_SetClipboardText(utf8.c_str());
  }

  std::optional<std::u16string> Fetch() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::u16string text;
    const bool ok = DecodeUtf8(raw, &text);
    SDL_free(raw);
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
bool TypesText(uint32_t key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE;
}

// The texture the screen is copied into: one 32-bit word a pixel, bytes r,
// g, b and one unused, as the screen surface holds them.
SDL_Texture* MakeTexture(SDL_Renderer* renderer) {
  return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING,
                           kScreenWidth, kScreenHeight);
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
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

bool SdlDisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!x || !*x) && (!wayland || !*wayland)) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  if (OnInvisibleDriver()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                       SDL_WINDOW_HIDDEN);
  const bool ok = probe != nullptr;
  if (probe) SDL_DestroyWindow(probe);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

std::unique_ptr<SdlHost> SdlHost::Create(const SdlOptions& options, std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  if (options.scale < 1 || options.scale > kSdlMaxScale) {
    *error = "the scale must be a whole number from 1 to " + std::to_string(kSdlMaxScale);
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // A reader left open must not keep the desktop's screen saver away.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SetAsideSignalHandlers();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("cannot reach a display: ") + SDL_GetError();
    RestoreSignalHandlers();
    return nullptr;
  }
  if (OnInvisibleDriver()) {
    *error = "no desktop display answers";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    RestoreSignalHandlers();
    return nullptr;
  }
  CatchHangUp();
  std::unique_ptr<SdlHost> host(new SdlHost());
  host->scale_ = options.scale;
  host->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, kScreenWidth * options.scale,
                                   kScreenHeight * options.scale,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (host->window_) {
    SDL_SetWindowMinimumSize(host->window_, kScreenWidth, kScreenHeight);
    host->renderer_ = SDL_CreateRenderer(host->window_, -1, 0);
    if (!host->renderer_) {
      host->renderer_ = SDL_CreateRenderer(host->window_, -1, SDL_RENDERER_SOFTWARE);
    }
  }
  if (host->renderer_) host->texture_ = MakeTexture(host->renderer_);
  if (!host->texture_) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;  // the destructor releases what was made
  }
  // Shown only now: making a renderer may replace the window by another.
  SDL_ShowWindow(host->window_);
  SDL_StartTextInput();
  host->clipboard_ = std::make_unique<SdlClipboard>();
  SetClipboardBridge(host->clipboard_.get());
  return host;
}

SdlHost::~SdlHost() {
  if (clipboard_) SetClipboardBridge(nullptr);
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  RestoreSignalHandlers();
}

void SdlHost::Present(const Surface& screen) {
  if (screen.Width() != kScreenWidth || screen.Height() != kScreenHeight) return;
  const size_t count = static_cast<size_t>(kScreenWidth) * kScreenHeight;
  static_assert(sizeof(COLORREF) == sizeof(uint32_t), "a pixel is one 32-bit word");
  if (haveScreen_ && std::memcmp(shown_.data(), screen.Data(), count * sizeof(uint32_t)) == 0) {
    return;
  }
  shown_.assign(screen.Data(), screen.Data() + count);
  haveScreen_ = true;
  Draw();
}

void SdlHost::Origin(int* x, int* y) const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  *x = std::max(0, (w - kScreenWidth * scale_) / 2);
  *y = std::max(0, (h - kScreenHeight * scale_) / 2);
}

void SdlHost::Draw() {
  if (!texture_) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (haveScreen_) {
    SDL_UpdateTexture(texture_, nullptr, shown_.data(), kScreenWidth * 4);
    int x = 0, y = 0;
    Origin(&x, &y);
    const SDL_Rect to{x, y, kScreenWidth * scale_, kScreenHeight * scale_};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
  }
  SDL_RenderPresent(renderer_);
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
    SDL_SetWindowSize(window_, w, h);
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
          Draw();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          SnapToScale(e.window.data1, e.window.data2);
          Draw();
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
    case SDL_RENDER_DEVICE_RESET:
      // The renderer lost its textures: a new one is made and filled from
      // the screen last shown.
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = MakeTexture(renderer_);
      Draw();
      return true;
    case SDL_RENDER_TARGETS_RESET:
      Draw();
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
      PushKey(down ? HostEvent::kKeyDown : HostEvent::kKeyUp, key);
      return true;
    }
    case SDL_TEXTINPUT: {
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

bool SdlHost::NextEvent(HostEvent* event) {
  // A signal the program's handler noted before the window was up.
  if (TerminationRequested() && !quitReported_ && !ended_) {
    quitReported_ = true;
    HostEvent quit;
    quit.kind = HostEvent::kQuit;
    pending_.push_back(quit);
  }
  while (pending_.empty()) {
    if (ended_) return false;
    SDL_Event e;
    if (!SDL_WaitEvent(&e) || !Translate(&e)) {
      ended_ = true;
      return false;
    }
  }
  *event = pending_.front();
  pending_.pop_front();
  return true;
}
