/*
 * Runs a private X server for a test and works on it from outside, as a person at the screen
 * would. Start forks Xvfb, learns its display number through a pipe and opens the Xlib connection
 * in display_, which the window, keyboard and screenshot methods need, so it has to succeed before
 * they are called. Launch and Xdo fork programs whose DISPLAY names that server, and Wait collects
 * them. An offered clipboard is served by a thread with a connection of its own, sharing just the
 * stop flag with the rest, and the destructor takes all this down in reverse order.
 */
#include "tests/desktop/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/sys/file_system.h"

namespace {

// An empty PATH entry, which a shell would read as the current folder, is skipped.
bool OnPath(const char* tool) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Starts argv with DISPLAY set to display; stdout to outFd when >= 0,
// stderr to errFd when >= 0 (else kept). Returns the process id or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& display, int outFd,
            bool quiet = false, int errFd = -1) {
  // The pointers lead into argv's own strings, so argv must stay unchanged until execvp has read
  // them. The list is built before the fork, and the child finds it ready in its copy of memory.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  // The parent leaves here with the child's id, or with -1 when the fork failed; what follows runs
  // in the child alone.
  if (pid != 0) return pid;
  // A test that dies leaves no server or program behind.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // As from a terminal: the termination signals do what they do by default.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // An empty display leaves DISPLAY as inherited, which is how the server itself is started.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  // A program that prefers Wayland would otherwise open its window on the desktop the tests are
  // run from.
  unsetenv("WAYLAND_DISPLAY");
  // The copies dup2 makes stay open across execvp even when the original was opened with
  // O_CLOEXEC, as Launch does.
  if (outFd >= 0) dup2(outFd, 1);
  if (errFd >= 0) dup2(errFd, 2);
  if (quiet) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 2);
  }
  execvp(args[0], args.data());
  // Reached only when execvp failed. _exit skips the exit handlers and stdio buffers copied from
  // the test, which would otherwise run or be written twice; 127 is the shell's status for a
  // command not found.
  _exit(127);
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Xlib ends the process on a protocol error by default; a window that went
// away between two requests is a test's failure to report, not a crash.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool DesktopToolsInstalled() { return OnPath("Xvfb") && OnPath("xdotool"); }

// The offering thread is joined and the connection closed before the server is stopped, because
// Xlib ends the whole process when a connection it is using breaks.
VirtualDisplay::~VirtualDisplay() {
  StopOffer();
  if (display_) XCloseDisplay(display_);
  // An id of -1 must not reach kill, which would take it as every process the user may signal.
  if (server_ > 0) {
    kill(server_, SIGTERM);
    Wait(server_, 5);
  }
}

bool VirtualDisplay::Start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe";
    return false;
  }
  // The server writes the display number it took to the pipe.
  const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // The write end has no close-on-exec flag, so the server inherits it under the same number and
  // can be told that number in its arguments.
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", size,
                   "-nolisten", "tcp", "-noreset"},
                  "", -1, true);
  // With this copy closed the server holds the last write end: if it exits early, read returns 0
  // and the loop below ends at once instead of waiting out its 15 seconds.
  close(fds[1]);
  std::string number;
  const auto start = Clock::now();
  // The number counts as complete only with its newline, so a partly written one is never used:
  // "99\n" gives the name ":99".
  while (Since(start) < 15 && (number.empty() || number.back() != '\n')) {
    pollfd p{fds[0], POLLIN, 0};
    // The short timeout brings the loop back to check the deadline; a poll interrupted by a signal
    // is simply repeated.
    if (poll(&p, 1, 200) <= 0) continue;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    error_ = "Xvfb did not start";
    return false;
  }
  number.pop_back();
  name_ = ":" + number;
  // The handler belongs to the process, not to one connection, so it covers the clipboard thread's
  // connection too.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) error_ = "cannot connect to " + name_;
  return display_ != nullptr;
}

pid_t VirtualDisplay::Launch(const std::vector<std::string>& argv, const std::string& outputPath,
                             const std::string& errorPath) {
  const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  const int fd = open(outputPath.c_str(), flags, 0644);
  if (fd < 0) return -1;
  const int errFd = errorPath.empty() ? -1 : open(errorPath.c_str(), flags, 0644);
  // When an error path was given but could not be opened, nothing is started and the result is -1.
  const pid_t pid = errorPath.empty() || errFd >= 0 ? Spawn(argv, name_, fd, false, errFd) : -1;
  close(fd);
  if (errFd >= 0) close(errFd);
  return pid;
}

