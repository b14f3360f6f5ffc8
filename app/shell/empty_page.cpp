#include "app/shell/empty_page.h"

#include "app/shell/shell_messages.h"
#include "platform/gfx/draw.h"
#include "platform/win/paint.h"

const MessageEntry<EmptyPage> EmptyPage::kMessages[] = {
    {WM_PAINT, &EmptyPage::OnPaint},
    {UM_LAYOUT, &EmptyPage::OnLayout},
};

WINDOW_PROC_FROM_TABLE(EmptyPage, CWnd)

EmptyPage::~EmptyPage() { DestroyWindow(this); }

LRESULT EmptyPage::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(this, &ps);
  RECT client;
  GetClientRect(this, &client);
  FillSolidRect(dc, &client, kDarkGreen);
  EndPaint(this, &ps);
  return 0;
}

LRESULT EmptyPage::OnLayout(WPARAM wParam, LPARAM) {
  if (wParam == 0) InvalidateRect(this, nullptr, true);
  return 1;
}
