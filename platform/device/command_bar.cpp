/*
 * Builds, paints and runs a bar of drop-down buttons, tool buttons, an input panel button and a
 * close box within one window. Part positions are not stored: the rectangle methods derive them
 * from the button lists and the client size, and painting and hit testing share them, so a part is
 * hit where it is drawn. A press on any part but a drop-down button lives in tracking_ and
 * pressed_ from OnPenDown until OnPenUp or a loss of capture. A drop-down button hands over to a
 * popup instead, marked by openMenu_ until kMenuClosedMessage brings the outcome. CreateBar has to
 * succeed before parts can be added.
 */
#include "platform/device/command_bar.h"

#include <algorithm>

#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/device/popup_menu.h"
#include "platform/device/resource_bitmap.h"
#include "platform/device/tool_tip.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/sys/resources.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"


namespace {

// A command bar's style word: window styles in the high half, CBRS_ bar
// styles in the low half.
constexpr uint32_t kWindowStyleBits = 0xFFFF0000u;
constexpr uint32_t kBarStyleBits = 0x0000FFFFu;
constexpr int kMenuPadding = 7;    // each side of a drop-down button's label
constexpr int kToolGap = 4;        // between the drop-down buttons and the tools
constexpr int kButtonInset = 2;    // above and below tool, panel and close buttons
constexpr COLORREF kGround = RGB(222, 222, 222);
constexpr COLORREF kEdge = RGB(128, 128, 128);
constexpr COLORREF kPressed = RGB(170, 170, 170);
constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kGreyInk = RGB(128, 128, 128);
constexpr COLORREF kHighlight = RGB(8, 36, 107);
constexpr COLORREF kWhite = RGB(255, 255, 255);

void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A keyboard: a frame with two rows of keys and a space bar.
void DrawKeyboardIcon(HDC dc, const RECT& button, COLORREF ink) {
  const int w = 18, h = 11;
  const int left = (button.left + button.right - w) / 2;
  const int top = (button.top + button.bottom - h) / 2;
  const BrushHandle brush(CreateSolidBrush(ink));
  RECT frame{left, top, left + w, top + h};
  FrameRect(dc, &frame, brush);
  for (int row = 0; row < 2; ++row) {
    for (int k = 0; k < 5; ++k) {
      // Keys are 2 pixels wide in steps of 3, so the five start at 2, 5, 8, 11 and 14 and end
      // before 16. That leaves one clear column inside each side of the 18-pixel frame.
      RECT key{left + 2 + k * 3, top + 2 + row * 3, left + 4 + k * 3, top + 4 + row * 3};
      FillRect(dc, &key, brush);
    }
  }
  RECT space{left + 5, top + 8, left + w - 5, top + 9};
  FillRect(dc, &space, brush);
}

// An X two pixels thick in a square frame.
void DrawCloseIcon(HDC dc, const RECT& button, COLORREF ink) {
  const int side = 13;
  const int left = (button.left + button.right - side) / 2;
  const int top = (button.top + button.bottom - side) / 2;
  RECT frame{left, top, left + side, top + side};
  FrameRect(dc, &frame, BrushHandle(CreateSolidBrush(ink)));
  const PenHandle pen(CreatePen(PS_SOLID, 1, ink));
  HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(pen.Get()));
  // LineTo leaves out its end point, as in GDI. With side 13 the first stroke runs from column 3
  // towards 10 and the second from 9 towards 2, so both cover columns 3 to 9 in rows 3 to 9. The
  // second pass repeats them one pixel to the right for thickness.
  for (int d = 0; d < 2; ++d) {
    Line(dc, left + 3 + d, top + 3, left + side - 3 + d, top + side - 3);
    Line(dc, left + side - 4 + d, top + 3, left + 2 + d, top + side - 2 - 1);
  }
  // The old pen goes back before the PenHandle is destroyed, so the context is not left holding a
  // deleted pen.
  SelectObject(dc, old);
}

}  // namespace

const MessageEntry<CommandBar> CommandBar::kMessages[] = {
    {WM_PAINT, &CommandBar::OnPaint},
    {WM_ERASEBKGND, &CommandBar::OnEraseBackground},
    {WM_LBUTTONDOWN, &CommandBar::OnPenDown},
    {WM_MOUSEMOVE, &CommandBar::OnPenMove},
    {WM_LBUTTONUP, &CommandBar::OnPenUp},
    {WM_CAPTURECHANGED, &CommandBar::OnCaptureChanged},
    {kMenuClosedMessage, &CommandBar::OnMenuClosed},
    {TB_SETTOOLTIPS, &CommandBar::OnSetToolTips},
    {WM_DESTROY, &CommandBar::OnDestroy},
};
WINDOW_PROC_FROM_TABLE(CommandBar, Window)

