/*
 * Fills its window with plain dark green, taking paint and layout messages through a message
 * table.
 */
#include "app/shell/empty_page.h"

#include "app/shell/shell_messages.h"
#include "platform/gfx/draw.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

const MessageEntry<EmptyPage> EmptyPage::kMessages[] = {
    {WM_PAINT, &EmptyPage::OnPaint},
    {UM_LAYOUT, &EmptyPage::OnLayout},
};

WINDOW_PROC_FROM_TABLE(EmptyPage, CWnd)

EmptyPage::~EmptyPage() { DestroyWindow(this); }

LRESULT EmptyPage::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  if (!paint.Dc()) return 0;
  RECT client;
  GetClientRect(this, &client);
  FillSolidRect(paint.Dc(), &client, kDarkGreen);
  return 0;
}

// Only a wParam of zero asks for a repaint of the whole window; the answer is 1 either way.
LRESULT EmptyPage::OnLayout(WPARAM wParam, LPARAM) {
  if (wParam == 0) InvalidateRect(this, nullptr, true);
  return 1;
}
