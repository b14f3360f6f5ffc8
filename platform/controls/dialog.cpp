/*
 * Turns a dialog template into a modal window and runs it. DoModal builds the window hidden,
 * disables the other top-level windows, sends WM_INITDIALOG, shows the dialog and stays in a
 * nested loop until EndDialog. Button clicks arrive as WM_COMMAND and lead to OnOK or OnCancel;
 * DialogKey turns Return and Escape into such clicks where a button fits. UpdateData moves text
 * between controls and members through DoDataExchange. The font and images belong to one run and
 * are released after the window that uses them. DialogProc paints the ground and caption.
 */
#include "platform/controls/dialog.h"

#include <algorithm>

#include "platform/controls/button.h"
#include "platform/controls/control_colors.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"

namespace {

constexpr int kCaptionIndent = 4;

// WS_CAPTION is two bits, one of them WS_BORDER, so both must be set; a plain border alone is no
// caption.
bool HasCaption(const Window* w) { return (w->Style() & WS_CAPTION) == WS_CAPTION; }

// Made on first use and shared by every dialog from then on, so callers must not delete it.
HFONT CaptionFont() {
  static HFONT font = CreateFont(u"Tahoma", 13, FW_BOLD);
  return font;
}

RECT ClampToScreen(RECT r) {
  const Surface& screen = ScreenSurface();
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  // The inner max keeps the upper limit from going below 0, which std::clamp does not allow. A
  // 260-wide window on a 240-wide screen gets the limit 0 and starts at the left edge.
  const int x = std::clamp(static_cast<int>(r.left), 0, std::max(0, screen.Width() - width));
  const int y = std::clamp(static_cast<int>(r.top), 0, std::max(0, screen.Height() - height));
  return RECT{x, y, x + width, y + height};
}

RECT CentredOver(HWND over, int width, int height) {
  // Without a window to centre over, the screen is used: 200 x 100 on 240 x 320 lands at 20, 110.
  RECT area{0, 0, ScreenSurface().Width(), ScreenSurface().Height()};
  if (over) GetWindowRect(over, &area);
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  return ClampToScreen(RECT{x, y, x + width, y + height});
}

}  // namespace

// saveAndValidate picks the direction: true reads the control into value, false writes value to
// the control. If the control does not exist, value keeps what it had.
void DDX_Text(DataExchange* dx, int id, std::u16string& value) {
  if (!dx) return;
  HWND control = GetDlgItem(dx->dialog, id);
  if (!control) return;
  if (dx->saveAndValidate) {
    value = GetWindowTextString(control);
  } else {
    SetWindowText(control, value);
  }
}

Dialog::Dialog(int templateId) : templateId_(templateId) {}

Dialog::~Dialog() {
  // Handlers of derived classes are gone by now; the window must not
  // outlive this object.
  if (Exists()) DestroyWindow(this);
}

