#pragma once
// The application object: one document template (GlossaDoc, CMainFrame,
// GlossaView, resource 128), the command line processed into a new document,
// and the main window shown.

#include "platform/fw/win_app.h"

class GlossaApp : public CWinApp {
 public:
  GlossaApp() = default;
  bool InitInstance() override;
  // The loop's exit code, or 1 when the document could not write its files.
  int ExitInstance() override;
};
