/*
 * Routes commands to handlers before default window handling, and finds framework windows from
 * handles.
 */
#include "platform/fw/wnd.h"

#include "platform/win/queue.h"

LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // For example, wParam 0x00010080 gives id 0x80 and code 1.
  if (msg == WM_COMMAND && OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) return 0;
  return Window::WindowProc(msg, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT msg, WPARAM wParam, LPARAM lParam, bool deep, bool) {
  ::SendMessageToDescendants(this, msg, wParam, lParam, deep);
}

CWnd* CWnd::FromHandle(HWND hwnd) { return dynamic_cast<CWnd*>(AsWindow(hwnd)); }