LRESULT CommandBar::OnDestroy(WPARAM wParam, LPARAM lParam) {
  // Only a menu recorded in openMenu_ is closed, so a popup opened by another window is left
  // alone.
  if (openMenu_ >= 0) ClosePopupMenu();
  if (tracking_.part == Part::kTool) HideToolTip();
  return Window::WindowProc(WM_DESTROY, wParam, lParam);
}

CommandBar::~CommandBar() {
  // Destroying the window here, not in the base destructor, matters: the object is still a
  // CommandBar, so WM_DESTROY reaches OnDestroy. Once ~Window runs, virtual calls no longer reach
  // this class.
  DestroyWindow(this);
}

bool CommandBar::CreateBar(HWND parent, uint32_t style, int id) {
  RegisterDeviceClasses();
  RECT client;
  if (!GetClientRect(parent, &client)) return false;
  if (!font_) font_.Reset(CreateFont(u"Tahoma", 13, FW_BOLD));
  const RECT rect{0, client.bottom - kCommandBarHeight, client.right, client.bottom};
  // Splits the style word: the default kCommandBarStyle gives 0x50000000 (child, visible) to the
  // window and 0x2800 to barStyle_. WS_CHILD is added in case the caller left it out.
  if (!Create(kCommandBarClass, u"", (style & kWindowStyleBits) | WS_CHILD, rect, parent, id)) {
    return false;
  }
  barStyle_ = style & kBarStyleBits;
  return true;
}

// Collects the new buttons in a local list and appends them only when every one is valid, so a bad
// third button does not leave two behind. A second successful call adds its buttons after those
// already there.
bool CommandBar::InsertMenuBar(int id) {
  if (!Exists()) return false;
  const MenuBarTemplate* bar = FindMenuBar(id);
  if (!bar) return false;
  const MenuTemplate* menu = FindMenu(bar->menuId);
  if (!menu) return false;
  std::vector<MenuButton> buttons;
  WindowDC window(this);
  HDC measure = window.Dc();
  // The label font has to be selected before measuring, since the widths stored below are used for
  // both layout and drawing and are not measured again.
  SelectObject(measure, font_.Get());
  bool ok = true;
  for (const MenuBarButton& b : bar->buttons) {
    if (b.popup < 0 || b.popup >= static_cast<int>(menu->popups.size()) || !HasText(b.labelString)) {
      ok = false;
      break;
    }
    MenuButton button{b.command, LoadStringText(b.labelString),
                      menu->popups[static_cast<size_t>(b.popup)], b.enabled, 0};
    // A label 30 pixels wide gives a button of 30 + 2 * 7 = 44.
    button.width = GetTextExtent(measure, button.label).cx + 2 * kMenuPadding;
    buttons.push_back(std::move(button));
  }
  if (!ok) return false;
  menuButtons_.insert(menuButtons_.end(), buttons.begin(), buttons.end());
  InvalidateRect(this, nullptr, true);
  return true;
}

bool CommandBar::AddAdornments(uint32_t options) {
  if (!Exists() || options != 0) return false;
  // The close box also pushes the input panel's button left by kCloseBoxWidth, hence the repaint
  // of the whole bar.
  closeBox_ = true;
  InvalidateRect(this, nullptr, true);
  return true;
}

// Unlike InsertMenuBar, this replaces the earlier set. The members change only after all checks
// pass, so commands, bitmap and image size always belong together.
bool CommandBar::LoadToolButtons(int id) {
  if (!Exists()) return false;
  const ToolBarTemplate* tools = FindToolBar(id);
  if (!tools) return false;
  BitmapHandle images(LoadBitmap(static_cast<uint32_t>(tools->bitmapId)));
  if (!images) return false;
  // The images lie side by side in one bitmap, so five images 16 wide need 80 pixels. The product
  // is taken in 64 bits so that large template values cannot overflow an int.
  const int64_t needed = static_cast<int64_t>(tools->imageWidth) *
                         static_cast<int64_t>(tools->commands.size());
  if (images->Width() < needed || images->Height() < tools->imageHeight) return false;
  toolImages_ = std::move(images);
  toolCommands_ = tools->commands;
  imageWidth_ = tools->imageWidth;
  imageHeight_ = tools->imageHeight;
  InvalidateRect(this, nullptr, true);
  return true;
}

