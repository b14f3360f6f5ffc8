/*
 * Runs push buttons, check boxes and owner-drawn buttons as one window class. ButtonProc looks a
 * message up in kButtonMessages, and the handlers share one ButtonState per window, made by State
 * on first use. Pen, capture and BM_SETSTATE messages change the pressed look through SetPressed,
 * which draws at once, while changes of check, text or enabling invalidate the window and wait for
 * WM_PAINT. Both ways end in Draw, which chooses the drawing by the style's type bits. Lifting the
 * pen, the space key and BM_CLICK meet in Click, which tells the parent.
 */
#include "platform/controls/button.h"

#include "platform/controls/control_colors.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

namespace {

// Room between a check box's box and its text.
constexpr int kCheckGap = 4;

// tracking and pressed are separate: tracking lasts from the pen-down until the pen lifts or the
// capture is lost, while pressed is only the look. A tracked pen outside the button leaves pressed
// false, and BM_SETSTATE can set pressed without tracking.
struct ButtonState : ClassState {
  WPARAM check = BST_UNCHECKED;
  bool pressed = false;
  bool tracking = false;
  bool focused = false;
};

// The window owns the state and the pointer is borrowed, so it must not be used once a message
// sent out has destroyed the button.
ButtonState* State(Window* w) {
  auto* s = dynamic_cast<ButtonState*>(w->GetClassState());
  if (!s) {
    auto fresh = std::make_unique<ButtonState>();
    s = fresh.get();
    w->SetClassState(std::move(fresh));
  }
  return s;
}

uint32_t Kind(const Window* w) { return w->Style() & BS_TYPEMASK; }
bool IsCheckBox(const Window* w) {
  return Kind(w) == BS_CHECKBOX || Kind(w) == BS_AUTOCHECKBOX;
}
bool IsDisabled(const Window* w) { return (w->Style() & WS_DISABLED) != 0; }

void DrawOwner(Window* w, HDC dc, UINT action) {
  ButtonState* s = State(w);
  DRAWITEMSTRUCT item;
  item.CtlType = ODT_BUTTON;
  item.CtlID = static_cast<UINT>(w->Id());
  item.itemAction = action;
  item.itemState = (s->pressed ? ODS_SELECTED : 0) | (s->focused ? ODS_FOCUS : 0) |
                   (IsDisabled(w) ? ODS_DISABLED : 0);
  item.hwndItem = w;
  item.hDC = dc;
  GetClientRect(w, &item.rcItem);
  DCSaver saver(dc);
  SendMessage(w->Parent(), WM_DRAWITEM, static_cast<WPARAM>(w->Id()),
              reinterpret_cast<LPARAM>(&item));
}

// BS_CENTER is BS_LEFT and BS_RIGHT together, and BS_VCENTER is BS_TOP and BS_BOTTOM together, so
// each serves as the mask of its pair. With no horizontal style a push button centres its text and
// a check box keeps it at the left, next to the box. BS_LEFT adds nothing because DT_LEFT is 0.
UINT TextFormat(const Window* w, bool checkBox) {
  UINT format = DT_SINGLELINE;
  const uint32_t h = w->Style() & BS_CENTER;
  const uint32_t v = w->Style() & BS_VCENTER;
  if (h == BS_CENTER || (h == 0 && !checkBox)) format |= DT_CENTER;
  if (h == BS_RIGHT) format |= DT_RIGHT;
  if (v == BS_TOP) format |= DT_TOP;
  else if (v == BS_BOTTOM) format |= DT_BOTTOM;
  else format |= DT_VCENTER;
  return format;
}

void SelectTextFont(Window* w, HDC dc) {
  SelectObject(dc, w->Font() ? w->Font() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  SetBkMode(dc, TRANSPARENT);
}

void FillFace(Window* w, HDC dc, const RECT& r, COLORREF color) {
  // The parent may answer with a brush for the ground; it is not deleted here. A null answer falls
  // back to color.
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessage(w->Parent(), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                  reinterpret_cast<LPARAM>(static_cast<HWND>(w))));
  if (brush) {
    FillRect(dc, &r, brush);
  } else {
    FillSolidRect(dc, &r, color);
  }
}

void DrawPush(Window* w, HDC dc) {
  ButtonState* s = State(w);
  DCSaver saver(dc);
  RECT client;
  GetClientRect(w, &client);
  // Pressed swaps ink and ground. The frame is drawn in ink either way, so it merges with the face
  // while pressed.
  const COLORREF face = s->pressed ? kControlInk : kControlGround;
  FillSolidRect(dc, &client, face);
  const BrushHandle ink(CreateSolidBrush(kControlInk));
  FrameRect(dc, &client, ink);
  if (Kind(w) == BS_DEFPUSHBUTTON) {
    RECT inner = client;
    InflateRect(&inner, -1, -1);
    FrameRect(dc, &inner, ink);
  }
  SelectTextFont(w, dc);
  SetTextColor(dc, IsDisabled(w) ? kControlGreyInk : (s->pressed ? kControlGround : kControlInk));
  RECT text = client;
  InflateRect(&text, -2, -1);
  DrawText(dc, w->Text(), &text, TextFormat(w, false));
}

void DrawCheck(Window* w, HDC dc) {
  ButtonState* s = State(w);
  DCSaver saver(dc);
  RECT client;
  GetClientRect(w, &client);
  FillFace(w, dc, client, kControlGround);
  // Centres the box in the height: a client 21 high gives top 4, so the box covers rows 4 to 16.
  const int top = (client.bottom - kCheckBoxSize) / 2;
  RECT box{0, top, kCheckBoxSize, top + kCheckBoxSize};
  FillSolidRect(dc, &box, s->pressed ? kControlButtonFace : kControlGround);
  const COLORREF ink = IsDisabled(w) ? kControlGreyInk : kControlInk;
  FrameRect(dc, &box, BrushHandle(CreateSolidBrush(ink)));
  // An indeterminate box gets the same tick in grey, so on a disabled box it looks like a checked
  // one.
  if (s->check != BST_UNCHECKED) {
    // A tick two pixels thick: down from the left, then up to the right.
    const PenHandle pen(CreatePen(PS_SOLID, 1, s->check == BST_CHECKED ? ink : kControlGreyInk));
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(pen.Get()));
    for (int d = 0; d < 2; ++d) {
      // With box.top 4 the first pass goes (3, 9), (5, 11), (10, 6) and the second runs one row
      // lower. LineTo leaves out its end point, so the corner is drawn by the second line.
      MoveToEx(dc, box.left + 3, box.top + 5 + d, nullptr);
      LineTo(dc, box.left + 5, box.top + 7 + d);
      LineTo(dc, box.left + 10, box.top + 2 + d);
    }
    // The pen goes at the end of this block, before saver does, so the old one must be selected
    // back here.
    SelectObject(dc, old);
  }
  SelectTextFont(w, dc);
  SetTextColor(dc, ink);
  RECT text{kCheckBoxSize + kCheckGap, client.top, client.right, client.bottom};
  DrawText(dc, w->Text(), &text, TextFormat(w, true));
}

