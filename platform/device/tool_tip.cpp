/*
 * Shows a single line of text in a small bordered window above an anchor rectangle. ShowToolTip
 * removes the old box, measures the text and creates a new window whose text ToolTipProc paints.
 * One handle is shared by all of this, so there is at most one box.
 */
#include "platform/device/tool_tip.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/surface.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"


namespace {

constexpr int kPadding = 3;
constexpr int kGap = 2;  // between the box and the button below it
constexpr COLORREF kFace = RGB(255, 255, 225);
constexpr COLORREF kInk = RGB(0, 0, 0);

HWND tip = nullptr;

HFONT TipFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The pale box with the text centred in it.
void PaintTip(Window* w, HDC dc) {
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kFace);
  SelectObject(dc, TipFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kInk);
  DrawText(dc, w->Text(), &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

LRESULT ToolTipProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) PaintTip(w, paint.Dc());
      return 0;
    }
    // Drops the handle whoever destroys the window, not just HideToolTip.
    case WM_NCDESTROY:
      if (tip == w) tip = nullptr;
      return DefWindowProc(w, msg, wParam, lParam);
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}

HWND ShowToolTip(std::u16string_view text, const RECT& anchor) {
  RegisterDeviceClasses();
  HideToolTip();
  // The old box is already gone here, so an empty text simply hides the tip.
  if (text.empty()) return nullptr;
  SIZE size{};
  {
    // Measured with the font that PaintTip selects, or the text would not fit the box.
    WindowDC measure(nullptr);
    SelectObject(measure.Dc(), TipFont());
    size = GetTextExtent(measure.Dc(), text);
  }
  const int width = size.cx + 2 * kPadding + 2 * kBorderWidth;
  const int height = size.cy + 2 * kPadding + 2 * kBorderWidth;
  const int x = std::clamp(static_cast<int>(anchor.left), 0, std::max(0, kScreenWidth - width));
  // With the anchor's top at 100 and a height of 20, the box runs from 78 to 98. Near the screen's
  // top it stops at 0 and may cover the anchor.
  const int y = std::max(0, static_cast<int>(anchor.top) - kGap - height);
  // WS_DISABLED keeps pen input away from the box.
  tip = CreateWindow(kToolTipClass, text, WS_POPUP | WS_BORDER | WS_DISABLED, x, y, width, height,
                     nullptr, 0);
  if (tip) ShowWindow(tip, SW_SHOW);
  return tip;
}

void HideToolTip() {
  if (IsWindow(tip)) DestroyWindow(tip);
  tip = nullptr;
}

HWND ToolTipWindow() { return IsWindow(tip) ? tip : nullptr; }
