/*
 * Shows a modal box and returns the button chosen. MessageBox measures the text, builds the hidden
 * box and its buttons, disables the other top-level windows and runs a nested loop. MessageBoxProc
 * turns a click, a key or a close request into a call of EndModalLoop, which ends that loop with
 * the answer. The body is the window's own text, while the caption and the choice of buttons are
 * in a state object attached after creation, so message handling has to work without it too.
 */
#include "platform/controls/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_colors.h"
#include "platform/controls/button.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

constexpr int kMargin = 10;         // screen edge to box, left and right
constexpr int kCaptionHeight = 20;
constexpr int kPadding = 8;         // inside the box, around text and buttons
constexpr int kButtonWidth = 60;
constexpr int kButtonHeight = 20;
constexpr int kButtonGap = 10;
constexpr char16_t kDefaultCaption[] = u"Error";

struct BoxState : ClassState {
  std::u16string caption;
  bool hasCancel = false;
  FontHandle captionFont;
};

// Null until MessageBox has attached the state, so callers check the result before using it.
BoxState* State(Window* w) { return dynamic_cast<BoxState*>(w->GetClassState()); }

HFONT TextFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

void Paint(Window* w, HDC dc) {
  BoxState* s = State(w);
  RECT client;
  GetClientRect(w, &client);
  FillSolidRect(dc, &client, kControlGround);
  RECT caption{0, 0, client.right, kCaptionHeight};
  FillSolidRect(dc, &caption, kControlHighlight);
  SetBkMode(dc, TRANSPARENT);
  if (s) {
    SelectObject(dc, s->captionFont ? s->captionFont.Get() : TextFont());
    SetTextColor(dc, RGB(255, 255, 255));
    RECT title = caption;
    title.left += kPadding / 2;
    DrawText(dc, s->caption, &title, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  SelectObject(dc, TextFont());
  SetTextColor(dc, kControlInk);
  // Stops above the button row. These paddings must match the height worked out in MessageBox, or
  // the text and the buttons no longer fit together.
  RECT text{kPadding, kCaptionHeight + kPadding, client.right - kPadding,
            client.bottom - kPadding - kButtonHeight - kPadding};
  DrawText(dc, w->Text(), &text, DT_WORDBREAK | DT_NOPREFIX);
}

}  // namespace

LRESULT MessageBoxProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so there is nothing to erase first.
      return 1;
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) Paint(w, paint.Dc());
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && IsChild(w, reinterpret_cast<HWND>(lParam))) {
        // The buttons' ids are the answers themselves, IDOK and IDCANCEL, so the id is passed on
        // as the result.
        EndModalLoop(w, LOWORD(wParam));
      }
      return 0;
    case WM_KEYDOWN:
    case WM_PREVIEWKEY: {
      // The same whether the box or one of its buttons has the focus.
      BoxState* s = State(w);
      if (wParam == VK_RETURN) EndModalLoop(w, IDOK);
      if (wParam == VK_ESCAPE) EndModalLoop(w, s && s->hasCancel ? IDCANCEL : IDOK);
      // Only the preview message returns 1, and only for the two keys answered here; other keys go
      // on to the focused button.
      return msg == WM_PREVIEWKEY && (wParam == VK_RETURN || wParam == VK_ESCAPE) ? 1 : 0;
    }
    case WM_CLOSE: {
      BoxState* s = State(w);
      EndModalLoop(w, s && s->hasCancel ? IDCANCEL : IDOK);
      return 0;
    }
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}

int MessageBox(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) {
  if (!CurrentHost()) return 0;
  // Only the type bits are compared, so other flags do not matter; a type other than MB_OKCANCEL
  // gives a single OK button.
  const bool hasCancel = (type & MB_TYPEMASK) == MB_OKCANCEL;
  const Surface& screen = ScreenSurface();
  // Never narrower than two buttons with their gap and padding, 16 + 120 + 10 = 146. On a screen
  // 240 wide the box is 220.
  const int width = std::max(2 * kPadding + 2 * kButtonWidth + kButtonGap,
                             screen.Width() - 2 * kMargin);
  const int innerWidth = width - 2 * kBorderWidth;

  // The text's height decides the box's height.
  const std::u16string body(text);
  // The width is the one Paint will use, so the lines break alike; DT_CALCRECT then sets the
  // bottom without drawing.
  RECT textRect{0, 0, innerWidth - 2 * kPadding, 0};
  {
    WindowDC measure(nullptr);
    SelectObject(measure.Dc(), TextFont());
    DrawText(measure.Dc(), body, &textRect, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  }
  // A text 30 pixels high gives 20 + 8 + 30 + 8 + 20 + 8 = 94.
  const int innerHeight = kCaptionHeight + kPadding + (textRect.bottom - textRect.top) +
                          kPadding + kButtonHeight + kPadding;
  const int height = std::min(innerHeight + 2 * kBorderWidth, screen.Height());
  const int x = (screen.Width() - width) / 2;
  const int y = std::max(0, (screen.Height() - height) / 2);

  HWND focus = GetFocus();
  // Created without WS_VISIBLE, so it is not seen before its state and buttons are in place.
  HWND box = CreateWindow(kMessageBoxClass, body, WS_POPUP | WS_BORDER, x, y, width, height,
                          nullptr, 0);
  if (!box) return 0;
  Window* w = AsWindow(box);
  auto state = std::make_unique<BoxState>();
  state->caption = caption.empty() ? std::u16string(kDefaultCaption) : std::u16string(caption);
  state->hasCancel = hasCancel;
  state->captionFont.Reset(CreateFont(u"Tahoma", 13, FW_BOLD));
  w->SetClassState(std::move(state));

  const int buttons = hasCancel ? 2 : 1;
  // Two buttons take 130 pixels and one takes 60; the row is centred in the inner width.
  const int rowWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
  const int buttonTop = innerHeight - kPadding - kButtonHeight;
  int left = (innerWidth - rowWidth) / 2;
  CreateWindow(kButtonClass, u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, left, buttonTop,
               kButtonWidth, kButtonHeight, box, kMessageBoxOk);
  if (hasCancel) {
    left += kButtonWidth + kButtonGap;
    CreateWindow(kButtonClass, u"Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, left, buttonTop,
                 kButtonWidth, kButtonHeight, box, kMessageBoxCancel);
  }

  // Every other top-level window stays disabled while the box shows.
  std::vector<HWND> disabled;
  for (HWND top = GetWindow(box, GW_HWNDFIRST); top; top = GetWindow(top, GW_HWNDNEXT)) {
    // Only windows that are enabled now are remembered, so one that was already disabled stays so
    // afterwards.
    if (top != box && IsWindowEnabled(top)) disabled.push_back(top);
  }
  for (HWND top : disabled) EnableWindow(top, false);
  ShowWindow(box, SW_SHOW);
  // The keys come to the box, not to the window behind it that had them.
  SetFocus(box);
  (void)owner;  // the box is modal to every window, its owner included

  int result = RunModalLoop(box);
  // The loop can also end without an answer; callers then get 0.
  if (result != IDOK && result != IDCANCEL) result = 0;

  DestroyWindow(box);
  for (HWND top : disabled) {
    // Handlers run while the loop does and may have destroyed a window from the list; the focus
    // window is checked for the same reason.
    if (IsWindow(top)) EnableWindow(top, true);
  }
  if (IsWindow(focus)) SetFocus(focus);
  return result;
}