void Draw(Window* w, HDC dc, UINT action) {
  if (Kind(w) == BS_OWNERDRAW) {
    DrawOwner(w, dc, action);
  } else if (IsCheckBox(w)) {
    DrawCheck(w, dc);
  } else {
    DrawPush(w, dc);
  }
}

// Draws the button at once, outside painting, for action.
void DrawNow(Window* w, UINT action) {
  WindowDC window(w);
  if (window.Dc()) Draw(w, window.Dc(), action);
}

// Draws the new pressed look at once, as a selection change.
void SetPressed(Window* w, bool pressed) {
  ButtonState* s = State(w);
  // Without this test every pen move during a press would redraw the button, or send an owner
  // another WM_DRAWITEM.
  if (s->pressed == pressed) return;
  s->pressed = pressed;
  DrawNow(w, ODA_SELECT);
}

// Only BS_AUTOCHECKBOX toggles itself; for BS_CHECKBOX the parent must send BM_SETCHECK. An
// indeterminate automatic box becomes checked. The toggle comes before WM_COMMAND so that a parent
// asking BM_GETCHECK in its handler gets the new value, and nothing touches w afterwards, since
// that handler may destroy it.
void Click(Window* w) {
  if (Kind(w) == BS_AUTOCHECKBOX) {
    ButtonState* s = State(w);
    s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    InvalidateRect(w, nullptr, false);
  }
  SendMessage(w->Parent(), WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(w->Id()), BN_CLICKED),
              reinterpret_cast<LPARAM>(static_cast<HWND>(w)));
}

// --- Handlers -------------------------------------------------------------

LRESULT OnCreate(Window* w, UINT, WPARAM, LPARAM) {
  State(w);
  if (Kind(w) == BS_OWNERDRAW) {
    MEASUREITEMSTRUCT measure;
    measure.CtlType = ODT_BUTTON;
    measure.CtlID = static_cast<UINT>(w->Id());
    measure.itemWidth = static_cast<UINT>(w->Rect().right - w->Rect().left);
    measure.itemHeight = static_cast<UINT>(w->Rect().bottom - w->Rect().top);
    SendMessage(w->Parent(), WM_MEASUREITEM, static_cast<WPARAM>(w->Id()),
                reinterpret_cast<LPARAM>(&measure));
  }
  return 0;
}

LRESULT OnEraseBackground(Window*, UINT, WPARAM, LPARAM) {
  return 1;  // painting covers the whole button
}

LRESULT OnPaint(Window* w, UINT, WPARAM, LPARAM) {
  PaintScope paint(w);
  if (paint.Dc()) Draw(w, paint.Dc(), ODA_DRAWENTIRE);
  return 0;
}