// Asks every 20 ms without blocking, so the time limit holds. A process that ends is reaped here,
// and its id must not be waited for again.
int VirtualDisplay::Wait(pid_t pid, double seconds) {
  const auto start = Clock::now();
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0) return -1;
    if (Since(start) > seconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // SIGKILL cannot be caught, so the blocking waitpid returns soon and leaves no zombie.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Looks through the root's direct children about every 50 ms and compares whole titles. The server
// lists them from the bottom of the stack up, so the lowest of several equal titles is returned.
unsigned long VirtualDisplay::FindWindow(const std::string& title, double seconds) {
  const auto start = Clock::now();
  while (Since(start) < seconds) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(display_, children[i], &name) && name) {
          // A window may carry its title before it is mapped; it is passed over until it is
          // viewable, since its pixels cannot be read sooner.
          if (title == name && XGetWindowAttributes(display_, children[i], &a) &&
              a.map_state == IsViewable) {
            found = children[i];
          }
          XFree(name);
        }
      }
      if (children) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

// For example "key ctrl+c" becomes the arguments xdotool, key and ctrl+c. Text with spaces has to
// come in more, or it would be split.
bool VirtualDisplay::Xdo(const std::string& args, const std::vector<std::string>& more) {
  std::vector<std::string> argv{"xdotool"};
  std::istringstream in(args);
  std::string word;
  while (in >> word) argv.push_back(word);
  argv.insert(argv.end(), more.begin(), more.end());
  const pid_t pid = Spawn(argv, name_, -1);
  // The check on pid matters: waitpid takes -1 to mean any child, so a failed fork could otherwise
  // reap a program the test still needs.
  return pid > 0 && Wait(pid, 10) == 0;
}

bool VirtualDisplay::BindKeysFor(const std::string& utf8) {
  int low = 0, high = 0, perCode = 0;
  XDisplayKeycodes(display_, &low, &high);
  // The table has perCode keysyms for each keycode from low on, so level l of keycode c is at (c -
  // low) * perCode + l.
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  if (!map) return false;
  auto has = [&](KeySym sym) {
    for (int k = 0; k < (high - low + 1) * perCode; ++k) {
      if (map[k] == sym) return true;
    }
    return false;
  };
  bool ok = true;
  // Free keycodes are sought from the top down, and code moves below each one it takes, so no two
  // characters share a key.
  int code = high;
  const std::u16string units = FromUtf8(utf8);
  for (size_t i = 0; i < units.size(); ++i) {
    unsigned cp = units[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size()) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (cp < 0x80) continue;
    // Latin-1 characters have keysyms of their own value, the rest of
    // Unicode the 0x01000000 range.
    const KeySym sym = cp <= 0xFF ? cp : 0x01000000 | cp;
    if (has(sym)) continue;
    auto unused = [&](int c) {
      for (int l = 0; l < perCode; ++l) {
        if (map[(c - low) * perCode + l] != NoSymbol) return false;
      }
      return true;
    };
    while (code >= low && !unused(code)) --code;
    if (code < low) {
      ok = false;
      break;
    }
    // The same keysym stands on the plain and the shifted level, so the character comes out
    // whether or not Shift is held.
    KeySym bound[2] = {sym, sym};
    XChangeKeyboardMapping(display_, code, 2, bound, 1);
    // The local copy is kept in step, so a character that occurs twice in utf8 is found by has the
    // second time and gets no second key.
    map[(code - low) * perCode] = sym;
    --code;
  }
  XFree(map);
  // Waits until the server has handled the changes, so that an xdotool started next sees the new
  // keys.
  XSync(display_, False);
  return ok;
}

void VirtualDisplay::Size(unsigned long window, int* width, int* height) {
  XWindowAttributes a;
  *width = *height = 0;
  if (XGetWindowAttributes(display_, window, &a)) {
    *width = a.width;
    *height = a.height;
  }
}

void VirtualDisplay::Position(unsigned long window, int* x, int* y) {
  XWindowAttributes a;
  *x = *y = 0;
  if (XGetWindowAttributes(display_, window, &a)) {
    *x = a.x;
    *y = a.y;
  }
}

