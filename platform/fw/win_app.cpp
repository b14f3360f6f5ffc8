/*
 * Runs the registered application from start-up to exit and filters its keyboard input.
 * RunApplication wraps the given host in AcceleratingHost, so key presses meet the accelerator
 * check before the message loop sees them. The shared state is currentApp: the constructor sets
 * it, and GetMainFrame, AppMessageBox and RunApplication reach the application through it. An
 * application object must therefore exist before RunApplication is called, or the run ends with 1.
 */
#include "platform/fw/win_app.h"

#include <cstdio>
#include <cstdlib>

#include "platform/controls/message_box.h"
#include "platform/device/accelerators.h"
#include "platform/device/device.h"
#include "platform/fw/frame_wnd.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

CWinApp* currentApp = nullptr;

// The host as the application's loops see it: key presses that the main
// frame's accelerators name become commands before any window sees them.
class AcceleratingHost : public Host {
 public:
  explicit AcceleratingHost(Host* inner) : inner_(inner) {}

  void Present(const Surface& screen) override { inner_->Present(screen); }

  bool NextEvent(HostEvent* event) override { return WaitEvent(event, kNoDeadline); }

  uint64_t Now() const override { return inner_->Now(); }

  bool WaitEvent(HostEvent* event, uint64_t deadlineMs) override {
    for (;;) {
      if (!inner_->WaitEvent(event, deadlineMs)) return false;
      // A translated key is swallowed: the loop waits again with the same deadlineMs, and the
      // caller gets the next event that is no accelerator.
      if (event->kind != HostEvent::kKeyDown || !Translate(event->key)) return true;
      // The command has run: handle what it posted and paint, as the loop
      // would before asking for input again.
      ProcessPendingMessages();
      inner_->Present(ScreenSurface());
    }
  }

 private:
  static bool Translate(uint32_t key) {
    CFrameWnd* frame = GetMainFrame();
    if (!frame || !IsWindow(frame) || !IsWindowEnabled(frame) || !IsWindowVisible(frame)) {
      return false;
    }
    return TranslateAccelerator(frame, frame->GetAccelerators(), WM_KEYDOWN, key, 1);
  }

  Host* inner_;
};

}  // namespace

CWinApp::CWinApp(std::u16string_view appName) : appName_(appName) { currentApp = this; }

CWinApp::~CWinApp() {
  // Goes before currentApp is cleared, so code run by the template's destruction can still find
  // the application through GetApp.
  template_.reset();
  if (currentApp == this) currentApp = nullptr;
}

bool CWinApp::InitInstance() { return true; }

int CWinApp::ExitInstance() { return loopExitCode_; }

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate) {
  template_ = std::move(docTemplate);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) const {
  info = CCommandLineInfo();
  // The first match wins: "-x", "a.txt", "b.txt" gives FileOpen with "a.txt", and "b.txt" is
  // ignored. Without a match the reset record stays at FileNew.
  for (const std::u16string& argument : arguments_) {
    if (argument.empty() || argument[0] == u'-' || argument[0] == u'/') continue;
    info.shellCommand = CCommandLineInfo::FileOpen;
    info.fileName = argument;
    return;
  }
}

bool CWinApp::ProcessShellCommand(const CCommandLineInfo& info) {
  if (info.shellCommand != CCommandLineInfo::FileNew) return false;
  OnFileNew();
  // OnFileNew reports nothing, so the main window's presence serves as the result.
  return mainWnd_ != nullptr;
}

void CWinApp::OnFileNew() {
  if (template_) template_->OpenDocumentFile(nullptr);
}

CWinApp* GetApp() { return currentApp; }

CFrameWnd* GetMainFrame() { return currentApp ? currentApp->GetMainWnd() : nullptr; }

int RunApplication(Host* host) {
  CWinApp* app = GetApp();
  if (!app || !host) return 1;
  InstallDeviceChrome();
  Host* previous = CurrentHost();
  AcceleratingHost accelerating(host);
  SetCurrentHost(&accelerating);
  int code = 1;
  if (app->InitInstance()) {
    app->loopExitCode_ = RunMessageLoop(&accelerating);
    SetCurrentHost(&accelerating);  // the document's shut-down may still ask
    if (CSingleDocTemplate* t = app->GetDocTemplate()) t->CloseDocument(false);
    ProcessPendingMessages();
    if (CSingleDocTemplate* t = app->GetDocTemplate()) t->ReleaseClosedFrames();
    code = app->ExitInstance();
  } else if (CSingleDocTemplate* t = app->GetDocTemplate()) {
    // A failed InitInstance may already have opened a document, so it is closed here too;
    // ExitInstance is not called and code stays 1.
    t->CloseDocument(false);
    t->ReleaseClosedFrames();
  }
  // The wrapper is a local object, so the earlier host must be current again before it goes out of
  // scope.
  SetCurrentHost(previous);
  return code;
}

int AppMessageBox(std::u16string_view text, UINT type) {
  std::u16string caption;
  if (CWinApp* app = GetApp()) {
    caption = app->GetAppName();
    if (caption.empty() && app->GetDocTemplate()) {
      app->GetDocTemplate()->GetDocString(&caption, CSingleDocTemplate::windowTitle);
    }
  }
  return MessageBox(GetMainFrame(), text, caption, type);
}

void EndProgram(int exitCode) {
  std::fflush(nullptr);
  std::exit(exitCode);
}