bool InClient(Window* w, LPARAM lParam) {
  RECT client;
  GetClientRect(w, &client);
  return PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

LRESULT OnPenDown(Window* w, UINT, WPARAM, LPARAM) {
  SetFocus(w);
  // Moving the focus sends messages whose handlers may destroy or disable the button, so both are
  // tested before the press starts.
  if (!IsWindow(w) || IsDisabled(w)) return 0;
  SetCapture(w);
  State(w)->tracking = true;
  SetPressed(w, true);
  return 0;
}

LRESULT OnPenMove(Window* w, UINT, WPARAM, LPARAM lParam) {
  // Sliding off the button releases the look and sliding back presses it again; tracking stays
  // set, so only the place where the pen lifts decides about the click.
  if (State(w)->tracking) SetPressed(w, InClient(w, lParam));
  return 0;
}

LRESULT OnPenUp(Window* w, UINT, WPARAM, LPARAM lParam) {
  ButtonState* s = State(w);
  if (!s->tracking) return 0;
  const bool inside = InClient(w, lParam);
  // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes finds no tracking and
  // does not cancel this press as a lost one.
  s->tracking = false;
  ReleaseCapture();
  if (!IsWindow(w)) return 0;
  // The button is drawn released before Click, so it does not stay pressed while the parent
  // carries out the command.
  SetPressed(w, false);
  if (inside) Click(w);
  return 0;
}

LRESULT OnCaptureChanged(Window* w, UINT, WPARAM, LPARAM) {
  ButtonState* s = State(w);
  // The capture was taken away in the middle of a press: the press ends without a click, and a
  // later pen-up finds tracking false.
  if (s->tracking) {
    s->tracking = false;
    SetPressed(w, false);
  }
  return 0;
}

LRESULT OnFocus(Window* w, UINT msg, WPARAM, LPARAM) {
  State(w)->focused = msg == WM_SETFOCUS;
  // Only owner-drawn buttons are redrawn, since DrawPush and DrawCheck do not show the focus.
  if (Kind(w) == BS_OWNERDRAW) DrawNow(w, ODA_FOCUS);
  return 0;
}

LRESULT OnKeyDown(Window* w, UINT, WPARAM wParam, LPARAM) {
  // Clicks on the key-down itself, with no pressed look and no wait for the key to come up.
  if (wParam == VK_SPACE && !IsDisabled(w)) Click(w);
  return 0;
}

LRESULT OnSetText(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(w, msg, wParam, lParam);
  InvalidateRect(w, nullptr, true);
  return r;
}

LRESULT OnEnable(Window* w, UINT, WPARAM, LPARAM) {
  InvalidateRect(w, nullptr, true);
  return 0;
}

LRESULT OnGetCheck(Window* w, UINT, WPARAM, LPARAM) {
  return IsCheckBox(w) ? static_cast<LRESULT>(State(w)->check) : 0;
}

LRESULT OnSetCheck(Window* w, UINT, WPARAM wParam, LPARAM) {
  // Values above BST_INDETERMINATE are ignored, and setting the present value causes no repaint.
  // The parent is not told, unlike after a click.
  if (IsCheckBox(w) && wParam <= BST_INDETERMINATE && State(w)->check != wParam) {
    State(w)->check = wParam;
    InvalidateRect(w, nullptr, false);
  }
  return 0;
}

// The check value takes the low two bits and the flags lie above them: checked (1) with the focus
// (8) gives 9.
LRESULT OnGetState(Window* w, UINT, WPARAM, LPARAM) {
  ButtonState* s = State(w);
  return static_cast<LRESULT>(IsCheckBox(w) ? s->check : 0) | (s->pressed ? BST_PUSHED : 0) |
         (s->focused ? BST_FOCUS : 0);
}

LRESULT OnSetState(Window* w, UINT, WPARAM wParam, LPARAM) {
  // Changes the look alone: with no tracking set, a later pen-up does not click.
  SetPressed(w, wParam != 0);
  return 0;
}

LRESULT OnClick(Window* w, UINT, WPARAM, LPARAM) {
  if (!IsDisabled(w)) Click(w);
  return 0;
}

LRESULT OnSetStyle(Window* w, UINT, WPARAM wParam, LPARAM lParam) {
  // Replaces the type bits only, so alignment, WS_DISABLED and the other style bits stay as they
  // were.
  SetWindowStyle(w, (w->Style() & ~BS_TYPEMASK) | (static_cast<uint32_t>(wParam) & BS_TYPEMASK));
  if (lParam) InvalidateRect(w, nullptr, true);
  return 0;
}

const ClassMessageEntry kButtonMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_ERASEBKGND, OnEraseBackground},
    {WM_PAINT, OnPaint},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_MOUSEMOVE, OnPenMove},
    {WM_LBUTTONUP, OnPenUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_SETFOCUS, OnFocus},
    {WM_KILLFOCUS, OnFocus},
    {WM_KEYDOWN, OnKeyDown},
    {WM_SETTEXT, OnSetText},
    {WM_ENABLE, OnEnable},
    {BM_GETCHECK, OnGetCheck},
    {BM_SETCHECK, OnSetCheck},
    {BM_GETSTATE, OnGetState},
    {BM_SETSTATE, OnSetState},
    {BM_CLICK, OnClick},
    {BM_SETSTYLE, OnSetStyle},
};

}  // namespace

LRESULT ButtonProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DispatchClassMessage(kButtonMessages, w, msg, wParam, lParam);
}
