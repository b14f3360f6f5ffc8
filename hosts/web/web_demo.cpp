// A few of the platform's controls on the device screen under the web host,
// for trying the host without the program: an edit field, a button that
// counts its clicks and a line that echoes both. Not part of the product.
//
//   web_demo [--port N]
//
// Prints the page's address; GET /state gives {"text":..., "clicks":N,
// "panel":0|1}. Ends on SIGINT or SIGTERM.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hosts/web/web_host.h"
#include "platform/controls/button.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/file_system.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// These ids come back in the low word of wParam with WM_COMMAND, which is how WindowProc tells the
// controls apart.
constexpr int kIdEdit = 10;
constexpr int kIdButton = 11;
constexpr int kIdEcho = 12;

// UTF-16 to a JSON string body (quotes and backslashes escaped).
std::string Json(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair into one code point before it is written as UTF-8: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The bound on i keeps a high half at the very end
    // from reading past the text.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c < 0x20) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      AppendUtf8(&out, c);
    }
  }
  return out;
}

// A parent window whose child controls report to it by WM_COMMAND. It keeps only the click count
// itself; the text is read from the edit field whenever it is needed, so the two cannot drift
// apart.
class DemoWindow : public Window {
 public:
  // Call it after Create, since the children take this window as their parent. Echo comes after
  // both controls exist because it reads one and writes the other.
  void Setup() {
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    CreateWindow(kStaticClass, u"Type here:", child | SS_LEFT, 8, 10, 80, 16, this, 0);
    edit_ = CreateWindow(kEditClass, u"", child | WS_BORDER | ES_AUTOHSCROLL, 8, 28, 224, 22, this,
                         kIdEdit);
    CreateWindow(kButtonClass, u"Count", child | BS_PUSHBUTTON, 8, 60, 80, 26, this, kIdButton);
    echo_ = CreateWindow(kStaticClass, u"", child | SS_LEFT, 8, 96, 224, 40, this, kIdEcho);
    Echo();
    SetFocus(edit_);
  }

  // The web host runs this as a task on the message loop's thread, so it can read the controls and
  // the count without a lock.
  std::string State() const {
    return "{\"text\":\"" + Json(GetWindowTextString(edit_)) + "\",\"clicks\":" +
           std::to_string(clicks_) + ",\"panel\":" + (IsInputPanelUp() ? "1" : "0") + "}";
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_ERASEBKGND) {
      RECT c;
      GetClientRect(this, &c);
      FillSolidRect(reinterpret_cast<HDC>(wParam), &c, RGB(255, 255, 255));
      // Nonzero tells the caller that the ground has been erased.
      return 1;
    }
    if (msg == WM_PAINT) {  // the ground is all there is; no caption
      PAINTSTRUCT ps;
      BeginPaint(this, &ps);
      EndPaint(this, &ps);
      return 0;
    }
    if (msg == WM_COMMAND) {
      if (LOWORD(wParam) == kIdButton && HIWORD(wParam) == BN_CLICKED) ++clicks_;
      // Other notices from the edit field leave its text as it was, so the echo is not rewritten
      // for them.
      if (LOWORD(wParam) == kIdEdit && HIWORD(wParam) != EN_CHANGE) return 0;
      Echo();
      return 0;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }

 private:
  void Echo() {
    std::u16string line = u"Clicks: ";
    // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
    for (char c : std::to_string(clicks_)) line.push_back(static_cast<char16_t>(c));
    SetWindowText(echo_, line + u"\nText: " + GetWindowTextString(edit_));
  }

  HWND edit_ = nullptr;
  HWND echo_ = nullptr;
  int clicks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultWebPort;
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    // A --port with nothing after it falls through to the usage text and exit code 2.
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      const long value = std::strtol(argv[++i], &end, 10);
      // Trailing characters, as in 80x, leave end short of the zero. A number too large for long
      // comes back as its limit and fails the range test.
      if (*end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "web_demo: --port takes a number 0 ... 65535\n");
        return 2;
      }
      port = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: web_demo [--port N]\n");
      return 2;
    }
  }
  WebHost host;
  // Comes before Start because it blocks the signals in this thread, and threads started later
  // inherit that mask; the signals are then left for the thread that waits for them.
  host.QuitOnTerminationSignals();
  const WebStartResult started = host.Start(port);
  if (started != WebStartResult::kOk) {
    std::fprintf(stderr, "web_demo: %s\n", WebStartMessage(started, port).c_str());
    return 1;
  }

  if (!InstallDeviceChrome()) return 1;
  DemoWindow demo;
  RECT area = WorkArea();
  if (!demo.Create(kStaticClass, u"Web host", WS_VISIBLE, area, nullptr, 0)) return 1;
  demo.Setup();
  // Set before the loop runs, so no state request finds it half assigned. The lambda refers to
  // demo, which outlives the loop.
  host.SetStateProvider([&demo] { return demo.State(); });
  std::printf("%s\n", host.Address().c_str());
  // Output to a pipe is buffered in full, and the loop runs until the end, so a script waiting for
  // the address would otherwise not see it.
  std::fflush(stdout);
  RunMessageLoop(&host);
  host.Stop();
  return 0;
}