bool Dialog::Build(const DialogTemplate& t) {
  // The font comes first, because the dialog units are measured from it.
  font_.Reset(CreateDialogFont(t));
  const DialogBaseUnits units = GetDialogBaseUnits(font_);
  const RECT area = MapDialogRect(units, RECT{0, 0, t.cx, t.cy});
  // The window starts hidden so that WM_INITDIALOG can fill it before it is seen. The border is
  // forced on, and the size below adds room for it on both sides.
  const uint32_t style = (t.style & ~(WS_CHILD | WS_VISIBLE)) | WS_POPUP | WS_BORDER;
  const int top = (style & WS_CAPTION) == WS_CAPTION ? kDialogCaptionHeight : 0;
  // Never larger than the screen: a 9-point template can be a little wider.
  const int width = std::min(area.right + 2 * kBorderWidth, ScreenSurface().Width());
  const int height = std::min(top + area.bottom + 2 * kBorderWidth, ScreenSurface().Height());
  const RECT place = CentredOver(owner_, width, height);
  if (!Create(kDialogClass, t.caption, style, place, nullptr, 0)) return false;
  for (const DialogItem& item : t.items) {
    RECT r = MapDialogRect(units, RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
    // The caption bar is painted inside the client area, so the items move down by its height.
    OffsetRect(&r, 0, top);
    HWND control = CreateWindow(DialogItemClass(item.kind), item.text, DialogItemStyle(item),
                                r.left, r.top, r.right - r.left, r.bottom - r.top, this, item.id);
    // A control that cannot be made is left out and the dialog still opens.
    if (!control) continue;
    SetWindowFont(control, font_, false);
    const bool icon = item.kind == DialogItemKind::kIcon;
    if ((icon || item.kind == DialogItemKind::kPicture) && GetDialogImageLoader()) {
      HBITMAP image = GetDialogImageLoader()(icon, item.image);
      if (image) {
        // images_ owns the bitmap from here on and must keep it as long as the control shows it.
        images_.emplace_back(image);
        SendMessage(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
      }
    }
  }
  return true;
}

bool Dialog::FocusFirstControl() {
  for (Window* child : Children()) {
    const uint32_t style = child->Style();
    if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
      SetFocus(child);
      // A control may hand the focus to a child of its own, as a combo box can to its edit part;
      // that counts as success. On false, DoModal focuses the dialog itself.
      return GetFocus() == static_cast<HWND>(child) || IsChild(child, GetFocus());
    }
  }
  return false;
}

void Dialog::TapButton(Window* button) {
  // The focus moves first, as with a real tap, so the field being left hears of it before the
  // command runs.
  SetFocus(button);
  SendMessage(this, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(button->Id()), BN_CLICKED),
              reinterpret_cast<LPARAM>(static_cast<HWND>(button)));
}

