/*
 * Builds the command bar when the frame is created and keeps the view's size in step with the
 * input panel. A settings change for the panel is turned into a usable width and height and sent
 * to the active view, which lays out its children from it. Back goes to the view's descendants;
 * commands not in the table go to the base class.
 */
#include "app/shell/main_frame.h"

#include <iterator>

#include "app/resources/ui_resources.h"
#include "app/shell/shell_messages.h"
#include "platform/device/device.h"
#include "platform/sys/resources.h"

const MessageEntry<CMainFrame> CMainFrame::kMessages[] = {
    {WM_CREATE, &CMainFrame::OnCreate},
    {WM_SETTINGCHANGE, &CMainFrame::OnSettingChange},
};

const CommandEntry<CMainFrame> CMainFrame::kCommands[] = {
    {ID_BACK, &CMainFrame::OnBack},
};

WINDOW_PROC_FROM_TABLE(CMainFrame, CFrameWnd)

bool CMainFrame::HandleCommand(UINT id, UINT code) {
  if (DispatchCommandTable(this, kCommands, id)) return true;
  return CFrameWnd::HandleCommand(id, code);
}

namespace {

// The tooltips in the bar's order of buttons: the two drop-down buttons,
// then Back, Jump, Copy, Paste and Tips.
constexpr uint32_t kToolTipStrings[kToolTipCount] = {IDS_NEW,  IDS_FILE,  IDS_BACK, IDS_JUMP,
                                                     IDS_COPY, IDS_PASTE, IDS_ABOUT};
constexpr int kToolTipUnits = 255;
constexpr uint32_t kToolTipBarStyle = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED;  // 0x32

}  // namespace

// Destroys the window while the bar and the tooltip texts still exist.
CMainFrame::~CMainFrame() { DestroyWindow(this); }

LRESULT CMainFrame::OnCreate(WPARAM wParam, LPARAM lParam) {
  if (CFrameWnd::OnCreate(wParam, lParam) == -1) return -1;
  toolTips_.clear();
  for (uint32_t id : kToolTipStrings) {
    char16_t buffer[kToolTipUnits];
    const int n = LoadString(id, buffer, kToolTipUnits);
    toolTips_.emplace_back(buffer, static_cast<size_t>(n));
  }
  const char16_t* texts[kToolTipCount];
  // The pointers are taken only after the vector is complete, since growing it could move the
  // strings and leave earlier pointers dangling.
  for (int i = 0; i < kToolTipCount; ++i) texts[i] = toolTips_[i].c_str();
  // The steps run in this order and the first failure stops the rest; -1 makes the window's
  // creation fail.
  if (!commandBar_.CreateBar(this, kCommandBarStyle, kCommandBarId) ||
      !commandBar_.InsertMenuBar(kMainResource) || !commandBar_.AddAdornments(0) ||
      !commandBar_.LoadToolButtons(kMainResource) ||
      !SendMessage(&commandBar_, TB_SETTOOLTIPS, kToolTipCount, reinterpret_cast<LPARAM>(texts))) {
    return -1;
  }
  commandBar_.SetBarStyle(commandBar_.GetBarStyle() | kToolTipBarStyle);
  activation_ = SHACTIVATEINFO{};
  return 0;
}

LRESULT CMainFrame::OnSettingChange(WPARAM wParam, LPARAM lParam) {
  CFrameWnd::OnSettingChange(wParam, lParam);
  SHHandleWMSettingChange(this, wParam, lParam, &activation_);
  if (wParam != SPI_SETSIPINFO) return 0;
  SIPINFO info{};
  info.cbSize = sizeof info;
  // A failed query, or one that reports no visible desktop, leaves the
  // layout as it is rather than laying the pages out at a size of nothing.
  if (!SHSipInfo(SPI_GETSIPINFO, 0, &info, 0)) return 0;
  const RECT& v = info.rcVisibleDesktop;
  const int width = v.right - v.left;
  int height = v.bottom - v.top;
  if (width <= 0 || height <= 0) return 0;
  // With the panel down the command bar's height is taken off: a desktop from 26 to 320 gives 294,
  // less 26 is 268. With it up, 26 to 214 gives 188, used whole.
  if (!(info.fdwFlags & SIPF_ON)) height -= kCommandBarHeight;
  if (height < 0) height = 0;
  if (CView* view = GetActiveView()) {
    SendMessage(view, UM_LAYOUT, 0, MAKELPARAM(width, height));
  }
  return 0;
}

void CMainFrame::OnBack() {
  if (CView* view = GetActiveView()) view->SendMessageToDescendants(UM_NAVIGATE, 0, 0, true, false);
}
