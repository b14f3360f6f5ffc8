/*
 * Lets the user type or pick a goal in a combo box and keeps two texts: what the box holds and the
 * last accepted goal, shown in the label. UpdateData moves both between the strings and the
 * controls, so the handlers read first, correct the strings, then write back. The page reads the
 * label after the dialog closes, which is why edits count without OK. SaturatingParse and
 * CurrentGoal serve the page as well.
 */
#include "app/mywords/preference_dialog.h"

#include <string>

#include "app/document/document.h"
#include "app/pages/decimal.h"
#include "app/pages/page_context.h"
#include "platform/controls/combo_box.h"
#include "platform/win/window_defs.h"

const MessageEntry<PreferenceDialog> PreferenceDialog::kMessages[] = {
    {WM_COMMAND, &PreferenceDialog::OnCommand},
    {WM_LBUTTONDOWN, &PreferenceDialog::OnLButtonDown},
};

// Skips leading white space, takes one sign and stops at the first character that is not a digit:
// " -12x" gives -12, and text without a number gives 0.
int32_t SaturatingParse(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Capping at one above INT32_MAX keeps the next multiplication far inside 64 bits and still
    // lets a minus sign reach INT32_MIN.
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;  // stays saturated
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t CurrentGoal() {
  const DocumentEngine* doc = PageDocument();
  return doc ? doc->pages.goal : 0;
}

// Sets both texts at once, so LabelText has a value even before the dialog has run.
PreferenceDialog::PreferenceDialog() : Dialog(kPreferenceDialogId) {
  goalText_ = Decimal(CurrentGoal());
  labelText_ = goalText_;
}

WINDOW_PROC_FROM_TABLE(PreferenceDialog, Dialog)

void PreferenceDialog::DoDataExchange(DataExchange* dx) {
  DDX_Text(dx, kGoalLabelId, labelText_);
  DDX_Text(dx, kGoalBoxId, goalText_);
}

bool PreferenceDialog::OnInitDialog() {
  // The page may be made before the document has set the goal; until the
  // first run the texts follow it.
  if (!run_) {
    goalText_ = Decimal(CurrentGoal());
    labelText_ = goalText_;
    run_ = true;
  }
  Dialog::OnInitDialog();
  // At the foot of the owner, as wide as it, down to the command bar.
  RECT owner{0, 0, 0, 0};
  RECT own{0, 0, 0, 0};
  GetClientRect(Owner(), &owner);
  GetClientRect(this, &own);
  // The top is set by the dialog's height without the foot, so the foot extends below the owner's
  // client area.
  SetWindowPos(this, nullptr, 0, RectHeight(owner) - RectHeight(own), RectWidth(owner),
               RectHeight(own) + kGoalDialogFoot, SWP_NOZORDER | SWP_NOACTIVATE);
  HWND box = GetDlgItem(this, kGoalBoxId);
  // Added in rising order from kMinGoal, which is 1, so an item's index is its goal less one;
  // OnSelChange relies on this.
  for (int32_t n = kMinGoal; n <= kMaxGoal; ++n) {
    const std::u16string item = Decimal(n);
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  return true;
}

LRESULT PreferenceDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kGoalBoxId) {
    switch (HIWORD(wParam)) {
      case CBN_EDITUPDATE: OnEditUpdate(); return 0;
      case CBN_SELCHANGE: OnSelChange(); return 0;
      case CBN_KILLFOCUS: OnKillFocus(); return 0;
      default: break;
    }
  }
  return Dialog::WindowProc(WM_COMMAND, wParam, lParam);
}

LRESULT PreferenceDialog::OnLButtonDown(WPARAM, LPARAM) { return 0; }

void PreferenceDialog::OnEditUpdate() {
  UpdateData(true);
  // An empty box is left alone so the user can delete the old number and type another; the label
  // keeps the last goal meanwhile.
  if (!goalText_.empty()) {
    // The goal kept is the typed number brought into range, and both texts
    // show exactly it: trailing junk never reaches the label.
    int32_t n = SaturatingParse(goalText_);
    if (n < kMinGoal) n = kMinGoal;
    if (n > kMaxGoal) n = kMaxGoal;
    goalText_ = Decimal(n);
    labelText_ = goalText_;
    UpdateData(false);
  }
  // A start of -1 removes the selection, so the next key does not replace the whole number.
  SendMessage(GetDlgItem(this, kGoalBoxId), CB_SETEDITSEL, 0, MAKELPARAM(-1, 0));
}

void PreferenceDialog::OnSelChange() {
  UpdateData(true);
  // This notification comes before the edit part shows the new choice, so the goal is worked out
  // from the index: 29 gives 30.
  const LRESULT index = SendMessage(GetDlgItem(this, kGoalBoxId), CB_GETCURSEL, 0, 0);
  if (index != CB_ERR && index >= 0) goalText_ = Decimal(static_cast<int32_t>(index) + 1);
  int32_t n = SaturatingParse(goalText_);
  if (n >= kMinGoal && n <= kMaxGoal) labelText_ = Decimal(n);
  UpdateData(false);
}

void PreferenceDialog::OnKillFocus() {
  UpdateData(true);
  // Typed numbers were already brought into range, so this catches mainly a box left empty, which
  // parses as 0.
  if (SaturatingParse(goalText_) == 0) {
    goalText_ = Decimal(kMinGoal);
    labelText_ = goalText_;
    UpdateData(false);
  }
}
