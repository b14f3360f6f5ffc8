// Screenshots of the HTML viewer control: each page given is written into a
// 210 x 180 control on the 240 x 320 screen, as the Lookup page places it,
// and the screen is saved as PNG. Not part of the product; pictures to look
// at (html_shots.sh makes the pages of real dictionary entries).
//
//   html_shots --device FOLDER --out FOLDER [--zoom N] PAGE.html ...
//
// For each PAGE.html it writes PAGE-zN.png (the page from its top), and when
// the page scrolls PAGE-zN-end.png (scrolled to its end) and
// PAGE-zN-select.png (a word double-tapped and a drag across two lines).
// Pictures are read from the device folder.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/static_control.h"
#include "platform/gfx/gfx.h"
#include "platform/html/html_control.h"
#include "platform/sys/device_file_system.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

constexpr COLORREF kPageGreen = RGB(0, 65, 0);
constexpr RECT kControlRect{20, 25, 230, 205};
// The page builder hands the control pieces cut at every '&'; here they are
// cut at a fixed length, which splits tags and characters as well.
constexpr size_t kPieceBytes = 61;

// The screen behind the control, painted as a page ground.
class Ground : public Window {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(this, &ps);
      FillSolidRect(dc, &ps.rcPaint, kPageGreen);
      EndPaint(this, &ps);
      return 0;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
};

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

bool Shot(const std::string& path) {
  ProcessPendingMessages();
  const int result = WritePng(ScreenSurface(), path);
  if (result != kPngOk) {
    std::fprintf(stderr, "html_shots: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

void PenAt(HostEvent::Kind kind, int x, int y) {
  DeliverHostEvent(HostEvent{kind, kControlRect.left + x, kControlRect.top + y});
}

}  // namespace

int main(int argc, char** argv) {
  std::string device, out = ".";
  int zoom = 1;
  std::vector<std::string> pages;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--device" && i + 1 < argc) {
      device = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--zoom" && i + 1 < argc) {
      zoom = std::atoi(argv[++i]);
    } else {
      pages.push_back(a);
    }
  }
  if (device.empty() || pages.empty()) {
    std::fprintf(stderr, "usage: html_shots --device FOLDER --out FOLDER [--zoom N] PAGE.html...\n");
    return 2;
  }
  DeviceFileSystem fs(device);
  if (!fs.IsUsable()) {
    std::fprintf(stderr, "html_shots: %s is no folder\n", device.c_str());
    return 1;
  }
  SetCurrentFileSystem(&fs);
  InitHtmlControl(nullptr);
  Ground ground;
  ground.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, kScreenWidth, kScreenHeight}, nullptr, 0);
  HWND control = CreateWindow(kHtmlControlClass, u"", 0x50000004, kControlRect.left,
                              kControlRect.top, kControlRect.right - kControlRect.left,
                              kControlRect.bottom - kControlRect.top, &ground, 4130);
  SendMessage(control, DTM_ENABLESCRIPTING, 0, 0);
  SendMessage(control, DTM_ZOOMLEVEL, 0, zoom);
  SendMessage(control, DTM_ENABLECLEARTYPE, 0, 0);
  int failures = 0;
  for (const std::string& page : pages) {
    std::string html;
    if (!ReadWhole(page, &html)) {
      std::fprintf(stderr, "html_shots: cannot read %s\n", page.c_str());
      ++failures;
      continue;
    }
    SendMessage(control, DTM_CLEAR, 0, 0);
    for (size_t at = 0; at < html.size(); at += kPieceBytes) {
      const std::string piece = html.substr(at, kPieceBytes);
      SendMessage(control, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(piece.c_str()));
    }
    SendMessage(control, DTM_ENDOFSOURCE, 0, 0);
    const std::string stem = out + "/" + BaseName(page) + "-z" + std::to_string(zoom);
    if (!Shot(stem + ".png")) ++failures;
    const PageLayout* layout = HtmlControlLayout(control);
    RECT client;
    GetClientRect(control, &client);
    if (layout && layout->Height() > client.bottom) {
      // A word double-tapped near the top, then a drag across two lines.
      PenAt(HostEvent::kPenDown, 40, 60);
      PenAt(HostEvent::kPenUp, 40, 60);
      PenAt(HostEvent::kPenDown, 40, 60);
      PenAt(HostEvent::kPenUp, 40, 60);
      if (!Shot(stem + "-word.png")) ++failures;
      PenAt(HostEvent::kPenDown, 30, 90);
      PenAt(HostEvent::kPenMove, 90, 110);
      PenAt(HostEvent::kPenMove, 120, 120);
      PenAt(HostEvent::kPenUp, 120, 120);
      if (!Shot(stem + "-select.png")) ++failures;
      SendMessage(control, WM_VSCROLL, SB_BOTTOM, 0);
      if (!Shot(stem + "-end.png")) ++failures;
    }
  }
  DestroyWindow(control);
  DestroyWindow(&ground);
  ProcessPendingMessages();
  SetCurrentFileSystem(nullptr);
  return failures == 0 ? 0 : 1;
}
