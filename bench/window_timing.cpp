// Times a program's desktop window from outside, as the X server sees it.
//
//   window_timing [--keys N] [--click X Y] [--idle SECONDS] -- PROGRAM ARGS...
//
// Starts PROGRAM on $DISPLAY (a display without a window manager, such as a
// fresh Xvfb) and prints, one figure a line:
//   first-frame-ms  from the start of PROGRAM to the first window contents
//                   that are not all black (the server's Damage extension
//                   says when the window was drawn; its middle row is then
//                   read back)
//   first-frame-kib PROGRAM's peak resident memory at that moment
// With --keys N it then clicks at window point X, Y (the field to type in),
// and presses N keys through the XTest extension, one at a time, a letter
// and BackSpace in turn, each after the window has been quiet for 40 ms, and
// prints for each key the time from the key event to the first change of
// the window's pixels (key-ms, one line a key) and their median
// (key-ms-median). With --idle it then leaves the program alone for SECONDS
// and prints the processor time it used meanwhile (idle-cpu-ms). Last comes
// the peak resident memory of the whole run (peak-kib); PROGRAM is then
// ended with SIGTERM.
//
// Exit code 0, or 1 with a reason on standard error when the window never
// showed or a key changed nothing within a second (with WINDOW_TIMING_DUMP
// naming a file, the window's picture is then written there as a PPM).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Options {
  int keys = 0;
  int clickX = -1, clickY = -1;
  double idleSeconds = 0;
  std::vector<char*> program;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keys" && i + 1 < argc) {
      o->keys = std::atoi(argv[++i]);
    } else if (arg == "--click" && i + 2 < argc) {
      o->clickX = std::atoi(argv[++i]);
      o->clickY = std::atoi(argv[++i]);
    } else if (arg == "--idle" && i + 1 < argc) {
      o->idleSeconds = std::atof(argv[++i]);
    } else {
      return false;
    }
  }
  for (++i; i < argc; ++i) o->program.push_back(argv[i]);
  o->program.push_back(nullptr);
  return o->program.size() > 1;
}

pid_t Start(std::vector<char*>& argv) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  execvp(argv[0], argv.data());
  _exit(127);
}

// A field of /proc/PID/status in KiB (VmHWM: the peak resident set).
long StatusKib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') {
      return std::atol(line.c_str() + n + 1);
    }
  }
  return -1;
}

