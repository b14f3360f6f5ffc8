#pragma once
// The framework's application object and the program's run.
//
// A program makes exactly one object of a class derived from CWinApp, with
// static storage; it overrides InitInstance (the start-up operation) and
// there registers its document template and lets the framework process the
// command line, which makes the document, the frame and the view:
//
//   bool GlossaApp::InitInstance() {
//     SetRegistryKey(u"QRL");
//     AddDocTemplate(MakeSingleDocTemplate<GlossaDoc, CMainFrame, GlossaView>(128));
//     CCommandLineInfo info;
//     ParseCommandLine(info);
//     if (!ProcessShellCommand(info)) return false;
//     ShowWindow(GetMainWnd(), SW_SHOW);
//     UpdateWindow(GetMainWnd());
//     return true;
//   }
//
// RunApplication(host) runs it: the device's chrome is put up, the host
// becomes the one every loop (and every message box, the document's
// construction included) takes input from, InitInstance runs, then the
// message loop. Key presses that the main frame's accelerator table names
// become commands to the frame before they reach any window (not while the
// frame is disabled, as under a message box). When the loop ends (the frame
// closed, WM_QUIT, or the host's input ended) the open document is closed
// (view, then document, are destroyed) and RunApplication returns
// ExitInstance's exit code.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fw/cmd_target.h"
#include "platform/fw/doc_template.h"
#include "platform/win/host.h"

class CFrameWnd;

// The framework's command-line record.
struct CCommandLineInfo {
  enum ShellCommand { FileNew, FileOpen };
  ShellCommand shellCommand = FileNew;
  std::u16string fileName;
};

class CWinApp : public CCmdTarget {
 public:
  // Becomes the program's application object (the last one made is). An
  // empty name makes message boxes take the document's window title.
  explicit CWinApp(std::u16string_view appName = u"");
  ~CWinApp() override;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The start-up operation: true to run, false to end the program at once.
  // The base returns true.
  virtual bool InitInstance();
  // Called when the loop has ended and the document is destroyed; returns
  // the program's exit code. The base returns the loop's exit code.
  virtual int ExitInstance();

  void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
  CSingleDocTemplate* GetDocTemplate() const { return template_.get(); }
  // Keeps the company key under which per-application settings would live.
  void SetRegistryKey(std::u16string_view company) { registryKey_ = std::u16string(company); }
  const std::u16string& GetRegistryKey() const { return registryKey_; }

  // The program's arguments (after the program name), for ParseCommandLine.
  void SetCommandLine(std::vector<std::u16string> arguments) { arguments_ = std::move(arguments); }
  // A first argument that is no option (not starting with '-' or '/') names
  // a file to open; otherwise a new document is asked for.
  void ParseCommandLine(CCommandLineInfo& info) const;
  // FileNew: OnFileNew, true when it made the main window. FileOpen is
  // refused (false): no document is read from a file.
  bool ProcessShellCommand(const CCommandLineInfo& info);
  // Opens a new document through the template.
  void OnFileNew();

  CFrameWnd* GetMainWnd() const { return mainWnd_; }
  void SetMainWnd(CFrameWnd* frame) { mainWnd_ = frame; }
  const std::u16string& GetAppName() const { return appName_; }
  // The loop's exit code, once it has ended.
  int GetLoopExitCode() const { return loopExitCode_; }

 private:
  friend int RunApplication(Host* host);
  std::u16string appName_;
  std::u16string registryKey_;
  std::vector<std::u16string> arguments_;
  std::unique_ptr<CSingleDocTemplate> template_;
  CFrameWnd* mainWnd_ = nullptr;
  int loopExitCode_ = 0;
};

// The application object, or null.
CWinApp* GetApp();
// The application's main frame, or null.
CFrameWnd* GetMainFrame();

// Runs the application object with host (see above). Returns its exit code;
// 1 when there is no application object or InitInstance returned false.
int RunApplication(Host* host);

// The framework's message box: owned by the main frame, captioned with the
// application's name (or the document's window title). MB_OKCANCEL (1)
// gives OK and Cancel. Returns IDOK, IDCANCEL, or 0 when no host can
// answer.
int AppMessageBox(std::u16string_view text, UINT type = 0);

// Ends the program at once with exitCode through the run-time library's
// normal exit (registered exit handlers run); for start-up failures.
[[noreturn]] void EndProgram(int exitCode);

// Registers the frame's and the view's window classes (done by LoadFrame).
bool RegisterFrameworkClasses();