void CommandBar::SetBarStyle(uint32_t style) {
  barStyle_ = style & kBarStyleBits;
  InvalidateRect(this, nullptr, true);
}

// Adds up the widths of the buttons before this one: with widths 40 and 50, button 1 spans 40 to
// 90. A bad index gives an empty rectangle, which no point can hit.
RECT CommandBar::MenuButtonRect(int index) const {
  if (index < 0 || index >= MenuButtonCount()) return RECT{};
  RECT client;
  GetClientRect(const_cast<CommandBar*>(this), &client);
  int left = 0;
  for (int i = 0; i < index; ++i) left += menuButtons_[static_cast<size_t>(i)].width;
  return RECT{left, 0, left + menuButtons_[static_cast<size_t>(index)].width, client.bottom};
}

RECT CommandBar::ToolButtonRect(int index) const {
  if (index < 0 || index >= ToolButtonCount()) return RECT{};
  RECT client;
  GetClientRect(const_cast<CommandBar*>(this), &client);
  int left = 0;
  for (const MenuButton& b : menuButtons_) left += b.width;
  if (!menuButtons_.empty()) left += kToolGap;
  // With drop-down buttons 40 and 50 wide, tool 2 starts at 90 + 4 + 2 * 22 = 138 and ends at 160.
  // Without drop-down buttons there is no gap and tool 0 starts at 0.
  left += index * kToolButtonWidth;
  return RECT{left, kButtonInset, left + kToolButtonWidth, client.bottom - kButtonInset};
}

RECT CommandBar::CloseBoxRect() const {
  if (!closeBox_) return RECT{};
  RECT client;
  GetClientRect(const_cast<CommandBar*>(this), &client);
  return RECT{client.right - kCloseBoxWidth, kButtonInset, client.right,
              client.bottom - kButtonInset};
}

RECT CommandBar::InputPanelButtonRect() const {
  RECT client;
  GetClientRect(const_cast<CommandBar*>(this), &client);
  // On a bar 240 wide with a close box at 220 to 240, this button spans 194 to 220; without one it
  // spans 214 to 240.
  const int right = closeBox_ ? client.right - kCloseBoxWidth : client.right;
  return RECT{right - kInputPanelButtonWidth, kButtonInset, right, client.bottom - kButtonInset};
}

std::u16string CommandBar::ToolTipText(int button) const {
  if (button < 0 || button >= static_cast<int>(toolTips_.size())) return std::u16string();
  return toolTips_[static_cast<size_t>(button)];
}

// Tests the parts in a fixed order, so where a narrow bar makes them overlap, drop-down buttons
// win over tools and tools over the two right-hand buttons. An absent close box has an empty
// rectangle and needs no check here. The pen handlers compare whole Hit values, so each part must
// give the same index every time.
CommandBar::Hit CommandBar::HitAt(int x, int y) const {
  const POINT pt{x, y};
  auto inside = [&](const RECT& r) { return PtInRect(&r, pt); };
  for (int i = 0; i < MenuButtonCount(); ++i) {
    if (inside(MenuButtonRect(i))) return Hit{Part::kMenu, i};
  }
  for (int i = 0; i < ToolButtonCount(); ++i) {
    if (inside(ToolButtonRect(i))) return Hit{Part::kTool, i};
  }
  if (inside(CloseBoxRect())) return Hit{Part::kClose, 0};
  if (inside(InputPanelButtonRect())) return Hit{Part::kInputPanel, 0};
  return Hit{};
}

RECT CommandBar::PartRect(const Hit& hit) const {
  switch (hit.part) {
    case Part::kMenu: return MenuButtonRect(hit.index);
    case Part::kTool: return ToolButtonRect(hit.index);
    case Part::kClose: return CloseBoxRect();
    case Part::kInputPanel: return InputPanelButtonRect();
    case Part::kNone: break;
  }
  return RECT{};
}

// Copies image number index pixel by pixel, skipping the transparent colour so the ground or
// pressed fill shows through. A 16-pixel image in a button from 94 to 116 lands at (94 + 116 - 16)
// / 2 = 97, and one pixel further right and down while pressed. For index 2 the source starts at
// column 32.
void CommandBar::DrawToolImage(HDC dc, int index, const RECT& button, bool pressed) const {
  if (!toolImages_) return;
  const Surface& pixels = toolImages_->Pixels();
  const int shift = pressed ? 1 : 0;
  const int left = (button.left + button.right - imageWidth_) / 2 + shift;
  const int top = (button.top + button.bottom - imageHeight_) / 2 + shift;
  const int sourceLeft = index * imageWidth_;
  for (int y = 0; y < imageHeight_; ++y) {
    for (int x = 0; x < imageWidth_; ++x) {
      const COLORREF c = pixels.Pixel(sourceLeft + x, y);
      if (c != kToolImageTransparent) SetPixel(dc, left + x, top + y, c);
    }
  }
}

