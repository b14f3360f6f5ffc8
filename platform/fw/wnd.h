#pragma once
// The framework's window class: a window that is also a command target.
//
// A WM_COMMAND that reaches CWnd's procedure (a derived class's message
// table did not take it) is routed through OnCmdMsg; what no handler takes
// goes on to the default handling.

#include "platform/fw/cmd_target.h"
#include "platform/win/window.h"

class CWnd : public Window, public CCmdTarget {
 public:
  // Sends msg to every descendant of this window: children topmost first,
  // each child's own descendants (with deep) before its next sibling. Every
  // window is a permanent object here, so onlyPermanent changes nothing.
  void SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, bool deep = true,
                                bool onlyPermanent = false);
  // The framework window behind a handle, or null for none (or a window
  // that is no framework window).
  static CWnd* FromHandle(HWND hwnd);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};
