#include "app/shell/tips_dialog.h"

#include "app/resources/ui_resources.h"

const MessageEntry<TipsDialog> TipsDialog::kMessages[] = {
    {WM_LBUTTONDOWN, &TipsDialog::OnPenDown},
};

WINDOW_PROC_FROM_TABLE(TipsDialog, Dialog)

TipsDialog::TipsDialog() : Dialog(kTipsDialogId) {}

// Swallowed: not passed on to the dialog's own handling.
LRESULT TipsDialog::OnPenDown(WPARAM, LPARAM) { return 0; }
