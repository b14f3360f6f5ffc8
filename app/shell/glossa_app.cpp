/*
 * Registers the document, frame and view classes as one template, which must come before the shell
 * command that opens a document from it, then shows the main window; at exit a failed save turns a
 * zero code into 1.
 */
#include "app/shell/glossa_app.h"

#include <memory>

#include "app/resources/ui_resources.h"
#include "app/shell/glossa_doc.h"
#include "app/shell/glossa_view.h"
#include "app/shell/main_frame.h"
#include "platform/fw/frame_wnd.h"
#include "platform/win/paint.h"

// Control hosting is left out: nothing of the program needs it.
bool GlossaApp::InitInstance() {
  SetRegistryKey(u"QRL");
  AddDocTemplate(std::make_unique<CSingleDocTemplate>(
      kMainResource, RuntimeClassOf<GlossaDoc, CDocument>("GlossaDoc"),
      RuntimeClassOf<CMainFrame, CFrameWnd>("CMainFrame"),
      RuntimeClassOf<GlossaView, CView>("GlossaView")));
  CCommandLineInfo info;
  ParseCommandLine(info);
  if (!ProcessShellCommand(info)) return false;
  ShowWindow(GetMainWnd(), SW_SHOW);
  UpdateWindow(GetMainWnd());
  return true;
}

int GlossaApp::ExitInstance() {
  const int code = CWinApp::ExitInstance();
  // A non-zero code from the base class is kept.
  return code == 0 && DocumentSavesFailed() ? 1 : code;
}
