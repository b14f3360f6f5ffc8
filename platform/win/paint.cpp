/*
 * Collects each window's invalid area and turns it, cut to the window's visible part, into clipped
 * device contexts. Update regions are kept in client coordinates and visible regions in screen
 * coordinates, so contexts carry an origin. InvalidateRect and ValidateRect grow and shrink the
 * update region, UpdateWindow paints at once, and BeginPaint takes the region over, after which
 * EndPaint must delete the context.
 */
#include "platform/win/paint.h"

#include "platform/win/window_system.h"

Surface& ScreenSurface() { return WindowSystem::Get().Screen(); }

void SetScreenSize(int width, int height) {
  WindowSystem& ws = WindowSystem::Get();
  ws.Screen().Resize(width, height);
  ws.Screen().Fill(kDesktopColor);
  ws.Expose(Region(ws.Screen().Bounds()));
}

bool InvalidateRect(HWND hwnd, const RECT* r, bool erase) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  RECT area = ws.LocalClientRect(w);
  if (r) IntersectRect(&area, &area, r);
  // Nothing of r lies in the client area: this still counts as success, but no erase is recorded.
  if (IsRectEmpty(&area)) return true;
  WindowSystem::UpdateRegion(w).UnionRect(area);
  if (erase) WindowSystem::ErasePending(w) = true;
  return true;
}

bool ValidateRect(HWND hwnd, const RECT* r) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w) return false;
  Region& update = WindowSystem::UpdateRegion(w);
  if (r) {
    update.SubtractRect(*r);
  } else {
    update.Clear();
  }
  // With nothing left to paint, an erase asked for earlier is dropped too, or it would carry over
  // to a later, unrelated paint.
  if (update.IsEmpty()) WindowSystem::ErasePending(w) = false;
  return true;
}

bool GetUpdateRect(HWND hwnd, RECT* out) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w) return false;
  const Region& update = WindowSystem::UpdateRegion(w);
  if (out) *out = update.Bounds();
  return !update.IsEmpty();
}

bool UpdateWindow(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  if (!ws.VisibleChain(w)) return true;
  const uint64_t serial = WindowSystem::SerialOf(w);
  if (WindowSystem::FrameDirty(w)) ws.PaintFrame(w);
  // w is read again only if it is still live under the serial taken before PaintFrame.
  if (ws.IsLive(w, serial) && !WindowSystem::UpdateRegion(w).IsEmpty()) ws.PaintWindow(w);
  return true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w || !ps) return nullptr;
  ++ws.beginPaints;
  Region& update = WindowSystem::UpdateRegion(w);
  RECT client = ws.ScreenClientRect(w);
  Region visible = ws.VisibleClientRegion(w);
  // The update region moves to screen coordinates to be cut with the visible part: with the client
  // area at (100, 50), a rectangle 0, 0, 20, 10 becomes 100, 50, 120, 60.
  Region area = update;
  area.Offset(client.left, client.top);
  visible.Intersect(area);
  const bool erase = WindowSystem::ErasePending(w);
  ps->rcPaint = update.Bounds();
  // Emptied before WM_ERASEBKGND is sent, so whatever that handler invalidates stays for the next
  // paint.
  update.Clear();
  WindowSystem::ErasePending(w) = false;
  HDC dc = CreateSurfaceDC(&ws.Screen(), POINT{client.left, client.top}, visible);
  ps->hdc = dc;
  ps->fErase = erase;
  if (erase) SendMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return false;
  return DeleteDC(ps->hdc);
}

HDC GetDC(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  if (!hwnd) {
    return CreateSurfaceDC(&ws.Screen(), POINT{0, 0}, Region(ws.Screen().Bounds()));
  }
  Window* w = ws.Checked(hwnd);
  if (!w) return nullptr;
  RECT client = ws.ScreenClientRect(w);
  return CreateSurfaceDC(&ws.Screen(), POINT{client.left, client.top}, ws.VisibleClientRegion(w));
}

HDC GetWindowDC(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return nullptr;
  RECT outer = ws.ScreenWindowRect(w);
  Region visible = ws.VisibleWindowRegion(w);
  // Children are taken out here so that a frame drawn through this context leaves them alone.
  for (const Window* child : w->Children()) {
    if (child->Style() & WS_VISIBLE) visible.SubtractRect(ws.ScreenWindowRect(child));
  }
  return CreateSurfaceDC(&ws.Screen(), POINT{outer.left, outer.top}, visible);
}

bool ReleaseDC(HWND hwnd, HDC hdc) { return hdc && DeleteDC(hdc); }

Region VisibleClientRegion(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  return w ? ws.VisibleClientRegion(w) : Region();
}

Region VisibleWindowRegion(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  return w ? ws.VisibleWindowRegion(w) : Region();
}
