#pragma once
// The goal dialog ("Preference", template 151): a scale from "0" over a
// green bar to the goal, and a drop-down box of the goals 1 to 99 in which
// the goal can also be typed. The dialog keeps the goal within 1 ... 99
// while the user types or picks; its label (control 1013) always shows the
// decimal form of the goal kept, and that is what the caller takes however
// the dialog was closed.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/controls/dialog.h"

inline constexpr int kPreferenceDialogId = 151;
inline constexpr int kGoalBoxId = 1010;
inline constexpr int kGoalLabelId = 1013;
inline constexpr int32_t kMinGoal = 1;
inline constexpr int32_t kMaxGoal = 99;
// Height of the command bar below the dialog, which it reaches down to.
inline constexpr int kGoalDialogFoot = 26;

// The number at the start of text as a decimal integer: blanks, an optional
// sign, then digits up to the first other character; 0 without digits. A
// value beyond the 32-bit range gives the nearest bound.
int32_t SaturatingParse(std::u16string_view text);

// The document's goal in days (page_state.h); 0 without a document.
int32_t CurrentGoal();

class PreferenceDialog : public Dialog {
 public:
  // Starts from the document's goal (read again at the first run, which
  // makes no difference once the document has set it).
  PreferenceDialog();

  // The goal text of the label and of the box, as last adjusted.
  const std::u16string& LabelText() const { return labelText_; }
  const std::u16string& GoalText() const { return goalText_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange* dx) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<PreferenceDialog> kMessages[];

  void OnEditUpdate();
  void OnSelChange();
  void OnKillFocus();

  std::u16string labelText_;
  std::u16string goalText_;
  bool run_ = false;  // the dialog has been run once
};
