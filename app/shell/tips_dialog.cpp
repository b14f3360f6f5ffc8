#include "app/shell/tips_dialog.h"

#include "app/resources/ui_resources.h"

const MessageEntry<TipsDialog> TipsDialog::kMessages[] = {
    {WM_LBUTTONDOWN, &TipsDialog::OnPenDown},
};

LRESULT TipsDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchMessageTable(this, kMessages, msg, wParam, lParam, &result)) return result;
  return Dialog::WindowProc(msg, wParam, lParam);
}

TipsDialog::TipsDialog() : Dialog(kTipsDialogId) {}

// Swallowed: not passed on to the dialog's own handling.
LRESULT TipsDialog::OnPenDown(WPARAM, LPARAM) { return 0; }
