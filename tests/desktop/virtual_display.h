#pragma once
// A virtual X display for desktop tests: its own server (Xvfb), programs
// started on it, input through xdotool, and what the server itself holds of
// a window read back (XGetImage), so a test sees the pixels a person would.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/surface.h"

// True when the tools the tests need (Xvfb, xdotool) are installed.
bool DesktopToolsInstalled();

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts a server of width x height pixels on a free display number and
  // connects to it. False (and a reason in Error()) when it does not come
  // up within seconds.
  bool Start(int width = 1024, int height = 1024);
  const std::string& Name() const { return name_; }
  const std::string& Error() const { return error_; }

  // Starts argv on the display with its standard output going to
  // outputPath, and its standard error to errorPath when one is given.
  // Returns the process id, or -1.
  pid_t Launch(const std::vector<std::string>& argv, const std::string& outputPath,
               const std::string& errorPath = "");
  // Waits up to seconds for the process to end; its exit code, or -1 when
  // it did not end (it is then killed) or ended by a signal.
  static int Wait(pid_t pid, double seconds);

  // The top-level window titled title once it is shown, or 0 after seconds.
  unsigned long FindWindow(const std::string& title, double seconds);
  // Runs xdotool with args (split on spaces, then the words of more, each
  // one argument whatever it holds) on this display. True when it succeeds.
  bool Xdo(const std::string& args, const std::vector<std::string>& more = {});
  // Gives each character of utf8 the keyboard lacks a key of its own, on a
  // keycode no key uses, and leaves it there. xdotool otherwise binds such a
  // character for the one press and takes it away again at once, and a
  // client that reads the keyboard map only after that sees no character.
  bool BindKeysFor(const std::string& utf8);
  // The window's pixels as the server holds them; empty on failure.
  Surface Shot(unsigned long window);
  // The window's size, or 0 x 0.
  void Size(unsigned long window, int* width, int* height);
  // Where the window's top-left corner is on the display (with no window
  // manager a top-level window's parent is the root).
  void Position(unsigned long window, int* x, int* y);
  // Asks the window to close as a window manager would (WM_DELETE_WINDOW).
  bool Close(unsigned long window);

  // The desktop clipboard's text (CLIPBOARD as UTF-8), or nothing.
  std::optional<std::string> ClipboardText();
  // Makes the test the clipboard's owner, offering text as UTF-8, until
  // another client takes it or the display is stopped.
  bool OfferClipboard(const std::string& text);

 private:
  void StopOffer();

  pid_t server_ = -1;
  std::string name_;
  std::string error_;
  struct _XDisplay* display_ = nullptr;
  std::thread offer_;
  std::atomic<bool> stopOffer_{false};
};

// Polls shot until pass(shot) holds or seconds go by; the last shot taken.
template <typename Pass>
Surface ShotWhen(VirtualDisplay& display, unsigned long window, Pass pass, double seconds = 5) {
  Surface shot;
  for (int i = 0; i < seconds * 20; ++i) {
    shot = display.Shot(window);
    if (pass(shot)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return shot;
}
