#pragma once
// The desktop host: the device screen in a window of its own, pen = mouse,
// keyboard = keys and typed text.
//
// The window shows the 240 x 320 screen magnified by a whole factor, pixel
// for pixel (nearest neighbour), drawn into the window's own picture (on
// X the server's shared-memory image: no 3-D stack is set up). It opens at
// the factor asked for, or at the largest one with which it fits the
// display's usable area (its frame included where the desktop tells it)
// when that is smaller. A window resized by the user snaps to the whole
// factor nearest its new size; the screen stays centred in whatever size
// the window manager insists on.
//
// Input becomes host events in screen coordinates:
//  - the left mouse button is the pen: down, drag (moves only while the
//    button is held) and up; points outside the screen are passed on as they
//    are (the window holding the capture gets them);
//  - keys the window layer names (input.h) go down and up as virtual keys,
//    Shift, Ctrl and Alt included. Letters, digits and the space bar go as
//    keys only while Ctrl is held (so Ctrl+C and Ctrl+V reach the program's
//    accelerators); otherwise their characters come from the desktop's text
//    input, one UTF-16 unit per character event, whatever the keyboard
//    layout or input method;
//  - F2 raises or lowers the device's soft input panel.
// The first close of the window (or SIGINT / SIGTERM / SIGHUP, which the
// desktop library turns into the same request; a handler of the program's
// own for them is set aside while the host exists, and a request its
// handler noted before is taken over) is reported as a quit event, so
// the program's loop ends and the application closes its document the way
// the device closes it. The window stays up while the program shuts down (a
// message box may still ask); a second close ends all input.
//
// Nothing is drawn unless the screen differs from the one last shown or the
// desktop asks for the window's contents again; then only the rectangle
// that changed is magnified and sent. NextEvent blocks until the desktop
// has an event (sdl_event_wait.h): an idle window costs no processor time.
//
// While a host exists the program's clipboard is bridged to the desktop's
// (ClipboardBridge): text the program copies can be pasted elsewhere, and
// text copied elsewhere is what the program reads when it opens the
// clipboard.
//
// One host at a time: it owns the desktop library's video subsystem. The
// desktop library is opened at run time (sdl_library.h) by the first host
// or SdlDisplayAvailable, never before.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/host.h"

constexpr int kSdlDefaultScale = 2;
constexpr int kSdlMaxScale = 8;

struct SdlOptions {
  int scale = kSdlDefaultScale;  // 1 .. kSdlMaxScale
  std::string title = "Wordmere";
};

// True when a desktop display is named ($DISPLAY or $WAYLAND_DISPLAY) and
// the desktop library can open a window on it. Leaves nothing open.
bool SdlDisplayAvailable();

class SdlClipboard;
class SdlEventWait;

class SdlHost : public Host {
 public:
  // Opens the window (shown at once, black until the first Present). Null,
  // with a one-line reason in *error, when the scale is out of range, the
  // desktop library is not installed or no window can be opened.
  static std::unique_ptr<SdlHost> Create(const SdlOptions& options, std::string* error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void Present(const Surface& screen) override;
  bool NextEvent(HostEvent* event) override;
  bool WaitEvent(HostEvent* event, uint64_t deadlineMs) override;

  // The whole factor the window shows the screen at now.
  int Scale() const { return scale_; }
  // When the window opened at a smaller factor than asked for, one line
  // that says so and why; empty otherwise.
  const std::string& ScaleNotice() const { return scaleNotice_; }
  // The desktop library's window, for tests that read its picture back.
  struct SDL_Window* DesktopWindow() const { return window_; }
  // How many times the window was drawn and presented (a repaint the
  // desktop asked for included).
  uint64_t Presentations() const { return presentations_; }

 private:
  SdlHost() = default;

  // Lowers scale_ until the window, its frame included, fits the usable
  // area of the display it opens on; sets scaleNotice_ when it did.
  void FitScale(int frameWidth, int frameHeight);
  // Magnifies the screen rectangle [left, right) x [top, bottom) of the
  // last screen into the window's picture and sends that part; with whole,
  // the entire window (the margins black) is drawn and sent.
  void Draw(int left, int top, int right, int bottom, bool whole);
  void DrawAll() { Draw(0, 0, kScreenWidth, kScreenHeight, true); }
  // Snaps the window to the whole factor nearest its size.
  void SnapToScale(int width, int height);
  // Where the screen's top-left pixel lies in the window.
  void Origin(int* x, int* y) const;
  // Turns one desktop event into queued host events. False when it ends all
  // input.
  bool Translate(const void* sdlEvent);
  void PushKey(HostEvent::Kind kind, uint32_t key);
  void PushPen(HostEvent::Kind kind, int windowX, int windowY);
  // Raises or lowers the input panel, then lets the program paint.
  void ToggleInputPanel();

  struct SDL_Window* window_ = nullptr;
  std::unique_ptr<SdlEventWait> wait_;
  std::unique_ptr<SdlClipboard> clipboard_;
  int scale_ = kSdlDefaultScale;
  std::string scaleNotice_;
  std::string usable_;  // the display's usable area, "W x H", when known
  std::vector<uint32_t> shown_;      // the screen last drawn, row by row
  std::vector<uint8_t> converted_;  // a rectangle of it in the window's pixel format
  static constexpr int kSnapTries = 3;
  int snapTries_ = 0;  // size requests since the window last had a whole factor
  bool haveScreen_ = false;
  bool penDown_ = false;
  bool quitReported_ = false;
  // A space key went down: the text it types follows and is not typed again.
  bool spaceTyped_ = false;
  bool ended_ = false;
  uint64_t presentations_ = 0;
  std::deque<HostEvent> pending_;
  uint8_t keysSent_[256] = {};  // virtual keys reported down and not yet up
};
