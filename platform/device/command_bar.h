#pragma once
// The command bar: the bar along the bottom of a program's frame holding its
// menu bar (drop-down buttons opening popups), a row of tool buttons, the
// input panel's button and the close box.
//
// The frame makes the bar with CreateBar and fills it in with
// InsertMenuBar, AddAdornments and LoadToolButtons; every step that fails
// returns false and leaves the bar as it was. The bar lays its parts out
// from the left: drop-down buttons, then (after a gap) the tool buttons, each
// kToolButtonWidth wide; the close box sits at the right edge and the input
// panel's button left of it.
//
// Input (the pen; a part acts when the pen is lifted on it, except a
// drop-down button, which opens its popup as soon as the pen goes down):
//  - a menu item or a tool button sends the parent WM_COMMAND with the
//    command in the low half of wParam, 0 in the high half and lParam 0;
//  - the input panel's button raises or lowers the panel;
//  - the close box posts the parent WM_CLOSE.
// While the pen rests on a tool button and the bar style has CBRS_TOOLTIPS,
// the button's tooltip shows above it.
//
// Tooltips (TB_SETTOOLTIPS): wParam texts at lParam (const char16_t* const*,
// each NUL-terminated) are copied; text i belongs to the bar's i-th button,
// counting the drop-down buttons first and then the tool buttons. A null
// text means none.
//
// Style: the low 16 bits of the style given to CreateBar are the bar style
// (GetBarStyle / SetBarStyle), the high 16 bits the window style.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device/menu_resource.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

constexpr UINT TB_SETTOOLTIPS = WM_USER + 81;

// Bar style bits.
constexpr uint32_t CBRS_SIZE_FIXED = 0x0002;
constexpr uint32_t CBRS_TOOLTIPS = 0x0010;
constexpr uint32_t CBRS_FLYBY = 0x0020;
constexpr uint32_t CBRS_BORDER_BOTTOM = 0x0800;
constexpr uint32_t CBRS_ALIGN_TOP = 0x2000;

// The frame's id of its command bar.
constexpr int kCommandBarId = 0xE800;
constexpr uint32_t kCommandBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;

constexpr int kToolButtonWidth = 22;
constexpr int kCloseBoxWidth = 20;
constexpr int kInputPanelButtonWidth = 26;
// Pixels of a tool image that show the bar through them.
constexpr COLORREF kToolImageTransparent = RGB(192, 192, 192);

class CommandBar : public Window {
 public:
  CommandBar() = default;
  ~CommandBar() override;

  // Creates the bar as a child along the bottom of parent's client area,
  // kCommandBarHeight high. False when the window cannot be made.
  bool CreateBar(HWND parent, uint32_t style = kCommandBarStyle, int id = kCommandBarId);
  // Adds the drop-down buttons of menu-bar description id. False when the
  // description, its menu, a popup it names or a label string is missing.
  bool InsertMenuBar(int id);
  // Adds the close box. No options are known: false for any but 0.
  bool AddAdornments(uint32_t options = 0);
  // Adds the tool buttons of tool-bar description id. False when the
  // description or its bitmap is missing, or the bitmap is too small for
  // its buttons.
  bool LoadToolButtons(int id);

  uint32_t GetBarStyle() const { return barStyle_; }
  void SetBarStyle(uint32_t style);

  // Geometry in the bar's client coordinates (empty when there is none).
  RECT MenuButtonRect(int index) const;
  RECT ToolButtonRect(int index) const;
  RECT CloseBoxRect() const;
  RECT InputPanelButtonRect() const;
  int MenuButtonCount() const { return static_cast<int>(menuButtons_.size()); }
  int ToolButtonCount() const { return static_cast<int>(toolCommands_.size()); }
  // The tooltip text of button i (drop-down buttons first), empty for none.
  std::u16string ToolTipText(int button) const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<CommandBar> kMessages[];

  enum class Part { kNone, kMenu, kTool, kInputPanel, kClose };
  struct Hit {
    Part part = Part::kNone;
    int index = -1;
    bool operator==(const Hit& o) const { return part == o.part && index == o.index; }
  };
  struct MenuButton {
    uint32_t command;
    std::u16string label;
    PopupTemplate popup;
    bool enabled;
    int width;
  };

  Hit HitAt(int x, int y) const;
  RECT PartRect(const Hit& hit) const;
  void Press(const Hit& hit);
  void OpenMenu(int index);
  void DrawToolImage(HDC dc, int index, const RECT& button, bool pressed) const;

  LRESULT OnPaint(WPARAM, LPARAM);
  void PaintBar(HDC dc);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  // Closes an open menu and the tool tip, then destroys as every window does.
  LRESULT OnDestroy(WPARAM, LPARAM);
  LRESULT OnPenDown(WPARAM, LPARAM);
  LRESULT OnPenMove(WPARAM, LPARAM);
  LRESULT OnPenUp(WPARAM, LPARAM);
  LRESULT OnCaptureChanged(WPARAM, LPARAM);
  LRESULT OnMenuClosed(WPARAM, LPARAM);
  LRESULT OnSetToolTips(WPARAM, LPARAM);

  uint32_t barStyle_ = 0;
  std::vector<MenuButton> menuButtons_;
  std::vector<uint32_t> toolCommands_;
  BitmapHandle toolImages_;
  int imageWidth_ = 16;
  int imageHeight_ = 16;
  bool closeBox_ = false;
  std::vector<std::u16string> toolTips_;
  Hit pressed_;      // the part under the pen while it is held down
  Hit tracking_;     // the part the pen went down on
  int openMenu_ = -1;
  FontHandle font_;
};