// User plus system time of PID in milliseconds.
double CpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long ticks = 0;
  // After the name: state is field 3; utime and stime are 14 and 15.
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i >= 14) ticks += std::atol(f.c_str());
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Watcher {
 public:
  explicit Watcher(Display* d) : d_(d) {
    int error = 0;
    if (!XDamageQueryExtension(d_, &damageEvent_, &error)) damageEvent_ = -1;
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
    XSync(d_, False);
  }
  bool HasDamage() const { return damageEvent_ >= 0; }
  Window window() const { return window_; }

  // Waits up to ms for the next event of interest: the program's window
  // mapped or drawn. True when one came; *drawn when the window was drawn.
  bool Wait(double ms, bool* drawn) {
    *drawn = false;
    const auto start = Clock::now();
    for (;;) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        if (e.type == MapNotify && !window_ && e.xmap.event == DefaultRootWindow(d_)) {
          window_ = e.xmap.window;
          damage_ = XDamageCreate(d_, window_, XDamageReportNonEmpty);
          XFlush(d_);
          *drawn = true;  // it may have been drawn before the damage object existed
          return true;
        }
        if (e.type == damageEvent_ + XDamageNotify) {
          XDamageSubtract(d_, damage_, None, None);
          *drawn = true;
          return true;
        }
      }
      const double left = ms - MsSince(start);
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, static_cast<int>(left) + 1);
    }
  }

  // Drops every event until the window has been quiet for ms.
  void Settle(double ms) {
    bool drawn = false;
    while (Wait(ms, &drawn)) {
    }
  }

  // Writes the window as a binary PPM (for a look when a key changed
  // nothing).
  void Dump(const char* path) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, window_, &a)) return;
    XImage* image = XGetImage(d_, window_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    FILE* f = image ? std::fopen(path, "wb") : nullptr;
    if (f) {
      std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16),
                                        static_cast<unsigned char>(p >> 8),
                                        static_cast<unsigned char>(p)};
          std::fwrite(rgb, 1, 3, f);
        }
      }
      std::fclose(f);
    }
    if (image) XDestroyImage(image);
  }

  // True when a pixel of the window's middle row is not black.
  bool ShowsSomething() {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d_, window_, &a) || a.map_state != IsViewable) return false;
    XImage* row = XGetImage(d_, window_, 0, a.height / 2, a.width, 1, AllPlanes, ZPixmap);
    if (!row) return false;
    bool lit = false;
    for (int x = 0; x < a.width && !lit; ++x) lit = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
    return lit;
  }

 private:
  Display* d_;
  int damageEvent_ = -1;
  Window window_ = 0;
  Damage damage_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int Run(const Options& options) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_timing: cannot open the display $DISPLAY\n");
    return 1;
  }
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(d, &eventBase, &errorBase, &major, &minor)) {
    std::fprintf(stderr, "window_timing: the display has no XTest extension\n");
    return 1;
  }
  Watcher watcher(d);
  if (!watcher.HasDamage()) {
    std::fprintf(stderr, "window_timing: the display has no Damage extension\n");
    return 1;
  }
  std::vector<char*> argv = options.program;
  const auto start = Clock::now();
  const pid_t pid = Start(argv);
  const auto stop = [&](int code) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    XCloseDisplay(d);
    return code;
  };

  bool drawn = false;
  double firstMs = -1;
  while (firstMs < 0 && watcher.Wait(std::max(0.0, 15000 - MsSince(start)), &drawn)) {
    if (drawn && watcher.ShowsSomething()) firstMs = MsSince(start);
  }
  if (firstMs < 0) {
    std::fprintf(stderr, "window_timing: no window showed within 15 s\n");
    return stop(1);
  }
  std::printf("first-frame-ms %.2f\nfirst-frame-kib %ld\n", firstMs, StatusKib(pid, "VmHWM"));

  if (options.keys > 0) {
    const Window w = watcher.window();
    // As a window manager would: the keyboard to the window (a window
    // closed earlier may have left the focus nowhere). The desktop library
    // drops a click that comes within moments of the focus, as the click
    // that gave it: the click comes later.
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
    usleep(100000);
    XWarpPointer(d, None, w, 0, 0, 0, 0, std::max(1, options.clickX),
                 std::max(1, options.clickY));
    if (options.clickX >= 0) {
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
    }
    XFlush(d);
    watcher.Settle(200);
    const KeyCode letter = XKeysymToKeycode(d, XK_b);
    const KeyCode back = XKeysymToKeycode(d, XK_BackSpace);
    std::vector<double> times;
    for (int i = 0; i < options.keys; ++i) {
      const KeyCode key = i % 2 ? back : letter;
      const auto sent = Clock::now();
      XTestFakeKeyEvent(d, key, True, CurrentTime);
      XFlush(d);
      bool changed = false;
      while (!changed && watcher.Wait(1000 - MsSince(sent), &drawn)) changed = drawn;
      const double ms = MsSince(sent);
      XTestFakeKeyEvent(d, key, False, CurrentTime);
      XFlush(d);
      if (!changed) {
        std::fprintf(stderr, "window_timing: key %d changed nothing within a second\n", i + 1);
        if (const char* path = std::getenv("WINDOW_TIMING_DUMP")) watcher.Dump(path);
        return stop(1);
      }
      times.push_back(ms);
      std::printf("key-ms %.3f\n", ms);
      watcher.Settle(40);
    }
    std::printf("key-ms-median %.3f\n", Median(times));
  }
  if (options.idleSeconds > 0) {
    watcher.Settle(300);
    const double before = CpuMs(pid);
    usleep(static_cast<useconds_t>(options.idleSeconds * 1e6));
    std::printf("idle-cpu-ms %.0f\n", CpuMs(pid) - before);
  }
  std::printf("peak-kib %ld\n", StatusKib(pid, "VmHWM"));
  std::fflush(stdout);
  return stop(0);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr,
                 "usage: window_timing [--keys N] [--click X Y] [--idle SECONDS] -- PROGRAM "
                 "ARGS...\n");
    return 2;
  }
  return Run(options);
}