// Nonzero says the background is dealt with. PaintBar fills the whole client area itself, so a
// separate erase would only add flicker.
LRESULT CommandBar::OnEraseBackground(WPARAM, LPARAM) { return 1; }

LRESULT CommandBar::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  if (paint.Dc()) PaintBar(paint.Dc());
  return 0;
}

// Draws the whole bar; the context is left as it was found.
void CommandBar::PaintBar(HDC dc) {
  DCSaver saver(dc);
  RECT client;
  GetClientRect(this, &client);
  FillSolidRect(dc, &client, kGround);
  RECT edge{0, 0, client.right, 1};
  FillSolidRect(dc, &edge, kEdge);
  SelectObject(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < MenuButtonCount(); ++i) {
    const MenuButton& b = menuButtons_[static_cast<size_t>(i)];
    RECT r = MenuButtonRect(i);
    // Keeps the highlight of an open button off the edge line drawn along row 0.
    r.top += 1;
    const bool open = i == openMenu_;
    if (open) FillSolidRect(dc, &r, kHighlight);
    SetTextColor(dc, open ? kWhite : (b.enabled ? kInk : kGreyInk));
    DrawText(dc, b.label, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
  }
  const BrushHandle frame(CreateSolidBrush(kEdge));
  for (int i = 0; i < ToolButtonCount(); ++i) {
    RECT r = ToolButtonRect(i);
    const bool down = pressed_ == Hit{Part::kTool, i};
    if (down) {
      FillSolidRect(dc, &r, kPressed);
      FrameRect(dc, &r, frame);
    }
    DrawToolImage(dc, i, r, down);
  }
  RECT panel = InputPanelButtonRect();
  const bool panelDown = pressed_.part == Part::kInputPanel;
  // The button has a frame while it is pressed and also while the panel is up. The pressed colour
  // takes precedence over white when both apply.
  if (panelDown || IsInputPanelUp()) {
    FillSolidRect(dc, &panel, panelDown ? kPressed : kWhite);
    FrameRect(dc, &panel, frame);
  }
  DrawKeyboardIcon(dc, panel, kInk);
  if (closeBox_) {
    RECT close = CloseBoxRect();
    if (pressed_.part == Part::kClose) {
      FillSolidRect(dc, &close, kPressed);
      FrameRect(dc, &close, frame);
    }
    DrawCloseIcon(dc, close, kInk);
  }
}

// Opens the popup of a drop-down button; index must be valid, as it is not checked here. The
// anchor is moved to screen coordinates because the popup is placed outside the bar's client area.
// openMenu_ is set before the popup opens and taken back if opening fails, so the button does not
// stay highlighted without a menu.
void CommandBar::OpenMenu(int index) {
  const MenuButton& b = menuButtons_[static_cast<size_t>(index)];
  RECT anchor = MenuButtonRect(index);
  POINT origin{0, 0};
  ClientToScreen(this, &origin);
  OffsetRect(&anchor, origin.x, origin.y);
  openMenu_ = index;
  InvalidateRect(this, nullptr, false);
  if (!OpenPopupMenu(b.popup, anchor, this)) {
    openMenu_ = -1;
    InvalidateRect(this, nullptr, false);
  }
}

LRESULT CommandBar::OnPenDown(WPARAM, LPARAM lParam) {
  const Hit hit = HitAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  if (hit.part == Part::kNone) return 0;
  if (hit.part == Part::kMenu) {
    // A pen-down on a disabled drop-down button ends here with no effect. Drop-down buttons never
    // enter tracking_, so the later pen-up is ignored too.
    if (menuButtons_[static_cast<size_t>(hit.index)].enabled) OpenMenu(hit.index);
    return 0;
  }
  // With the capture held, moves and the pen-up still reach the bar after the pen slides off it.
  SetCapture(this);
  tracking_ = hit;
  pressed_ = hit;
  InvalidateRect(this, nullptr, false);
  if (hit.part == Part::kTool && (barStyle_ & CBRS_TOOLTIPS)) {
    RECT anchor = ToolButtonRect(hit.index);
    POINT origin{0, 0};
    ClientToScreen(this, &origin);
    OffsetRect(&anchor, origin.x, origin.y);
    // Tooltip texts count the drop-down buttons first: with three of those, tool 1 uses text 4.
    ShowToolTip(ToolTipText(MenuButtonCount() + hit.index), anchor);
  }
  return 0;
}

LRESULT CommandBar::OnPenMove(WPARAM, LPARAM lParam) {
  if (tracking_.part == Part::kNone) return 0;
  const Hit under = HitAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // Only the part the press began on can look pressed. Sliding off releases it, sliding back
  // presses it again, and sliding onto another button does not press that one. The bar is
  // repainted only when this state changes.
  const Hit now = under == tracking_ ? tracking_ : Hit{};
  if (!(now == pressed_)) {
    pressed_ = now;
    InvalidateRect(this, nullptr, false);
  }
  return 0;
}

LRESULT CommandBar::OnPenUp(WPARAM, LPARAM lParam) {
  if (tracking_.part == Part::kNone) return 0;
  const Hit started = tracking_;
  const Hit under = HitAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
  // The state is cleared before ReleaseCapture, because the resulting WM_CAPTURECHANGED would
  // otherwise be handled as a cancelled press. It also means a command handler that calls back
  // into the bar finds no press under way.
  tracking_ = Hit{};
  pressed_ = Hit{};
  HideToolTip();
  ReleaseCapture();
  InvalidateRect(this, nullptr, false);
  // Lifting the pen anywhere but on the starting part cancels the press without a command.
  if (!(under == started)) return 0;
  switch (started.part) {
    case Part::kTool:
      SendMessage(Parent(),
                  WM_COMMAND, MAKEWPARAM(toolCommands_[static_cast<size_t>(started.index)], 0), 0);
      return 0;
    case Part::kInputPanel:
      SetInputPanel(!IsInputPanelUp());
      return 0;
    case Part::kClose:
      // Posted rather than sent, so this handler has returned before the parent acts on the close,
      // which may destroy the bar.
      PostMessage(Parent(), WM_CLOSE, 0, 0);
      return 0;
    case Part::kMenu:
    case Part::kNone:
      return 0;
  }
  return 0;
}

// Cancels a press when another window takes the capture, since the pen-up may then never arrive.
// lParam is the window gaining the capture; the bar itself does not count as a loss.
LRESULT CommandBar::OnCaptureChanged(WPARAM, LPARAM lParam) {
  if (tracking_.part == Part::kNone || reinterpret_cast<HWND>(lParam) == this) return 0;
  tracking_ = Hit{};
  pressed_ = Hit{};
  HideToolTip();
  InvalidateRect(this, nullptr, false);
  return 0;
}

LRESULT CommandBar::OnMenuClosed(WPARAM wParam, LPARAM lParam) {
  const int closed = openMenu_;
  // Reset before the command is sent, so that a handler which destroys the bar does not make
  // OnDestroy close a menu that has already gone. The old index is kept to recognise a tap on the
  // same button.
  openMenu_ = -1;
  InvalidateRect(this, nullptr, false);
  const auto command = static_cast<uint32_t>(wParam);
  if (command != 0) {
    SendMessage(Parent(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return 0;
  }
  // With no command chosen, lParam holds the screen position of the pen-down that closed the menu,
  // or -1 when there was none.
  if (lParam == -1) return 0;
  // A pen-down on another drop-down button of the bar opens its menu.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(this, &pt);
  const Hit hit = HitAt(pt.x, pt.y);
  // Leaving out the button just closed makes a second tap on it shut its menu instead of opening
  // it again.
  if (hit.part == Part::kMenu && hit.index != closed &&
      menuButtons_[static_cast<size_t>(hit.index)].enabled) {
    OpenMenu(hit.index);
  }
  return 0;
}

// Copies the texts, so the caller's strings need not outlive the call. A count of 0 clears the
// tooltips, while a count above 0 with a null array returns 0 and keeps the old ones. The new list
// is complete before it replaces the old.
LRESULT CommandBar::OnSetToolTips(WPARAM wParam, LPARAM lParam) {
  const auto* texts = reinterpret_cast<const char16_t* const*>(lParam);
  if (wParam > 0 && !texts) return 0;
  std::vector<std::u16string> copies;
  for (WPARAM i = 0; i < wParam; ++i) {
    copies.push_back(texts[i] ? std::u16string(texts[i]) : std::u16string());
  }
  toolTips_ = std::move(copies);
  return 1;
}