bool Dialog::DialogKey(uint32_t key) {
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  HWND focus = GetFocus();
  // An open drop-down list keeps Return and Escape for itself. The focus may be in the edit part
  // of a combo box, so its parent is asked as well.
  if (focus && (SendMessage(focus, CB_GETDROPPEDSTATE, 0, 0) ||
                SendMessage(GetParent(focus), CB_GETDROPPEDSTATE, 0, 0))) {
    return false;
  }
  auto usable = [](const Window* w) {
    return w->ClassName() == kButtonClass && (w->Style() & WS_VISIBLE) &&
           !(w->Style() & WS_DISABLED);
  };
  Window* byId = nullptr;
  for (Window* child : Children()) {
    if (!usable(child)) continue;
    const bool isDefault = (child->Style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    // For Return, a default button wins at once, wherever it stands among the children. The button
    // with the id IDOK is used only when the whole loop finds no default one.
    if (key == VK_RETURN && isDefault) {
      TapButton(child);
      return true;
    }
    if (!byId && child->Id() == (key == VK_RETURN ? IDOK : IDCANCEL)) byId = child;
  }
  if (byId) {
    TapButton(byId);
  } else if (key == VK_ESCAPE) {
    // Escape works without a Cancel button: a box with just OK closes with IDCANCEL. Return with
    // no matching button is left unhandled.
    OnCancel();
  } else {
    return false;
  }
  return true;
}

int Dialog::DoModal(HWND owner) {
  const DialogTemplate* t = FindDialogTemplate(templateId_);
  // Returns -1 if the template is unknown, no host can supply events, or this dialog is already
  // open.
  if (!t || !CurrentHost() || Exists()) return -1;
  owner_ = owner;
  HWND focus = GetFocus();
  // Every other top-level window stays disabled while the dialog runs.
  std::vector<HWND> disabled;
  const DialogTemplate copy = *t;  // a handler may register templates anew
  if (!Build(copy)) return -1;
  for (HWND top = GetWindow(this, GW_HWNDFIRST); top; top = GetWindow(top, GW_HWNDNEXT)) {
    // Notes just the windows that are enabled now. One already disabled by an outer dialog is not
    // on the list and so stays disabled when this dialog closes.
    if (top != static_cast<HWND>(this) && IsWindowEnabled(top)) disabled.push_back(top);
  }
  for (HWND top : disabled) EnableWindow(top, false);

  const bool focusFirst = SendMessage(this, WM_INITDIALOG, 0, 0) != 0;
  int result = 0;
  // The WM_INITDIALOG handler may have destroyed the window; the loop is then skipped and the
  // result stays 0.
  if (Exists()) {
    ShowWindow(this, SW_SHOW);
    // Keys must reach the dialog, not the window the focus was in before.
    if (!(focusFirst && FocusFirstControl())) SetFocus(this);
    result = RunModalLoop(this);
  }
  // The window goes before the font and images, which its controls still use.
  if (Exists()) DestroyWindow(this);
  font_.Reset();
  images_.clear();
  // Windows are enabled again before the focus returns, since a disabled window cannot take it. A
  // handler may have destroyed some of them meanwhile, hence the IsWindow checks.
  for (HWND top : disabled) {
    if (IsWindow(top)) EnableWindow(top, true);
  }
  if (IsWindow(focus)) SetFocus(focus);
  return result;
}

bool Dialog::EndDialog(int result) { return EndModalLoop(this, result); }

bool Dialog::UpdateData(bool saveAndValidate) {
  if (!Exists()) return false;
  DataExchange dx{this, saveAndValidate};
  DoDataExchange(&dx);
  return true;
}

bool Dialog::CenterWindow(HWND over) {
  if (!Exists()) return false;
  const RECT& r = Rect();
  // Falls back to the owner, and with no owner to the screen. The zero sizes below are ignored
  // because of SWP_NOSIZE.
  const RECT place = CentredOver(over ? over : owner_, r.right - r.left, r.bottom - r.top);
  return SetWindowPos(this, HWND_TOP, place.left, place.top, 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::DoDataExchange(DataExchange*) {}

void Dialog::OnOK() {
  // Reads the controls while they still exist; after DoModal returns, the caller can use just the
  // members.
  UpdateData(true);
  EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT Dialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG:
      return OnInitDialog() ? 1 : 0;
    case WM_COMMAND:
      // Accepts a command with no sender or one from a control inside this dialog; other senders
      // go to the base class.
      if (HIWORD(wParam) == BN_CLICKED && (lParam == 0 || IsChild(this, reinterpret_cast<HWND>(lParam)))) {
        if (LOWORD(wParam) == IDOK) {
          OnOK();
          return 0;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          OnCancel();
          return 0;
        }
      }
      return Window::WindowProc(msg, wParam, lParam);
    case WM_CLOSE:
      OnCancel();
      return 0;
    case WM_PREVIEWKEY:
      // Here 1 reports the key as used, while WM_KEYDOWN below reports the same with 0.
      if (DialogKey(static_cast<uint32_t>(wParam))) return 1;
      return Window::WindowProc(msg, wParam, lParam);
    case WM_KEYDOWN:
      if (DialogKey(static_cast<uint32_t>(wParam))) return 0;
      return Window::WindowProc(msg, wParam, lParam);
    default:
      return Window::WindowProc(msg, wParam, lParam);
  }
}

namespace {

// The white ground and, with a caption, the caption bar and its text.
void PaintDialog(Window* w, HDC dc) {
  RECT c;
  GetClientRect(w, &c);
  FillSolidRect(dc, &c, kControlGround);
  if (!HasCaption(w)) return;
  RECT bar{0, 0, c.right, kDialogCaptionHeight};
  FillSolidRect(dc, &bar, kControlHighlight);
  SelectObject(dc, CaptionFont());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kControlHighlightInk);
  // The bar is already filled at full width, so the indent moves only the text.
  bar.left += kCaptionIndent;
  // DT_NOPREFIX shows an ampersand in the caption as it is, not as an underline mark.
  DrawText(dc, w->Text(), &bar, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

}  // namespace

LRESULT DialogProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;  // painting covers everything
    case WM_PAINT: {
      PaintScope paint(w);
      if (paint.Dc()) PaintDialog(w, paint.Dc());
      return 0;
    }
    default:
      return DefWindowProc(w, msg, wParam, lParam);
  }
}
