#include "platform/fw/view.h"

#include "platform/win/paint.h"

CView::~CView() { DestroyWindow(this); }

void CView::OnInitialUpdate() { InvalidateRect(this, nullptr, true); }

void CView::OnDraw(HDC) {}

bool CView::OnCmdMsg(UINT id, UINT code) {
  if (HandleCommand(id, code)) return true;
  return document_ && document_->OnCmdMsg(id, code);
}

LRESULT CView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(this, &ps);
    OnDraw(dc);
    EndPaint(this, &ps);
    return 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
