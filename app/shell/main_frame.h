#pragma once
// The main frame: the command bar (menus "Edit" and "Help" and five tool
// buttons), the input panel followed with UM_LAYOUT to the view, and the
// Back command, broadcast as UM_NAVIGATE (0, 0) to every descendant of the
// active view. Every other command is the view's.

#include <string>
#include <vector>

#include "platform/device/command_bar.h"
#include "platform/device/input_panel.h"
#include "platform/fw/frame_wnd.h"

constexpr int kToolTipCount = 7;

class CMainFrame : public CFrameWnd {
 public:
  CMainFrame() = default;
  ~CMainFrame() override;

  CommandBar& Bar() { return commandBar_; }
  bool HandleCommand(UINT id, UINT code) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<CMainFrame> kMessages[];
  static const CommandEntry<CMainFrame> kCommands[];

  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
  void OnBack();

  CommandBar commandBar_;
  std::vector<std::u16string> toolTips_;  // kToolTipCount texts, kept for the bar
  SHACTIVATEINFO activation_{};
};