Surface VirtualDisplay::Shot(unsigned long window) {
  int w = 0, h = 0;
  Size(window, &w, &h);
  if (w <= 0 || h <= 0) return Surface();
  // The server refuses this for a window that is unmapped or partly off the screen. With errors
  // ignored that yields a null image, and so an empty Surface.
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return Surface();
  Surface shot(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // A pixel of 0x3366CC is split into red 0x33, green 0x66 and blue 0xCC.
      const unsigned long p = XGetPixel(image, x, y);
      // The server's 24-bit visual: red, green, blue from the high byte down.
      shot.SetPixel(x, y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
  }
  XDestroyImage(image);
  return shot;
}

bool VirtualDisplay::Close(unsigned long window) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. True means the
  // request was sent, not that the window has closed.
  const bool sent = XSendEvent(display_, window, False, NoEventMask, &e) != 0;
  XFlush(display_);
  return sent;
}

std::optional<std::string> VirtualDisplay::ClipboardText() {
  Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  const Atom into = XInternAtom(display_, "DESKTOP_TEST_PASTE", False);
  // The owner is asked to store the text in a property of the window made above, then to report
  // with SelectionNotify.
  XConvertSelection(display_, clipboard, utf8, into, w, CurrentTime);
  XFlush(display_);
  std::optional<std::string> text;
  const auto start = Clock::now();
  while (Since(start) < 5) {
    XEvent e;
    // Returns at once and leaves other events queued, so an owner that never answers costs five
    // seconds, not a hang.
    if (!XCheckTypedWindowEvent(display_, w, SelectionNotify, &e)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // No property means that the clipboard has no owner or that the owner cannot give UTF-8.
    if (e.xselection.property == None) break;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 4-byte units, so up to 4 MiB are read.
    if (XGetWindowProperty(display_, w, into, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8) {
      text = std::string(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    break;
  }
  XDestroyWindow(display_, w);
  XFlush(display_);
  return text;
}

bool VirtualDisplay::OfferClipboard(const std::string& text) {
  StopOffer();
  Display* own = XOpenDisplay(name_.c_str());
  if (!own) return false;
  Window w = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(own, "CLIPBOARD", False);
  XSetSelectionOwner(own, clipboard, w, CurrentTime);
  XSync(own, False);
  // The server does not report a refused claim, so the owner is read back after the sync.
  if (XGetSelectionOwner(own, clipboard) != w) {
    XCloseDisplay(own);
    return false;
  }
  // StopOffer above left the flag true, and the new thread would end at once if it were not
  // cleared first.
  stopOffer_ = false;
  // Answers requests for the text on a connection of its own until asked
  // to stop or another client takes the clipboard.
  offer_ = std::thread([this, own, w, text] {
    // From here the thread owns the connection and the window and frees both at its end; text is
    // its own copy, so the caller's string may go.
    const Atom utf8 = XInternAtom(own, "UTF8_STRING", False);
    const Atom targets = XInternAtom(own, "TARGETS", False);
    while (!stopOffer_) {
      // XNextEvent would block on an empty queue and the thread would miss stopOffer_, which
      // StopOffer waits on.
      if (!XPending(own)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      XEvent e;
      XNextEvent(own, &e);
      if (e.type == SelectionClear) break;
      if (e.type != SelectionRequest) continue;
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = r.requestor;
      reply.selection = r.selection;
      reply.target = r.target;
      reply.time = r.time;
      // Older clients may name no property; the target's name then serves as one.
      reply.property = r.property ? r.property : r.target;
      if (r.target == targets) {
        const Atom offered[] = {targets, utf8, XA_STRING};
        XChangeProperty(own, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 3);
      } else if (r.target == utf8 || r.target == XA_STRING) {
        XChangeProperty(own, r.requestor, reply.property, r.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
      } else {
        // Tells the requestor that this form is not offered, instead of leaving it to wait.
        reply.property = None;
      }
      // Sent after the property is written, because the requestor reads it as soon as this
      // arrives.
      XSendEvent(own, r.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
      XFlush(own);
    }
    XDestroyWindow(own, w);
    XCloseDisplay(own);
  });
  return true;
}

void VirtualDisplay::StopOffer() {
  stopOffer_ = true;
  // A thread that ended by itself after losing the clipboard still has to be joined: assigning a
  // new one to offer_ while it is joinable would end the process.
  if (offer_.joinable()) offer_.join();
}
