/*
 * Implements a child window that shows a text or a bitmap, or paints nothing when it serves as a
 * container. StaticProc records changes in a state object and invalidates the window; the drawing
 * itself happens in WM_PAINT, background first. Whether a text was ever present decides between
 * painting and leaving the area alone.
 */
#include "platform/controls/static_control.h"

#include "platform/controls/control_colors.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

namespace {

struct StaticState : ClassState {
  // Once true it stays true: a static whose text is cleared still paints its background, which
  // wipes the old text.
  bool hadText = false;
  // Whoever sets the bitmap must keep it alive while it is set here.
  HBITMAP bitmap = nullptr;  // not owned
};

// Makes the state on first use, so the result is never null; the window owns it.
StaticState* State(Window* w) {
  auto* s = dynamic_cast<StaticState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<StaticState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

bool IsPicture(const Window* w) {
  const uint32_t kind = w->Style() & SS_TYPEMASK;
  return kind == SS_BITMAP || kind == SS_ICON;
}

// Fills the client area with the background: the parent's brush when it
// gives one, else white.
void FillBackground(Window* w, HDC dc) {
  RECT client;
  GetClientRect(w, &client);
  // The colours are set before the parent is asked, so its handler can replace them and the text
  // is drawn with what it leaves in the DC.
  SetTextColor(dc, (w->Style() & WS_DISABLED) ? kControlGreyInk : kControlInk);
  SetBkColor(dc, kControlGround);
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(w->Parent(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                  reinterpret_cast<LPARAM>(static_cast<HWND>(w))));
  if (brush) {
    FillRect(dc, &client, brush);
  } else {
    FillSolidRect(dc, &client, kControlGround);
  }
}

void Paint(Window* w, HDC dc) {
  StaticState* s = State(w);
  if (!s->hadText && !IsPicture(w)) return;  // a container paints nothing itself
  DCSaver saver(dc);
  FillBackground(w, dc);
  if (IsPicture(w)) {
    if (s->bitmap) {
      MemoryDC memory(dc);
      HGDIOBJ old = SelectObject(memory, static_cast<HGDIOBJ>(s->bitmap));
      // A null result means the bitmap could not be selected, so there is nothing to copy or put
      // back.
      if (old) {
        BitBlt(dc, 0, 0, s->bitmap->Width(), s->bitmap->Height(), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
      }
    }
    return;
  }
  if (w->Text().empty()) return;
  HFONT font = w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  RECT client;
  GetClientRect(w, &client);
  UINT format = DT_WORDBREAK;
  const uint32_t kind = w->Style() & SS_TYPEMASK;
  if (kind == SS_CENTER) format |= DT_CENTER;
  if (kind == SS_RIGHT) format |= DT_RIGHT;
  if (w->Style() & SS_NOPREFIX) format |= DT_NOPREFIX;
  DrawText(dc, w->Text(), &client, format);
}

}  // namespace

LRESULT StaticProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // Any kind other than SS_LEFT counts as having a text even when empty, so only an empty
      // SS_LEFT static starts as a container.
      State(w)->hadText = !w->Text().empty() || (w->Style() & SS_TYPEMASK) != SS_LEFT;
      return 0;
    case WM_SETTEXT: {
      // The default handling stores the text first; the check below reads the new one.
      LRESULT r = DefWindowProc(w, msg, wParam, lParam);
      if (!w->Text().empty()) State(w)->hadText = true;
      InvalidateRect(w, nullptr, true);
      return r;
    }
    case WM_ERASEBKGND:
      // Painting fills the background itself, in one go with the text.
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    case STM_SETIMAGE: {
      if (wParam != IMAGE_BITMAP) return 0;
      StaticState* s = State(w);
      HBITMAP old = s->bitmap;
      s->bitmap = reinterpret_cast<HBITMAP>(lParam);
      InvalidateRect(w, nullptr, true);
      // The previous bitmap goes back to the caller, who can then release it.
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(State(w)->bitmap) : 0;
    case WM_ENABLE:
      // The ink depends on WS_DISABLED, so the text must be drawn again.
      InvalidateRect(w, nullptr, true);
      return 0;
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}
