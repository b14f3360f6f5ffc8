/*
 * Turns paint messages into OnDraw calls and offers commands to the view before its document.
 */
#include "platform/fw/view.h"

#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

// Runs while the object is still a CView, so virtual calls during destruction cannot reach derived
// overrides.
CView::~CView() { DestroyWindow(this); }

void CView::OnInitialUpdate() { InvalidateRect(this, nullptr, true); }

void CView::OnDraw(HDC) {}

bool CView::OnCmdMsg(UINT id, UINT code) {
  if (HandleCommand(id, code)) return true;
  return document_ && document_->OnCmdMsg(id, code);
}

LRESULT CView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PaintScope paint(this);
    if (paint.Dc()) OnDraw(paint.Dc());
    return 0;
  }
  return CWnd::WindowProc(msg, wParam, lParam);
}
