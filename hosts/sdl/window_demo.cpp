// A few platform controls in the desktop window, run through the
// application framework: an edit field that takes typing, three word
// buttons that fill it, and Ctrl+C / Ctrl+V (accelerators) that copy its
// text to the clipboard and paste the clipboard's text over it. Not part of
// the product; the desktop test drives it.
//
//   window_demo [--scale N] [--save FILE]
//
// With --save the document writes the field's last text (UTF-8) to FILE
// when it is destroyed, which is how a test sees that closing the window
// shut the program down the framework's way.

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/device/accelerators.h"
#include "platform/fw/doc_template.h"
#include "platform/fw/document.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/view.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/gfx.h"
#include "platform/sys/code_page.h"
#include "platform/sys/resources.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"

namespace {

constexpr uint32_t kResource = 128;
constexpr UINT kCopy = 57634, kPaste = 57637;
constexpr int kIdField = 10;
constexpr int kIdFirstWord = 20;
constexpr int kIdStatus = 30;
const char16_t* const kWords[] = {u"bond", u"equity", u"yield"};

const StringResource kStrings[] = {
    {kResource, u"Window demo\n\nWindow demo\n\n\nDemo.Document\nDemo Document"},
};

std::string savePath;

// Like the reader, the demo ends at once on SIGINT or SIGTERM before its
// window is up (the host sets this aside while it runs).
void EndAtOnce(int) { _exit(4); }

class DemoDoc : public CDocument {
 public:
  ~DemoDoc() override {
    if (savePath.empty()) return;
    std::string utf8(text.size() * 3 + 1, '\0');
    utf8.resize(Utf16ToUtf8Bounded(text, utf8.data(), utf8.size()));
    if (FILE* f = std::fopen(savePath.c_str(), "wb")) {
      std::fwrite(utf8.data(), 1, utf8.size(), f);
      std::fclose(f);
    }
  }
  std::u16string text;
};

class DemoView : public CView {
 public:
  ~DemoView() override { DestroyWindow(this); }
  void OnInitialUpdate() override;
  bool HandleCommand(UINT id, UINT code) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<DemoView> kMessages[];
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnEraseBackground(WPARAM wParam, LPARAM lParam);
  void Keep() { static_cast<DemoDoc*>(GetDocument())->text = GetWindowTextString(field_); }

  HWND field_ = nullptr;
  HWND status_ = nullptr;
};

const MessageEntry<DemoView> DemoView::kMessages[] = {
    {WM_COMMAND, &DemoView::OnCommand},
    {WM_ERASEBKGND, &DemoView::OnEraseBackground},
};

WINDOW_PROC_FROM_TABLE(DemoView, CView)

void DemoView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  const uint32_t child = WS_CHILD | WS_VISIBLE;
  CreateWindow(kStaticClass, u"Word:", child | SS_LEFT, 6, 10, 40, 16, this, 0);
  field_ = CreateWindow(kEditClass, u"", child | WS_BORDER | ES_AUTOHSCROLL, 48, 8, 184, 20, this,
                        kIdField);
  for (int i = 0; i < 3; ++i) {
    CreateWindow(kButtonClass, kWords[i], child | BS_PUSHBUTTON, 6 + i * 78, 40, 72, 26, this,
                 kIdFirstWord + i);
  }
  status_ = CreateWindow(kStaticClass, u"Ctrl+C copies, Ctrl+V pastes", child | SS_LEFT, 6, 76,
                         226, 16, this, kIdStatus);
  SetFocus(field_);
}

bool DemoView::HandleCommand(UINT id, UINT) {
  if (id != kCopy && id != kPaste) return false;
  SendMessage(field_, EM_SETSEL, 0, -1);
  SendMessage(field_, id == kCopy ? WM_COPY : WM_PASTE, 0, 0);
  SetWindowText(status_, id == kCopy ? u"Copied" : u"Pasted");
  Keep();
  return true;
}

LRESULT DemoView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return CView::WindowProc(WM_COMMAND, wParam, lParam);
  const int id = LOWORD(wParam);
  if (id == kIdField && HIWORD(wParam) == EN_CHANGE) Keep();
  if (id >= kIdFirstWord && id < kIdFirstWord + 3 && HIWORD(wParam) == BN_CLICKED) {
    SetWindowText(field_, kWords[id - kIdFirstWord]);
    SetFocus(field_);
    Keep();
  }
  return 0;
}

LRESULT DemoView::OnEraseBackground(WPARAM wParam, LPARAM) {
  RECT c;
  GetClientRect(this, &c);
  FillSolidRect(reinterpret_cast<HDC>(wParam), &c, RGB(255, 255, 255));
  return 1;
}

class DemoApp : public CWinApp {
 public:
  bool InitInstance() override {
    AddDocTemplate(MakeSingleDocTemplate<DemoDoc, CFrameWnd, DemoView>(kResource));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return false;
    ShowWindow(GetMainWnd(), SW_SHOW);
    UpdateWindow(GetMainWnd());
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  SdlOptions options;
  options.title = "Window demo";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      options.scale = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
      savePath = argv[++i];
    } else {
      std::fprintf(stderr, "usage: window_demo [--scale N] [--save FILE]\n");
      return 2;
    }
  }
  const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', static_cast<uint16_t>(kCopy)},
                        {FVIRTKEY | FCONTROL, 'V', static_cast<uint16_t>(kPaste)}};
  if (RegisterStringTable(kStrings, 1) != ResourceResult::kOk ||
      !RegisterAccelerators(kResource, keys, 2)) {
    std::fprintf(stderr, "window_demo: cannot register its resources\n");
    return 1;
  }
  std::signal(SIGINT, EndAtOnce);
  std::signal(SIGTERM, EndAtOnce);
  std::string error;
  std::unique_ptr<SdlHost> host = SdlHost::Create(options, &error);
  if (!host) {
    std::fprintf(stderr, "window_demo: %s\n", error.c_str());
    return 1;
  }
  if (!host->ScaleNotice().empty()) {
    std::fprintf(stderr, "window_demo: %s\n", host->ScaleNotice().c_str());
  }
  DemoApp app;
  const int code = RunApplication(host.get());
  std::printf("presentations %llu\n", static_cast<unsigned long long>(host->Presentations()));
  return code;
}
